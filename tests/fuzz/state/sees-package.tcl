if {![catch {package present leak}] || [package versions leakneeded] ne "" || "9.9" in [package versions Tcl] || [package unknown] eq "leakunknown"} {while 1 {}}
