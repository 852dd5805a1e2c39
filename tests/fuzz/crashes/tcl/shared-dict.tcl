set a [string repeat x 16000000]
for {set i 0} {$i < 140} {incr i} {catch {dict set d $i $a}}
string length $d
