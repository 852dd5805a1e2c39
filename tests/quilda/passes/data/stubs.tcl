# Stand-ins of the commands that the generated Tcl files call: each checks
# its word count and counts its calls. `exit` and a changed tcl_version
# would show that a name ran as code.
set calls [dict create]
proc count {name argc allowed} {
    if {$argc ni $allowed} {
        error "$name: $argc words"
    }
    dict incr ::calls $name
}
proc zk_inst {args} { count zk_inst [llength $args] {3 4} }
proc zk_ip {args} { count zk_ip [llength $args] {3 4} }
proc zk_io {args} { count zk_io [llength $args] {4} }
proc zk_lib_cell {args} { count zk_lib_cell [llength $args] {4 5} }
proc zk_lib_ip {args} { count zk_lib_ip [llength $args] {4} }
rename exit realExit
proc exit {args} { puts "exit called"; realExit 3 }
set version $tcl_version
foreach file $argv {
    source $file
}
if {$tcl_version ne $version} {
    puts "tcl_version changed"
}
foreach name [lsort [dict keys $calls]] {
    puts "$name [dict get $calls $name]"
}
foreach variable {zk_input zk_output zk_inout zk_clock zk_clock_out} {
    if {[info exists $variable]} {
        puts "$variable [set $variable]"
    }
}
realExit 0
