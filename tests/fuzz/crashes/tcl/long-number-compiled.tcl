# A number of 500,000 digits made by concatenation, read as an index and
# in a compiled condition (29 s in tclsh).
set a [string repeat 9 5000]
set n $a$a$a$a$a$a$a$a$a$a
set n $n$n$n$n$n$n$n$n$n$n
catch {lindex {a b} $n}
if {$n > 0} {set x 1}
