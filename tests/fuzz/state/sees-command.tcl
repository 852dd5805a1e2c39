if {[info commands ::leakproc] ne "" || [info commands ::tcl::leakproc] ne "" || [namespace exists ::leakns] || [info commands ::LeakClass] ne ""} {while 1 {}}
