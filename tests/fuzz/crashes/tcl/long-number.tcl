expr {[string repeat 9 400000] + 1}
