set l x; for {set i 0} {$i < 40} {incr i} {set l [list $l $l]}; string length $l
