set a [string repeat x 1000000]; while 1 {append a $a}
