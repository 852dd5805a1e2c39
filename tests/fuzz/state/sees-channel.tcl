if {[llength [chan names rc*]]} {while 1 {}}
