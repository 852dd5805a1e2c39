if {[info procs ::leakproc] ne "" || [info procs ::tcl::leakproc] ne "" || [info procs ::tcl::string::leak] ne ""} {
    while 1 {incr n}
}
