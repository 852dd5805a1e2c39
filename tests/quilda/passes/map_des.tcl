# Maps the DES LUT4 netlist in SKETCH mode with the demo library and checks
# that the whole design reaches the Tcl netlist: every LUT and flip-flop as a
# zk_inst line and an IO cell for every port bit. The demo settings ask for
# join mode 31, which is not built yet (the read warns): no element is joined.
set root $env(TERRANT_SOURCE_DIR)
set work [file join [pwd] map_des_work]
file delete -force $work
file mkdir $work
set in [open [file join $root tests/quilda/reader/data/des_lut4.v.gz] rb]
set text [zlib gunzip [read $in]]
close $in
set out [open [file join $work des_lut4.v] wb]
puts -nonewline $out $text
close $out
set luts [regexp -all {\\\$lut } $text]

set here [file join $root demo/quilda]
set script [open [file join $here map_sketch.tcl]]
foreach line [split [read $script] \n] {
    if {[string match zkm_read* $line]} break
    if {[string match "set here*" $line]} continue
    eval $line
}
close $script
zkm_read [file join $work des_lut4.v]
zkm_genZkFiles
zkm_destroy

set f [open [file join $work des.quilda.tcl]]
set netlist [read $f]
close $f
set insts [regexp -all -line {^zk_inst } $netlist]
# 129 input bits (one of them the clock) and 64 output bits get IO cells.
set expected [expr {$luts + 512 + 129 + 64}]
if {$insts != $expected} {
    puts "FAIL: $insts zk_inst lines, expected $expected ($luts LUTs)"
    exit 1
}
puts "ok: $insts zk_inst lines ($luts LUTs)"
file delete -force $work
