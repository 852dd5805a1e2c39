set a [string repeat x 16000000]
for {set i 0} {$i < 140} {incr i} {set r($i) $a; set ::tcl_platform($i) $a}
string length [array get r]
