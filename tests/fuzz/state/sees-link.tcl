set ::tcl::leaklink 1; if {[info exists ::leaktarget]} {while 1 {}}
