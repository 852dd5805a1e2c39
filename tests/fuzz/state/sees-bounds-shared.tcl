# A list that shares a value many times is weighed by its string form.
set a [string repeat x 9000000]
set q(1) $a
set q(2) $a
if {![catch {array get q}]} {while 1 {incr n}}
