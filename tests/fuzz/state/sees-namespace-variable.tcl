if {[info exists ::tcl::leak] || [info exists ::oo::leak] || [info exists ::tcl::clock::leak] || [info exists ::leakglobal]} {while 1 {}}
