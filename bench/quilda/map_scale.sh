#!/bin/sh
# Time and peak memory of a full Quilda map (zkm_read, then zkm_genZkFiles in
# SKETCH mode with the demo's settings) against yosys reading and writing the
# same netlist, over 1, 4 and 16 copies of DES and of the square root design
# of the reader tests, N input and N output ports, one clock driving N
# flip-flops, and the cores of bench/quilda/cores (yosys LUT4 netlists of
# their RTL): aes (AES-128/256), aes4 and aes16 (4 and 16 copies), rv32i
# (an RV32I core), fir (a 32-tap FIR filter), mul64 (a 64 x 64 bit
# multiplier) and fsm600 (a controller of 600 states).
#
#   bench/quilda/map_scale.sh [quilda program] [baseline quilda program]
#
# The program defaults to build/release/quilda/quilda. With a baseline
# program (another build, e.g. main's) its time and memory are printed
# beside, and the written files of both are compared byte for byte (dates
# removed). CASES (a list of names such as "des1 des4 ports10000") limits
# the run. With FULL=1 the script goes on as the demo script does: the
# Verilog model (zkm_genVerilog --mode 15) and the dot graph (zkm_genDot).
# Beside the elapsed seconds, the CPU seconds (user + sys) and their q/y
# ratio, which a busy machine disturbs less.
# The case wideN is one N-bit input port (N a power of two: wide20 is 2^20
# bits) with one bit read.
set -e
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
QUILDA=${1:-$ROOT/build/release/quilda/quilda}
BASE=${2:-}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
GEN="python3 $ROOT/bench/quilda/make_netlists.py"
DATA=$ROOT/tests/quilda/reader/data
CORES=$ROOT/bench/quilda/cores
CASES=${CASES:-"des1 des4 des16 sqrt1 sqrt4 sqrt16 ports10000 ports20000 ports40000 fanout12500 fanout100000
aes aes4 aes16 rv32i fir mul64 fsm600"}

gzip -dc "$DATA/des_lut4.v.gz" > "$WORK/des.v"
gzip -dc "$DATA/sqrt_lut4.v.gz" > "$WORK/sqrt.v"
cp "$ROOT/demo/quilda/sketch_lib.tcl" "$WORK/"

netlist() { # case name -> netlist path
    case "$1" in
    des1) echo "$WORK/des.v" ;;
    sqrt1) echo "$WORK/sqrt.v" ;;
    des*) $GEN copies "$WORK/des.v" "${1#des}" clk "$WORK/$1.v" && echo "$WORK/$1.v" ;;
    sqrt*) $GEN copies "$WORK/sqrt.v" "${1#sqrt}" clk "$WORK/$1.v" && echo "$WORK/$1.v" ;;
    ports*) $GEN ports "${1#ports}" "$WORK/$1.v" && echo "$WORK/$1.v" ;;
    fanout*) $GEN fanout "${1#fanout}" "$WORK/$1.v" && echo "$WORK/$1.v" ;;
    wide*) $GEN wide $((1 << ${1#wide})) "$WORK/$1.v" && echo "$WORK/$1.v" ;;
    aes4 | aes16)
        gzip -dc "$CORES/aes_lut4.v.gz" > "$WORK/aes_core.v"
        $GEN copies "$WORK/aes_core.v" "${1#aes}" clk "$WORK/$1.v" && rm "$WORK/aes_core.v" && echo "$WORK/$1.v" ;;
    *) gzip -dc "$CORES/$1_lut4.v.gz" > "$WORK/$1.v" && echo "$WORK/$1.v" ;;
    esac
}

script() { # netlist, directory -> map script there (files written beside the netlist)
    mkdir -p "$2"
    ln "$1" "$2/net.v"
    sed -e '/^zkm_read/,$d' -e "s|^set here .*|set here $WORK|" "$ROOT/demo/quilda/map_sketch.tcl" > "$2.tcl"
    echo "zkm_read $2/net.v" >> "$2.tcl"
    echo "zkm_genZkFiles" >> "$2.tcl"
    if [ "${FULL:-0}" = 1 ]; then
        echo "zkm_genVerilog --mode 15" >> "$2.tcl"
        echo "zkm_genDot" >> "$2.tcl"
    fi
}

measure() { # program script -> "seconds kilobytes cpu-seconds" (cpu: user + sys)
    /usr/bin/time -f "%e %M %U %S" -o "$WORK/time.txt" "$@" > "$WORK/run.log" 2>&1 || {
        echo "FAILED: $*" >&2
        tail -5 "$WORK/run.log" >&2
        exit 1
    }
    awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' "$WORK/time.txt"
}

printf "%-13s %8s | %9s %9s | %9s %9s | %6s | %7s %7s %6s" case cells "quilda s" "MiB" "yosys s" "MiB" "q/y" \
    "q cpu" "y cpu" "q/y"
[ -n "$BASE" ] && printf " | %9s %9s %7s | %s" "before s" "MiB" "cpu" "files"
echo
for c in $CASES; do
    v=$(netlist "$c")
    cells=$(grep -cE '^\s*\\?\$[A-Za-z_]' "$v" || true)
    script "$v" "$WORK/new"
    set -- $(measure "$QUILDA" "$WORK/new.tcl")
    qs=$1 qk=$2 qc=$3
    set -- $(measure yosys -q -p "read_verilog $v; write_verilog -noattr $WORK/y.v")
    ys=$1 yk=$2 yc=$3
    printf "%-13s %8s | %9.2f %9.1f | %9.2f %9.1f | %6.2f | %7.2f %7.2f %6.3f" "$c" "$cells" "$qs" \
        "$(echo "$qk / 1024" | bc -l)" "$ys" "$(echo "$yk / 1024" | bc -l)" "$(echo "$qs / ($ys + 0.001)" | bc -l)" \
        "$qc" "$yc" "$(echo "$qc / ($yc + 0.001)" | bc -l)"
    if [ -n "$BASE" ]; then
        script "$v" "$WORK/old"
        set -- $(measure "$BASE" "$WORK/old.tcl")
        same=same
        for f in "$WORK"/new/*.quilda*; do
            g="$WORK/old/$(basename "$f")"
            grep -v 'Date/Time' "$f" > "$WORK/a"
            grep -v 'Date/Time' "$g" > "$WORK/b" 2>/dev/null || true
            cmp -s "$WORK/a" "$WORK/b" || same="DIFFER: $(basename "$f")"
        done
        printf " | %9.2f %9.1f %7.2f | %s" "$1" "$(echo "$2 / 1024" | bc -l)" "$3" "$same"
    fi
    echo
    rm -rf "$WORK/new" "$WORK/old" "$WORK/y.v"
    [ "$v" = "$WORK/des.v" ] || [ "$v" = "$WORK/sqrt.v" ] || rm -f "$v"
done
