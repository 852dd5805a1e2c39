if {[info vars ::tcl::declared] ne ""} {while 1 {}}
