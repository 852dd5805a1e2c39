if {[info script] eq "leak.tcl"} {while 1 {incr n}}
