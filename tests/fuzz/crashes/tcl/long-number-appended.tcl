set x [string repeat 9 9000]; append x [string repeat 9 9000]; expr {$x + 1}
