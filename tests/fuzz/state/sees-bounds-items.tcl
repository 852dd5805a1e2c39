# lsearch -all over 2^20 + 1 items (a list sharing one value) is refused.
set l x
for {set i 0} {$i < 20} {incr i} {lappend l {*}$l}
lappend l x
if {![catch {lsearch -all $l x}] || ![catch {lsearch -all -inline $l x}]} {while 1 {incr n}}
