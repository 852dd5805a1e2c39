# Netlists that are broken or hostile, each read by a quilda process with
# the demo's settings: a refused one ends with status 1 and its message, an
# accepted one maps (and its Tcl netlist shows what was read).
source [file join [file dirname [info script]] harness.tcl]

set demo [file join $env(TERRANT_SOURCE_DIR) demo quilda]
set settings [demoSettings]

proc writeBinary {path bytes} {
    set f [open $path wb]
    puts -nonewline $f $bytes
    close $f
}

# A $lut of the netlist: name, table, inputs, output, and WIDTH when given.
proc lut {name table inputs output {width ""}} {
    if {$width eq ""} {
        set width [llength [split $inputs ,]]
    }
    return "  \\\$lut  #(\n    .LUT($table),\n    .WIDTH(32'd$width)\n  ) $name (\n    .A($inputs),\n    .Y($output)\n  );\n"
}

# name, netlist bytes, settings before zkm_read, expected status, regular
# expression on the output, and for accepted netlists one on the Tcl netlist.
set cases {}
proc case {name netlist status pattern {extra ""} {netlistPattern ""}} {
    lappend ::cases [list $name $netlist $status $pattern $extra $netlistPattern]
}
set head "module m(a, b, o);\n  input a;\n  input b;\n  output o;\n"

# Names Quilda keeps for itself.
case vdd-net "$head  wire VDD;\n[lut _1_ 4'h8 {{ b, a }} VDD]  assign o = VDD;\nendmodule\n" 1 {names 'VDD'. Quilda keeps}
case gnd-port "module m(GND, o);\n  input GND;\n  output o;\n  assign o = GND;\nendmodule\n" 1 {names 'GND'}
case escaped-vdd "$head  wire \\VDD ;\n[lut _1_ 4'h8 {{ b, a }} {\VDD }]  assign o = \\VDD ;\nendmodule\n" 1 {names '\\VDD'}
case generated-net "$head  wire ZK_I_d;\n[lut _1_ 4'h8 {{ b, a }} ZK_I_d]  assign o = ZK_I_d;\nendmodule\n" 1 {names 'ZK_I_d'}
case generated-instance "$head[lut {\ZK_BUF_o[2] } 4'h8 {{ b, a }} o]endmodule\n" 1 {names '\\ZK_BUF_o\[2\]'}
case local-supply "$head  wire GND_local;\n[lut _1_ 4'h8 {{ b, a }} GND_local]  assign o = GND_local;\nendmodule\n" 1 {names 'GND_local'}
# Assigns and drivers.
case assign-without-blank "module m(xa, a, o);\n  input xa;\n  input a;\n  output o;\n  assign o=xa;\nendmodule\n" 0 {Parsing ---> \[OK\]} "" \
    {zk_inst \{ZK_BUF_o\} obuf \{I=ZK_I_xa O=o\}}
case assigned-twice "$head  assign o = a;\n  assign o = b;\nendmodule\n" 1 {Net 'o' is assigned twice}
case assign-over-a-lut "$head  wire n;\n[lut _1_ 4'h8 {{ b, a }} n]  assign n = a;\n  assign o = n;\nendmodule\n" 1 \
    {Net 'n' is driven by element '_1_' and by an assign}
case assign-to-an-input "$head  assign a = b;\n  assign o = b;\nendmodule\n" 1 {An assign drives the input port 'a'}
case lut-drives-an-input "$head[lut _1_ 2'h1 b a]  assign o = b;\nendmodule\n" 1 {Element '_1_' drives the input port 'a'}
# Declarations and widths.
case bit-out-of-range "module m(d, o);\n  input \[3:0\] d;\n  output o;\n[lut _1_ 2'h1 {d[7]} o]endmodule\n" 1 \
    {'d\[7\]' selects bit 7 of 'd', which is declared \[3:0\]}
case lut-width "$head[lut _1_ 4'h8 {{ b, a }} o 3]endmodule\n" 1 {LUT '_1_': WIDTH is 32'd3, but it connects 2 inputs}
case undeclared-port "module m(a, o);\n  input a;\n[lut _1_ 2'h1 a o]endmodule\n" 1 \
    {Port 'o' of the module header is never declared}
case port-declared-twice "module m(a, o);\n  input a;\n  input a;\n  output o;\n  assign o = a;\nendmodule\n" 1 \
    {Port 'a' is declared twice}
case inout-read-as-input "module m(a, b, o);\n  input a;\n  inout b;\n  output o;\n[lut _1_ 4'h8 {{ b, a }} o]endmodule\n" 0 \
    {Warning: Creating IO for 'b': The inout port is mapped as an input: the design only reads it.}
case self-instance "$head  m inner (.a(a), .b(b), .o(o));\nendmodule\n" 1 {'inner' instantiates the module 'm' in itself} \
    "zkm_setBlackBoxMode 1\n"
# Text that is no netlist, and legal text read right.
case byte-order-mark "\xEF\xBB\xBF$head[lut _1_ 4'h8 {{ b, a }} o]endmodule\n" 0 {Parsing ---> \[OK\]}
case literals "module m(a, o, p, q, r);\n  input \[0:-1\] a;\n  output \[3:0\] o;\n  output \[3:0\] p;\n  output q;\n  output r;\n  assign o = 4'HA;\n  assign p = 4 'b 1001;\n  assign q = 'b1;\n  assign r = a\[-1\];\nendmodule\n" \
    0 {Parsing ---> \[OK\]} "" {zk_inst \{ZK_BUF_r\} obuf \{I=ZK_I_a\[-1\] O=r\}}
case rtl-source "module m(input wire clk, input wire \[3:0\] d, output reg \[3:0\] q);\nendmodule\n" 1 \
    {an RTL source must be synthesized first}
case attributes "(* top = 1 *)\n$head  assign o = a;\nendmodule\n" 1 {write_verilog -noattr}
case nul-bytes "module m(a);\n  input a;\x00\x01\x02\nendmodule\n" 1 {holds a NUL byte: it is not a text file}

foreach c $cases {
    lassign $c name netlist status pattern extra netlistPattern
    set dir [file join $tmpdir $name]
    file mkdir $dir
    set path [file join $dir net.v]
    writeBinary $path $netlist
    lassign [runScript $name "$settings${extra}zkm_read [list $path]\nzkm_genZkFiles\n"] gotStatus out
    check "$name: status" $gotStatus $status
    check "$name: output" [regexp -- $pattern $out] 1
    if {[regexp -- $pattern $out] == 0} {
        puts $out
    }
    if {$netlistPattern ne ""} {
        set text ""
        if {[file exists [file join $dir m.quilda.tcl]]} {
            set f [open [file join $dir m.quilda.tcl]]
            set text [read $f]
            close $f
        }
        check "$name: netlist" [regexp -line -- $netlistPattern $text] 1
    }
}

finish
