# A buffer element for the zkm_addBuffer fixtures.
zk_lib_cell BUFX LE {
	I0=I0
	O=O
} {
} {
	+f "O = I0"
}
