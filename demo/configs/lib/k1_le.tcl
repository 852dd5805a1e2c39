set ZkPinInfo(LE) {A:I B:I C:I D:I CLK:I Y:O Q:O}
zk_lib_cell LUT4 LE {
	A=a
	B=b
	C=c
	D=d
	Y=y
} {
	INIT=16'h0000
} {
}
zk_lib_cell DFF LE {
	D=d
	CLK=clk
	Q=q
} {
} {
}
