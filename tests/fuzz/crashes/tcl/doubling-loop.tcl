set a x; while 1 {set a $a$a}
