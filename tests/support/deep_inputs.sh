# Deep inputs of the program tests, sourced by their scripts.

# include_chain CONFIGS: the installation's configuration folder reached
# through a chain of 2,000 includes: config.ini includes chain/inc0.ini,
# each chain/inc<i>.ini the next one, the last the first again (a cycle)
# and then demo.ini, the former config.ini, which holds the one core (so a
# chain not read to its end leaves no core).
include_chain() {
    mkdir "$1/chain" && mv "$1/config.ini" "$1/demo.ini" || return 1
    echo "include chain/inc0.ini" > "$1/config.ini" || return 1
    awk -v dir="$1/chain" 'BEGIN {
        for (i = 0; i < 2000; i++) {
            f = dir "/inc" i ".ini"
            printf "# link %d of the chain\ninclude chain/inc%d.ini\n", i, (i + 1) % 2000 > f
            if (i == 1999) print "include demo.ini" > f
            close(f)
        }
    }'
}

# module_chain FILE: 10,000 Verilog modules, m<i> instantiating m<i + 1>.
module_chain() {
    awk 'BEGIN {
        for (i = 0; i < 10000; i++) {
            printf "module m%d(input a, output y);\n", i
            if (i + 1 < 10000) printf "  m%d u(.a(a), .y(y));\n", i + 1; else print "  assign y = a;"
            print "endmodule"
        }
    }' > "$1"
}
