if {[info exists ::tcl::leak] || [info exists ::oo::leak] || [info exists ::tcl::string::leak] || [info exists ::leakglobal]} {
    while 1 {incr n}
}
