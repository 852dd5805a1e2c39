# A compiled condition: no command's check sees the power.
if {3**268435455 > 0} {set x 1}
