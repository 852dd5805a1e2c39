# Maps a design whose registers clear on a synchronous reset (yosys LUT
# recipe, the demo settings and library) and simulates the Verilog model
# against the design's own RTL from the all-x start of a simulator: no
# register starts at a value, the reset is high in the first cycles and the
# other inputs random from the first cycle on. After the reset every output
# of the model must equal the RTL's, and be known, in every cycle.
# Ends with "x start: N checks, 0 mismatches, C cycles".
# Run by quilda itself:
#   quilda x_start.tcl NAME RTL TOP CLOCK RESET
set root $env(TERRANT_SOURCE_DIR)
lassign $argv name rtl top clock reset
set rtl [file normalize $rtl]
set resetCycles 2
set cycles 200

proc fail {text} {
    puts "FAIL: $text"
    exit 1
}
proc readText {path} {
    set f [open $path rb]
    set text [read $f]
    close $f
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

file copy $rtl rtl.v
run yosys -q -p "read_verilog rtl.v; synth -top $top -flatten -noabc;\
    dfflegalize -cell \$_DFF_?_ 01 -cell \$_DFF_???_ 01 -cell \$_DFFSR_???_ 01 -cell \$_DLATCH_?_ 01;\
    abc -fast -lut 4; opt_clean; write_verilog -noexpr -noattr netlist.v"

# The demo script's settings, up to its library.
set script [open [file join $root demo quilda map_sketch.tcl]]
foreach line [split [read $script] \n] {
    if {[string match zkm_addLib* $line]} break
    if {[string match "set here*" $line]} continue
    eval $line
}
close $script
zkm_addLib [file join $root demo quilda sketch_lib.tcl]
if {[catch {zkm_read netlist.v}] || [catch {zkm_genVerilog -n model.v -l lib.v -g glib.v -t tb.v --mode 15}]} {
    fail "the mapping"
}
zkm_destroy

# The RTL under another name beside the model.
set rtlText [readText rtl.v]
if {![regsub "\\mmodule\\s+$top\\M" $rtlText "module ${top}_rtl" rtlText]} {
    fail "no module $top in $rtl"
}
writeText rtl.v $rtlText

set inputs {}
set outputs {}
foreach {- dir range port} [regexp -all -inline -line {^\s*(input|output)\s+(\[[^\]]*\])?\s*(\S+)\s*;} [readText netlist.v]] {
    lappend ${dir}s $port $range
}
set tb "`timescale 1ns/1ps\nmodule x_tb;\n"
set connections {}
foreach {port range} $inputs {
    append tb "  reg $range in_$port;\n"
    lappend connections ".$port (in_$port)"
}
set ref $connections
set model $connections
foreach {port range} $outputs {
    append tb "  wire $range rtl_$port, model_$port;\n"
    lappend ref ".$port (rtl_$port)"
    lappend model ".$port (model_$port)"
}
append tb "  ${top}_rtl rtl ([join $ref {, }]);\n  $top model ([join $model {, }]);\n"
append tb "  integer i, checks, mismatches;\n  initial begin\n    checks = 0; mismatches = 0; in_$clock = 0;\n"
append tb "    for (i = 0; i < $cycles; i = i + 1) begin\n"
foreach {port range} $inputs {
    if {$port eq $clock} continue
    if {$port eq $reset} {
        append tb "      in_$port = i < $resetCycles;\n"
    } else {
        append tb "      in_$port = \$random;\n"
    }
}
append tb "      #4 in_$clock = 1;\n      #4;\n      if (i >= [expr {$resetCycles - 1}]) begin\n"
foreach {port range} $outputs {
    append tb "        checks = checks + 1;\n"
    append tb "        if (rtl_$port !== model_$port || ^model_$port === 1'bx) begin\n"
    append tb "          mismatches = mismatches + 1;\n"
    append tb "          if (mismatches < 5) \$display(\"cycle %0d $port: %b / %b\", i, rtl_$port, model_$port);\n"
    append tb "        end\n"
}
append tb "      end\n      #1 in_$clock = 0;\n      #1;\n    end\n"
append tb "    \$display(\"%0d checks, %0d mismatches, %0d cycles\", checks, mismatches, i);\n    \$finish;\n  end\nendmodule\n"
writeText x_tb.v $tb

set sources [list x_tb.v rtl.v model.v glib.v [file join $root tests quilda writers data sketch_models.v]]
if {[file exists lib.v]} {
    lappend sources lib.v
}
run iverilog -g2005 -o sim {*}$sources
set out [run vvp -n sim]
puts $out
if {![regexp {(\d+) checks, (\d+) mismatches, (\d+) cycles} $out -> checks mismatches done] || $done != $cycles} {
    fail "the simulation stopped early"
}
if {$checks == 0 || $mismatches > 0} {
    fail "$mismatches mismatches in $checks checks"
}
puts "x start: $checks checks, 0 mismatches, $done cycles"
cd ..
file delete -force $work
