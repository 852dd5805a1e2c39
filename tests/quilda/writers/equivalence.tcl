# Maps a yosys netlist with the demo settings, writes the Verilog model and
# simulates it against the netlist itself under random stimulus: yosys's
# flip-flop cells (simcells.v) on both sides, yosys's $lut through the
# stand-in of the netlist tests, the IO cells and flip-flop types of the
# demo library from data/sketch_models.v. Ends with the line
# "equivalent: N checks, 0 mismatches" (with --mutate, one LUT of the model
# is changed first and the end line is "mutation caught: N mismatches").
# Run by quilda itself:
#   quilda equivalence.tcl NAME (--netlist FILE[.gz] | --rtl FILE --top TOP)
#          [--clock C] [--reset R] [--cycles N] [--warmup N] [--mutate]
#          [--testbench] [--dot "NODES EDGES"|-] [--settings FILE] [--lib FILE] [--models FILE]
#          [--ref-cells "CELL..." --ref-models FILE] [--lut N] [--ffcells ARGS] [--base-lib FILE]
#          [--tcl] [--mode MODE] [--tied "PORT..."] [--after SCRIPT] [--expect-tcl REGEXP] [--layout 0|1]
# --models and --lib take lists of files; --lut is the LUT width of the
# yosys recipe (4) and --ffcells its dfflegalize cells; --base-lib replaces
# the demo library; --tcl also writes the Tcl netlist and library, before
# the model and after (the same lines), and evaluates them in tclsh
# with the stubs of the passes tests; --mode sets
# the working mode before the settings (SKETCH: no argument); --tied
# inputs stay 0 and only the reference has them (a global reset that the
# mapping takes out); --after is evaluated after the settings, before the
# libraries; --expect-tcl must match a line of the Tcl netlist.
# --working-mode and --join-mode override the settings' own (after them,
# "sketch" for SKETCH); --census writes the Tcl netlist too and prints
# "census: LUT+REG N, _FB N, feedbacks N". --layout 0 leaves out the dot
# layout of the graph (Graphviz still reads and counts it).
set root $env(TERRANT_SOURCE_DIR)
set data [file join $root tests quilda writers data]
array set opt [list --clock "" --reset "" --cycles 200 --warmup 4 --mutate 0 --testbench 0 --dot "" \
    --settings [file join $root demo quilda map_sketch.tcl] --lib "" --models [file join $data sketch_models.v] \
    --netlist "" --rtl "" --top "" --ref-cells "" --ref-models "" --lut 4 --tcl 0 --mode "" --tied "" --after "" --expect-tcl "" \
    --ffcells {-cell $_DFF_?_ 01 -cell $_DFF_???_ 01 -cell $_DFFSR_???_ 01 -cell $_DLATCH_?_ 01} \
    --base-lib [file join $root demo quilda sketch_lib.tcl] --working-mode - --join-mode - --census 0 --layout 1]
set name [lindex $argv 0]
for {set i 1} {$i < [llength $argv]} {incr i} {
    set word [lindex $argv $i]
    if {$word in {--mutate --testbench --tcl --census}} {
        set opt($word) 1
    } else {
        set opt($word) [lindex $argv [incr i]]
    }
}

proc fail {text} {
    puts "FAIL: $text"
    exit 1
}
proc readText {path} {
    set f [open $path rb]
    set text [read $f]
    close $f
    if {[string match *.gz $path]} {
        set text [zlib gunzip $text]
    }
    return $text
}
proc writeText {path text} {
    set f [open $path wb]
    puts -nonewline $f $text
    close $f
}
proc run {args} {
    if {[catch {exec {*}$args 2>@1} out]} {
        fail "[lindex $args 0]: $out"
    }
    return $out
}

set work [file join [pwd] $name]
file delete -force $work
file mkdir $work
cd $work

# The netlist: given, or made from RTL by the documented yosys recipe.
if {$opt(--rtl) ne ""} {
    file copy $opt(--rtl) rtl.v
    run yosys -q -p "read_verilog rtl.v; synth -top $opt(--top) -flatten -noabc;\
        dfflegalize $opt(--ffcells);\
        abc -fast -lut $opt(--lut); opt_clean; write_verilog -noexpr -noattr ref.v"
} else {
    writeText ref.v [readText $opt(--netlist)]
}

# The mapping: the working mode, then the settings of the map script, up to
# its library.
if {$opt(--mode) eq "SKETCH"} {
    zkm_setWorkingMode
} elseif {$opt(--mode) ne ""} {
    zkm_setWorkingMode $opt(--mode)
}
set script [open $opt(--settings)]
foreach line [split [read $script] \n] {
    if {[string match zkm_addLib* $line]} break
    if {[string match "set here*" $line]} continue
    eval $line
}
close $script
eval $opt(--after)
if {$opt(--working-mode) eq "sketch"} {
    zkm_setWorkingMode
} elseif {$opt(--working-mode) ne "-"} {
    zkm_setWorkingMode $opt(--working-mode)
}
if {$opt(--join-mode) ne "-"} {
    zkm_setJoinMode $opt(--join-mode)
}
foreach lib [list $opt(--base-lib) {*}$opt(--lib)] {
    zkm_addLib $lib
}
if {[catch {zkm_read ref.v}]} {
    fail "zkm_read"
}
if {$opt(--census)} {
    if {[catch {zkm_genZkFiles -n netlist.tcl -l netlist.lib.tcl}]} {
        fail "zkm_genZkFiles"
    }
    set netlist [readText netlist.tcl]
    if {![regexp {LUT\+REG\s+(\d+)} $netlist -> joined]} {
        set joined 0
    }
    # The header leaves out a count of no feedbacks.
    if {![regexp {Feedbacks\s+(\d+)} $netlist -> feedbacks]} {
        set feedbacks 0
    }
    set moved [regexp -all -line {^zk_inst\s+\S+\s+\S+_FB\s} $netlist]
    puts "census: LUT+REG $joined, _FB $moved, feedbacks $feedbacks"
}
# The Tcl netlist written first, while the model's objects are not yet all
# made (idle input bits), has the lines of the one written after the model,
# the port lists and IO cells in the same order (the model may reorder the
# elements).
if {$opt(--tcl) && [catch {zkm_genZkFiles -n net_first.tcl -l lib_first.tcl}]} {
    fail "zkm_genZkFiles before zkm_genVerilog"
}
if {[catch {zkm_genVerilog -n model.v -l lib.v -g glib.v -t tb.v --mode 15}]} {
    fail "zkm_genVerilog"
}
if {$opt(--dot) ne "" && [catch {zkm_genDot model.gv}]} {
    fail "zkm_genDot"
}
if {$opt(--tcl)} {
    if {[catch {zkm_genZkFiles -n net.tcl -l lib.tcl}]} {
        fail "zkm_genZkFiles"
    }
    foreach {first after} {net_first.tcl net.tcl lib_first.tcl lib.tcl} {
        # Port lists and IO lines in their order, the other lines as a set.
        set undated {}
        foreach f [list $first $after] {
            set ordered {}
            set others {}
            foreach line [split [readText $f] \n] {
                if {[string match *Date/Time* $line]} {
                    continue
                } elseif {[regexp {^set |_io=1\}$} $line]} {
                    lappend ordered $line
                } else {
                    lappend others $line
                }
            }
            lappend undated [list $ordered [lsort $others]]
        }
        if {[lindex $undated 0] ne [lindex $undated 1]} {
            fail "$first differs from $after"
        }
    }
}
zkm_destroy
set sources [list model.v]
foreach f {lib.v glib.v} {
    if {[file exists $f]} {
        lappend sources $f
    }
}
# Registers start at 0 on both sides: each model file is used in a copy
# whose registers are set to 0 at time 0, so that a design with a
# synchronous reset leaves x, as the hardware does.
proc startAtZero {path} {
    set out ""
    foreach module [split [string map [list endmodule \x01] [readText $path]] \x01] {
        append out $module
        if {![regexp {\mmodule\M} $module]} {
            continue
        }
        set names {}
        foreach {- name} [regexp -all -inline {output\s+reg\s+(?:\[[^\]]*\]\s*)?([A-Za-z_][A-Za-z0-9_$]*)} $module] {
            lappend names $name
        }
        foreach {- list} [regexp -all -inline -line {^\s*reg\s+(?:\[[^\]]*\]\s*)?([A-Za-z_][A-Za-z0-9_$, ]*);} $module] {
            lappend names {*}[regexp -all -inline {[A-Za-z_][A-Za-z0-9_$]*} $list]
        }
        foreach name $names {
            append out "  initial $name = 0;\n"
        }
        append out endmodule
    }
    set copy [file join [pwd] "zero_[file tail $path]"]
    writeText $copy $out
    return $copy
}
set models {}
foreach model [list {*}$opt(--models) /usr/share/yosys/simcells.v [file join $root tests quilda reader data lut_model.v]] {
    lappend models [startAtZero $model]
}

# Every module of the model is sound on its own: each output driven, no
# input driven from inside (yosys's check, the cell models as black boxes).
run yosys -q -p "read_verilog $sources; read_verilog -lib $models; hierarchy -top [lindex [regexp -inline -line {^module\s+([^\s(]+)} [readText model.v]] 1]; proc; check -assert"

# The model's own testbench runs to its end and dumps its waveform.
if {$opt(--testbench)} {
    run iverilog -g2005 -o tbsim tb.v {*}$sources {*}$models
    run vvp -n tbsim
    if {![file exists test.vcd]} {
        fail "the testbench wrote no test.vcd"
    }
    puts "testbench: test.vcd written"
}

# The Tcl files evaluate with the stand-ins of their commands.
if {$opt(--tcl)} {
    set counts [run tclsh8.6 [file join $root tests quilda passes data stubs.tcl] lib.tcl net.tcl]
    if {![regexp -line {^zk_inst (\d+)$} $counts -> instances] || ![regexp -line {^zk_lib_cell (\d+)$} $counts -> cells]} {
        fail "the Tcl files: $counts"
    }
    if {$opt(--expect-tcl) ne "" && ![regexp -line -- $opt(--expect-tcl) [readText net.tcl]]} {
        fail "the Tcl netlist has no line matching $opt(--expect-tcl)"
    }
    puts "tcl: $cells zk_lib_cell, $instances zk_inst"
}

# Graphviz reads the graph, with the node and edge counts given (hand
# counted: port bits, instances and nets driven but read by nobody; one
# edge per loaded pin and per unread driven net), or at least one node per
# port bit and instance of the model.
if {$opt(--dot) ne ""} {
    run nop model.gv
    # No edge joins two nodes of one rank group (a loop on one node aside):
    # dot cannot lay out such a flat edge next to a record node. Checked on
    # every graph, also where the layout takes too long.
    set quotedName {"((?:[^"\\]|\\.)*)"}
    set group {}
    set g 0
    foreach line [split [readText model.gv] \n] {
        if {[string match "\t\{ rank = same;*" $line]} {
            incr g
            foreach {- node} [regexp -all -inline $quotedName $line] {
                dict set group $node $g
            }
        } elseif {[regexp "^\t${quotedName}(?::\"(?:\[^\"\\\\\]|\\\\.)*\")? -> $quotedName" $line -> from to]} {
            lappend edges $from $to
        }
    }
    foreach {from to} $edges {
        if {$from ne $to && [dict exists $group $from] && [dict exists $group $to] &&
            [dict get $group $from] == [dict get $group $to]} {
            fail "dot: the edge $from -> $to lies within one rank group"
        }
    }
    # dot lays the graph out whole: no edge is lost, none is left flat
    # between record nodes.
    if {$opt(--layout)} {
        set layout [run dot -Tplain model.gv -o layout.txt]
        if {[regexp -nocase {lost|flat edge|error} $layout]} {
            fail "dot: $layout"
        }
    }
    set counts [run gc -n -e model.gv]
    set modelText [readText model.v]
    set instances [regexp -all -line {^\t\S+ (#\(.*\) )?\S+ +\(.*\);$} $modelText]
    set ports [regexp -all -line {^\t"[^\n]*" \[label="[^\n]*" shape=cds\]$} [readText model.gv]]
    lassign $counts nodes edges
    if {$opt(--dot) eq "-"} {
        if {$nodes < $instances + $ports} {
            fail "graph nodes: $nodes, expected $instances instances and $ports port bits"
        }
    } elseif {[list $nodes $edges] ne $opt(--dot)} {
        fail "graph: $nodes nodes and $edges edges, expected $opt(--dot)"
    }
    puts "graph: $nodes nodes ($instances instances, $ports port bits), $edges edges"
}

# One LUT of the model changed: one literal of one product flipped.
if {$opt(--mutate)} {
    set text [readText glib.v]
    if {![regsub {(\n\tassign [^\n]*?)!} $text {\1} text]} {
        fail "no LUT to mutate"
    }
    writeText glib.v $text
}

# The reference: the netlist under another module name (an escaped name
# stays escaped, ended by a blank).
set refText [readText ref.v]
if {![regexp -indices -line {^module\s+(\\\S+|[^\s(]+)\s*\(} $refText -> at]} {
    fail "no module in the netlist"
}
set top [string range $refText {*}$at]
set refText [string replace $refText {*}$at ${top}_ref]
set escaped [string match "\\*" $top]
set refTop [expr {$escaped ? "${top}_ref " : "${top}_ref"}]
set modelTop [expr {$escaped ? "$top " : $top}]
# Library cells of the reference take their models from --ref-models under
# the name with "_ref" (the model defines the cells under their own names).
foreach cell $opt(--ref-cells) {
    regsub -all -line "^(\\s*)${cell}(\\s)" $refText "\\1${cell}_ref\\2" refText
}
writeText ref.v $refText

# The comparing testbench: inputs random each cycle, every bit (the reset
# high in the first two and then now and again), outputs compared after
# every clock. Its own names take a prefix that no port begins with, and
# ports are connected by name, escaped names ended by a blank.
set inputs {}
set outputs {}
foreach {- dir range port} [regexp -all -inline -line {^\s*(input|output|inout)\s+(\[[^\]]*\])?\s*(\S+)\s*;} $refText] {
    switch $dir {
        input {lappend inputs $port $range}
        output {lappend outputs $port $range}
        inout {fail "inout port $port"}
    }
}
set p tb_
while {[llength [lsearch -all -glob [lmap {port range} [concat $inputs $outputs] {string trimleft $port \\}] "$p*"]]} {
    append p _
}
proc bits {range} {
    if {![regexp {\[\s*(-?\d+)\s*:\s*(-?\d+)\s*\]} $range -> a b]} {
        return 1
    }
    return [expr {abs($a - $b) + 1}]
}
set tb "`timescale 1ns/1ps\nmodule equiv_tb;\n"
set connRef {}
set connModel {}
set k 0
foreach {port range} $inputs {
    append tb "  reg $range ${p}in$k;\n"
    lappend connRef ".$port (${p}in$k)"
    if {$port ni $opt(--tied)} {
        lappend connModel ".$port (${p}in$k)"
    }
    incr k
}
set k 0
foreach {port range} $outputs {
    append tb "  wire $range ${p}ref$k, ${p}model$k;\n"
    lappend connRef ".$port (${p}ref$k)"
    lappend connModel ".$port (${p}model$k)"
    incr k
}
append tb "  $refTop ${p}ref ([join $connRef {, }]);\n  $modelTop ${p}model ([join $connModel {, }]);\n"
append tb "  integer ${p}i, ${p}checks, ${p}mismatches;\n  initial begin\n    ${p}checks = 0; ${p}mismatches = 0;\n"
set clock ""
set k 0
foreach {port range} $inputs {
    if {$port eq $opt(--clock)} {
        set clock ${p}in$k
    }
    incr k
}
if {$clock ne ""} {
    append tb "    $clock = 0;\n"
}
append tb "    for (${p}i = 0; ${p}i < $opt(--cycles); ${p}i = ${p}i + 1) begin\n"
set k 0
foreach {port range} $inputs {
    set signal ${p}in$k
    incr k
    if {$port eq $opt(--clock)} continue
    if {$port in $opt(--tied)} {
        append tb "      $signal = 0;\n"
        continue
    }
    if {$port eq $opt(--reset)} {
        append tb "      $signal = (${p}i < 2) || (\$random % 23 == 0);\n"
        continue
    }
    append tb "      $signal = {[join [lrepeat [expr {([bits $range] + 31) / 32}] \$random] {, }]};\n"
}
if {$clock ne ""} {
    append tb "      #5 $clock = 1;\n      #4;\n"
} else {
    append tb "      #9;\n"
}
append tb "      if (${p}i >= $opt(--warmup)) begin\n"
set k 0
foreach {port range} $outputs {
    append tb "        ${p}checks = ${p}checks + 1;\n"
    append tb "        if (${p}ref$k !== ${p}model$k) begin\n          ${p}mismatches = ${p}mismatches + 1;\n"
    append tb "          if (${p}mismatches < 5) \$display(\"cycle %0d output $k: %b / %b\", ${p}i, ${p}ref$k, ${p}model$k);\n"
    append tb "        end\n"
    incr k
}
append tb "      end\n"
if {$clock ne ""} {
    append tb "      #1 $clock = 0;\n"
} else {
    append tb "      #1;\n"
}
append tb "    end\n    \$display(\"%0d checks, %0d mismatches\", ${p}checks, ${p}mismatches);\n    \$finish;\n  end\nendmodule\n"
writeText equiv_tb.v $tb

if {$opt(--ref-models) ne ""} {
    lappend models $opt(--ref-models)
}
run iverilog -g2005 -o sim equiv_tb.v ref.v {*}$sources {*}$models
set out [run vvp -n sim]
puts $out
if {![regexp {(\d+) checks, (\d+) mismatches} $out -> checks mismatches]} {
    fail "the simulation stopped early"
}
if {$opt(--mutate)} {
    if {$mismatches == 0} {
        fail "the mutated LUT went unnoticed"
    }
    puts "mutation caught: $mismatches mismatches"
} elseif {$checks > 0 && $mismatches == 0} {
    puts "equivalent: $checks checks, 0 mismatches"
} else {
    fail "$mismatches mismatches"
}
cd ..
file delete -force $work
