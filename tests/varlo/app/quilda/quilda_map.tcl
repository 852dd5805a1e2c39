# Maps a gate-level netlist with the settings of a map script and writes
# the Tcl netlist and library: quilda quilda_map.tcl MODE SETTINGS NETLIST OUT
# (SKETCH is the default working mode; the settings' own zkm_read, writers
# and working mode are left out; the current folder holds their library).
lassign $argv mode settings netlist out
if {$mode eq "SKETCH"} {
    zkm_setWorkingMode
} else {
    zkm_setWorkingMode $mode
}
set here [pwd]
set script [open $settings]
foreach line [split [read $script] \n] {
    if {[regexp {^\s*(zkm_setWorkingMode|zkm_read|zkm_gen|zkm_destroy|set here)} $line]} continue
    eval $line
}
close $script
zkm_read $netlist
zkm_genZkFiles -n $out.quilda.tcl -l $out.quilda.lib.tcl
zkm_destroy
puts "mapped: $out"
