if {[info exists ::tcl_platform(leak)]} {while 1 {}}
