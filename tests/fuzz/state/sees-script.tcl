if {[info script] eq "leak.tcl"} {while 1 {}}
