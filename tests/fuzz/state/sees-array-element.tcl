if {[info exists ::tcl_platform(leak)] || [info exists ::leakarray]} {while 1 {incr n}}
