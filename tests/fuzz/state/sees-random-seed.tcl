set r [expr {rand()}]; expr {srand(1)}; if {$r != [expr {rand()}]} {while 1 {}}
