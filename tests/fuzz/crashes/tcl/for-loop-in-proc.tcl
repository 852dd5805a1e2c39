proc p {} {for {} 1 {} {}}; p
