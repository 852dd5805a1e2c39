expr {[string repeat 9 2000000] + 1}
