# Maps a yosys netlist with the demo settings, writes the Verilog model and
# simulates it against the netlist itself: yosys's flip-flop cells
# (simcells.v) on both sides, yosys's $lut through the stand-in of the
# netlist tests, the IO cells and flip-flop types of the demo library from
# data/sketch_models.v. Outputs are compared after every clock.
# Stimulus: random inputs every cycle, or with --stimulus a script that
# drives the design's own interface in sequences (below).
# Before it reports equivalence the run proves that it can see a fault: one
# LUT of the model is changed (one literal of one product flipped; with no
# LUT in the model, one output bit) and the same stimulus must show it.
# Ends with the line
#   "equivalent: N checks, 0 mismatches, C cycles; planted fault caught at cycle K"
# or, when the changed model went unnoticed,
#   "inconclusive: N checks, 0 mismatches, C cycles; the planted fault was not caught"
# (exit status 2). With --mutate only the changed model runs, over the whole
# stimulus: "mutation caught: M mismatches, N checks, C cycles, first at cycle K".
# Run by quilda itself:
#   quilda equivalence.tcl NAME (--netlist FILE[.gz] | --rtl FILE --top TOP)
#          [--clock C] [--reset R] [--cycles N] [--warmup N] [--mutate] [--plant K]
#          [--stimulus FILE [--set "NAME VALUE ..."]] [--seed N] [--max-cycles N] [--split auto|0|1]
#          [--testbench] [--dot "NODES EDGES"|-] [--settings FILE] [--lib FILE] [--models FILE]
#          [--ref-cells "CELL..." --ref-models FILE] [--lut N] [--ffcells ARGS] [--base-lib FILE]
#          [--tcl] [--mode MODE] [--tied "PORT..."] [--after SCRIPT] [--expect-tcl REGEXP] [--layout 0|1]
# --plant K changes the K-th LUT module of the generated library (from 0;
# the first by default) instead of the first.
# --stimulus FILE is a Tcl script, evaluated in a safe interpreter, that
# gives the inputs cycle by cycle; the clock runs by itself, every other
# input starts at 0 and holds what it was last driven to. Its commands:
#   drive PORT VALUE ?PORT VALUE ...?  VALUE a Tcl integer (12, 0x1f, -1),
#       a Verilog constant (8'h1f, 'b101) or "random" (a new value every
#       cycle until the port is driven again)
#   cycle ?N?      N clock cycles (1 by default) with the inputs as driven
#   random WIDTH   a random number of WIDTH bits, for constrained-random
#                  sequences (also "expr rand()": both seeded by --seed)
#   inputs         the drivable inputs as a list of name and width pairs
# --set gives the script variables before it runs. --cycles is then the
# script's business; --max-cycles (1000000) bounds it.
# --split splits vector nets into bits for the simulation (below).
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
array set opt [list --clock "" --reset "" --cycles 200 --warmup 4 --mutate 0 --plant 0 --testbench 0 --dot "" \
    --stimulus "" --set "" --seed 1 --max-cycles 1000000 --split auto \
    --settings [file join $root demo quilda map_sketch.tcl] --lib "" --models [file join $data sketch_models.v] \
    --netlist "" --rtl "" --top "" --ref-cells "" --ref-models "" --lut 4 --tcl 0 --mode "" --tied "" --after "" --expect-tcl "" \
    --ffcells {-cell $_DFF_?_ 01 -cell $_DFF_???_ 01 -cell $_DFFSR_???_ 01 -cell $_DLATCH_?_ 01} \
    --base-lib [file join $root demo quilda sketch_lib.tcl] --working-mode - --join-mode - --census 0 --layout 1]
set name [lindex $argv 0]
for {set i 1} {$i < [llength $argv]} {incr i} {
    set word [lindex $argv $i]
    if {![info exists opt($word)]} {
        puts "FAIL: unknown option $word"
        exit 1
    } elseif {$word in {--mutate --testbench --tcl --census}} {
        set opt($word) 1
    } else {
        set opt($word) [lindex $argv [incr i]]
    }
}

# Paths may be relative to the folder the harness starts in: they are made
# absolute before it changes into its work folder.
foreach key {--netlist --rtl --stimulus --settings --ref-models --base-lib} {
    if {$opt($key) ne ""} {
        set opt($key) [file normalize $opt($key)]
    }
}
foreach key {--lib --models} {
    set opt($key) [lmap path $opt($key) {file normalize $path}]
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
# high in the first two and then now and again), or as the stimulus script
# gives them, changed 1 ns after the falling clock edge (so that flip-flops
# of either edge never see a change with their edge); outputs compared after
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

# The generated LUT modules (a module of single-bit inputs, one output and
# one assign) simulate as truth tables: each module as written is run over
# all its inputs first, and the table it gives replaces its assign. (vvp
# takes several times longer on the sums of products.) The written files
# themselves passed yosys's check above.
set glibText [expr {[file exists glib.v] ? [readText glib.v] : ""}]
set lutModules {}
set modules [split [string map [list endmodule \x01] $glibText] \x01]
foreach module $modules {
    if {![regexp {\nmodule\s+(\S+)\s*\(([^)]*)\);\n(.*)$} $module -> lut ports body]} {
        continue
    }
    set ports [lmap port [split $ports ,] {string trim $port}]
    set lines [lsearch -all -inline -not -exact [split $body \n] ""]
    set declared [lmap port $ports {expr {$port eq [lindex $ports end] ? "\toutput $port;" : "\tinput $port;"}}]
    if {[llength $ports] < 2 || [lrange $lines 0 end-1] ne $declared
        || ![regexp {^\tassign (\S+) = [^;]*;$} [lindex $lines end] -> lutOutput] || $lutOutput ne [lindex $ports end]} {
        continue
    }
    lappend lutModules $lut [lrange $ports 0 end-1] $lutOutput
}
set tables {}
if {[llength $lutModules]} {
    set width [tcl::mathfunc::max 1 {*}[lmap {lut lutInputs lutOutput} $lutModules {llength $lutInputs}]]
    set tb "module lut_tables;\n  reg \[[expr {$width - 1}]:0\] v;\n  wire \[[expr {[llength $lutModules] / 3 - 1}]:0\] o;\n"
    set k 0
    foreach {lut lutInputs lutOutput} $lutModules {
        set connections [lmap input $lutInputs {string cat ".$input (v\[[lsearch -exact $lutInputs $input]\])"}]
        append tb "  $lut u$k ([join $connections {, }], .$lutOutput (o\[$k\]));\n"
        incr k
    }
    append tb "  integer i;\n  initial for (i = 0; i < [expr {1 << $width}]; i = i + 1) begin\n"
    append tb "    v = i;\n    #1 \$display(\"%b\", o);\n  end\nendmodule\n"
    writeText lut_tables.v $tb
    run iverilog -g2005 -s lut_tables -o lut_tables glib.v lut_tables.v
    # One line per input value, the last module first.
    set rows [lmap row [split [string trim [run vvp -n lut_tables]] \n] {string reverse [string trim $row]}]
    set k 0
    foreach {lut lutInputs lutOutput} $lutModules {
        set table ""
        for {set i [expr {(1 << [llength $lutInputs]) - 1}]} {$i >= 0} {incr i -1} {
            append table [string index [lindex $rows $i] $k]
        }
        if {![regexp {^[01]+$} $table]} {
            fail "LUT module $lut: table $table"
        }
        dict set tables $lut $table
        incr k
    }
}

# The planted fault: in one LUT (the --plant-th, the first by default) the
# first input's literal of its lowest product flipped, as if one "!" of
# its sum of products were added or lost: the product moves to its
# neighbour, which changes the function. The changed table holds while the
# testbench's tb_plant is 1: one compiled simulation runs with it (+plant)
# and without. With no LUT in the model, the testbench flips the model's
# first output bit instead.
set plantOutput 0
set plantModule ""
if {[dict size $tables] == 0} {
    set plantOutput 1
    set plantText "an output bit"
} elseif {$opt(--plant) < 0 || $opt(--plant) >= [dict size $tables]} {
    fail "--plant $opt(--plant): the generated library has [dict size $tables] LUT modules"
} else {
    set plantModule [lindex [dict keys $tables] $opt(--plant)]
    set plantText "LUT $plantModule"
}
proc tableForm {table inputs} {
    set size [string length $table]
    return "$size'b$table >> {[join [lmap input [lreverse $inputs] {expr {[string match {\\*} $input] ? "$input " : $input}}] ,]}"
}
set tabled ""
set last [expr {[llength $modules] - 1}]
foreach module $modules {
    if {[regexp {\nmodule\s+(\S+)\s*\(} $module -> lut] && [dict exists $tables $lut]} {
        set table [dict get $tables $lut]
        set lutInputs [lindex $lutModules [expr {[lsearch -exact $lutModules $lut] + 1}]]
        set function [tableForm $table $lutInputs]
        if {$lut eq $plantModule} {
            # Bit i of the table is string index (size - 1 - i).
            set size [string length $table]
            set low [expr {$size - 1 - [string last 1 $table]}]
            if {[string first 1 $table] < 0} {
                set low 0
            }
            set changed $table
            foreach i [list $low [expr {$low ^ 1}]] {
                set at [expr {$size - 1 - $i}]
                set changed [string replace $changed $at $at [expr {[string index $table $at] == 1 && $i == $low ? 0 : 1}]]
            }
            set function "equiv_tb.${p}plant ? [tableForm $changed $lutInputs] : $function"
        }
        regexp -indices {\n\tassign \S+ = ([^\n]*);\n} $module -> at
        set module [string replace $module {*}$at $function]
    }
    append tabled $module
    if {[incr last -1] >= 0} {
        append tabled endmodule
    }
}
if {[dict size $tables]} {
    writeText table_glib.v $tabled
    set sources [lreplace $sources [lsearch -exact $sources glib.v] [lsearch -exact $sources glib.v] table_glib.v]
}

# The stimulus script: the inputs it drives (all but the clock and the tied
# ones), one line of their bits per cycle in stim.hex, for $readmemh.
proc stimulusValue {port width value} {
    if {$value eq "random"} {
        return random
    }
    if {[regexp {^(\d*)'[sS]?([bBoOdDhH])([0-9a-fA-F_]+)$} $value -> size base digits]} {
        set digits [string trimleft [string map {_ ""} $digits] 0]
        set number [dict get {b 0b o 0o d "" h 0x} [string tolower $base]][expr {$digits eq "" ? 0 : $digits}]
        if {![string is entier -strict $number]} {
            error "drive $port: $value is not a number"
        }
        set value [expr {$number + 0}]
    } elseif {![string is entier -strict $value]} {
        error "drive $port: $value is not a number"
    }
    if {$value >= (1 << $width) || $value < -(1 << $width)} {
        error "drive $port: $value does not fit $width bits"
    }
    return [expr {$value & ((1 << $width) - 1)}]
}
proc stimulusRandom {width} {
    if {![string is integer -strict $width] || $width < 1} {
        error "random: $width is no width"
    }
    set value 0
    for {set i 0} {$i < $width} {incr i 16} {
        set value [expr {($value << 16) | int(rand() * 65536)}]
    }
    return [expr {$value & ((1 << $width) - 1)}]
}
proc stimulusDrive {args} {
    global stim
    if {[llength $args] == 0 || [llength $args] % 2} {
        error "usage: drive PORT VALUE ?PORT VALUE ...?"
    }
    foreach {port value} $args {
        set key [string trimleft $port \\]
        if {![dict exists $stim(width) $key] || $key in $stim(tied)} {
            error "drive: $port is no input the stimulus drives ([join [dict keys [stimulusInputs]] {, }])"
        }
        dict set stim(value) $key [stimulusValue $port [dict get $stim(width) $key] $value]
    }
    set stim(line) ""
}
proc stimulusCycle {{count 1}} {
    global stim
    if {![string is integer -strict $count] || $count < 0} {
        error "cycle: $count is no count"
    }
    if {$stim(cycles) + $count > $stim(max)} {
        error "the stimulus runs past $stim(max) cycles (--max-cycles)"
    }
    for {set i 0} {$i < $count} {incr i} {
        if {$stim(line) eq ""} {
            set all 0
            set fixed 1
            dict for {port width} $stim(width) {
                set value [dict get $stim(value) $port]
                if {$value eq "random"} {
                    set value [stimulusRandom $width]
                    set fixed 0
                }
                set all [expr {($all << $width) | $value}]
            }
            set line [format %0*llx $stim(digits) $all]
            if {$fixed} {
                set stim(line) $line
            }
        } else {
            set line $stim(line)
        }
        puts $stim(out) $line
        incr stim(cycles)
    }
}
proc stimulusInputs {} {
    global stim
    return [dict remove $stim(width) {*}$stim(tied)]
}
proc stimulusCommand {proc args} {
    if {[catch {$proc {*}$args} result]} {
        return -code error $result
    }
    return $result
}
# Runs the script; returns the number of cycles it gave.
proc runStimulus {path drivable tied} {
    global stim opt
    set stim(width) $drivable
    set stim(tied) $tied
    set stim(value) [dict map {port width} $drivable {string cat 0}]
    set stim(digits) [expr {max(1, ([tcl::mathop::+ 0 {*}[dict values $drivable]] + 3) / 4)}]
    set stim(line) ""
    set stim(cycles) 0
    set stim(max) $opt(--max-cycles)
    if {![file isfile $path] || ![file readable $path]} {
        fail "stimulus $path: not a readable file"
    }
    set stim(out) [open stim.hex w]
    set script [readText $path]
    expr {srand($opt(--seed))}
    set child [interp create -safe]
    # An error is the script's own, at the line of its command.
    foreach {command proc} {drive stimulusDrive cycle stimulusCycle random stimulusRandom inputs stimulusInputs} {
        interp alias $child $command {} stimulusCommand $proc
    }
    $child eval [list expr "srand($opt(--seed))"]
    if {[catch {dict size $opt(--set)}]} {
        fail "--set $opt(--set): not a list of names and values"
    }
    dict for {variable value} $opt(--set) {
        $child eval [list set $variable $value]
    }
    interp limit $child time -seconds [expr {[clock seconds] + 600}]
    # Caught inside, where the error knows its line (a time limit is not).
    set failed [catch {$child eval [list catch $script ::errorMessage ::errorOptions]} caught]
    if {!$failed && $caught == 1} {
        set failed 1
        if {[catch {$child eval {list $::errorMessage [dict get $::errorOptions -errorline]}} caught]} {
            set caught [list $caught ?]
        }
        set caught "[lindex $caught 0] (line [lindex $caught 1])"
    } elseif {!$failed && $caught > 2} {
        set failed 1
        set caught "[lindex {ok error return break continue} $caught] outside a loop"
    }
    close $stim(out)
    interp delete $child
    if {$failed} {
        fail "stimulus $path: $caught"
    }
    if {$stim(cycles) == 0} {
        fail "stimulus $path: no cycle"
    }
    return $stim(cycles)
}

set clock ""
set drivable {}
set tied {}
set driven {}
set k 0
foreach {port range} $inputs {
    if {$port eq $opt(--clock)} {
        set clock ${p}in$k
    } elseif {$opt(--stimulus) ne ""} {
        lappend driven ${p}in$k
        dict set drivable [string trimleft $port \\] [bits $range]
        if {$port in $opt(--tied)} {
            lappend tied [string trimleft $port \\]
        }
    }
    incr k
}
set cycles $opt(--cycles)
if {$opt(--stimulus) ne ""} {
    # Tied inputs stay 0: the script cannot drive them.
    set cycles [runStimulus $opt(--stimulus) $drivable $tied]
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
append tb "  integer ${p}i, ${p}checks, ${p}mismatches, ${p}first;\n"
# +plant turns the planted fault on; the run then stops at its first
# mismatch unless +whole is given.
append tb "  reg ${p}plant, ${p}stop;\n"
set width [tcl::mathop::+ 0 {*}[dict values $drivable]]
if {[llength $driven]} {
    append tb "  reg \[[expr {$width - 1}]:0\] ${p}vector \[0:[expr {$cycles - 1}]\];\n"
}
append tb "  initial begin\n    ${p}plant = \$test\$plusargs(\"plant\");\n    ${p}stop = 0;\n"
append tb "    ${p}checks = 0; ${p}mismatches = 0; ${p}first = -1;\n"
if {[llength $driven]} {
    append tb "    \$readmemh(\"stim.hex\", ${p}vector);\n"
}
if {$clock ne ""} {
    append tb "    $clock = 0;\n"
}
append tb "    for (${p}i = 0; ${p}i < $cycles && !${p}stop; ${p}i = ${p}i + 1) begin\n"
if {[llength $driven]} {
    append tb "      {[join $driven {, }]} = ${p}vector\[${p}i\];\n"
} elseif {$opt(--stimulus) eq ""} {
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
}
if {$clock ne ""} {
    append tb "      #4 $clock = 1;\n      #4;\n"
} else {
    append tb "      #9;\n"
}
append tb "      if (${p}i >= $opt(--warmup)) begin\n"
set k 0
foreach {port range} $outputs {
    set model ${p}model$k
    if {$plantOutput && $k == 0} {
        set model "(${p}model$k ^ ${p}plant)"
    }
    append tb "        ${p}checks = ${p}checks + 1;\n"
    append tb "        if (${p}ref$k !== $model) begin\n          ${p}mismatches = ${p}mismatches + 1;\n"
    append tb "          if (${p}first < 0) ${p}first = ${p}i;\n"
    append tb "          if (${p}mismatches < 5) \$display(\"cycle %0d output $k: %b / %b\", ${p}i, ${p}ref$k, $model);\n"
    append tb "        end\n"
    incr k
}
append tb "      end\n"
if {$clock ne ""} {
    append tb "      #1 $clock = 0;\n      #1;\n"
} else {
    append tb "      #1;\n"
}
append tb "      ${p}stop = ${p}plant && ${p}mismatches > 0 && !\$test\$plusargs(\"whole\");\n"
append tb "    end\n    \$display(\"%0d checks, %0d mismatches, %0d cycles, first at %0d\", ${p}checks, ${p}mismatches, ${p}i, ${p}first);\n"
append tb "    \$finish;\n  end\nendmodule\n"
writeText equiv_tb.v $tb

# Vector nets simulate bit by bit: vvp hands a whole vector to every reader
# of one of its bits, so a design whose registers sit in wide vectors runs
# many times slower. The reference goes through yosys (splitnets); the
# model's declared vector wires ("wire [a:b] NAME;", read as "(NAME[i])" in
# connections) become one wire per bit. Ports stay vectors. Automatic from
# 1000 cells of the netlist on (--split auto), or 1 or 0.
proc bitName {name index} {
    return "\\[string trimleft $name \\]\[$index\] "
}
proc splitVectorWires {text} {
    set declaration {^\twire (?:\[(-?\d+):(-?\d+)\] )?(\\\S+ |[^\s;]+);$}
    set scalars {}
    set vectors {}
    foreach {- a b name} [regexp -all -inline -line $declaration $text] {
        if {$a eq ""} {
            dict set scalars [string trimright $name] 1
        } else {
            dict set vectors [string trimright $name] [list $a $b]
        }
    }
    # A vector whose bit names are taken stays whole.
    dict for {name range} $vectors {
        for {set i [tcl::mathfunc::min {*}$range]} {$i <= [tcl::mathfunc::max {*}$range]} {incr i} {
            if {[dict exists $scalars [string trimright [bitName $name $i]]]} {
                dict unset vectors $name
                break
            }
        }
    }
    set out ""
    set at 0
    foreach {whole name index} [regexp -all -inline -indices {\((\\\S+ |[A-Za-z_][A-Za-z0-9_$]*) ?\[(-?\d+)\]\)} $text] {
        set vector [string trimright [string range $text {*}$name]]
        if {[dict exists $vectors $vector]} {
            append out [string range $text $at [lindex $whole 0]] [bitName $vector [string range $text {*}$index]] ")"
            set at [expr {[lindex $whole 1] + 1}]
        }
    }
    append out [string range $text $at end]
    set lines {}
    foreach line [split $out \n] {
        if {[regexp $declaration $line -> a b name] && [dict exists $vectors [string trimright $name]]} {
            for {set i [expr {min($a, $b)}]} {$i <= max($a, $b)} {incr i} {
                lappend lines "\twire [bitName [string trimright $name] $i];"
            }
        } else {
            lappend lines $line
        }
    }
    set out [join $lines \n]
    # Read anywhere else (an assign, a whole vector): the text stays as it was.
    dict for {name range} $vectors {
        if {[string match {\\*} $name]} {
            set read [string first "$name " $out]
        } else {
            set read [regexp -- "(?:^|\[^A-Za-z0-9_$\\\\\])[string map {$ \\$} $name]\\M" $out]
            set read [expr {$read ? 0 : -1}]
        }
        if {$read >= 0} {
            return $text
        }
    }
    return $out
}
set split $opt(--split)
if {$split eq "auto"} {
    set split [expr {[regexp -all -line {^\s*\\?\$[A-Za-z_]} $refText] >= 1000}]
}
if {$split} {
    run yosys -q -p "read_verilog ref.v; splitnets; write_verilog -noexpr -noattr ref.v"
    writeText split_model.v [splitVectorWires [readText model.v]]
    set sources [lreplace $sources 0 0 split_model.v]
}

if {$opt(--ref-models) ne ""} {
    lappend models $opt(--ref-models)
}
run iverilog -g2005 -o sim equiv_tb.v ref.v {*}$sources {*}$models
proc simulate {args} {
    set out [run vvp -n sim {*}$args]
    puts $out
    if {![regexp {(\d+) checks, (\d+) mismatches, (\d+) cycles, first at (-?\d+)} $out -> checks mismatches cycles first]} {
        fail "the simulation stopped early"
    }
    return [list $checks $mismatches $cycles $first]
}
if {$opt(--mutate)} {
    lassign [simulate +plant +whole] checks mismatches cycles first
    if {$mismatches == 0} {
        fail "the planted fault ($plantText) went unnoticed: $checks checks, $cycles cycles"
    }
    puts "mutation caught: $mismatches mismatches, $checks checks, $cycles cycles, first at cycle $first ($plantText)"
} else {
    lassign [simulate] checks mismatches cycles
    if {$checks == 0} {
        fail "no output was compared: $cycles cycles, the first $opt(--warmup) not compared (--warmup)"
    }
    if {$mismatches > 0} {
        fail "$mismatches mismatches"
    }
    # The same stimulus with the planted fault must show it.
    lassign [simulate +plant] - planted - first
    if {$planted == 0} {
        puts "inconclusive: $checks checks, 0 mismatches, $cycles cycles; the planted fault ($plantText) was not caught"
        exit 2
    }
    puts "equivalent: $checks checks, 0 mismatches, $cycles cycles; planted fault caught at cycle $first ($plantText)"
}
cd ..
file delete -force $work
