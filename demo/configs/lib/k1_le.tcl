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
# A soft IP made of the logic elements above: the sum bit of two inputs.
zk_lib_ip ADD2 {
	A=a
	B=b
	S=s
} {
	zk_inst u0 LUT4 { A=a B=b Y=s }
} {
}
