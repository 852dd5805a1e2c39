set ZkPinInfo(IO) {I:I O:O PAD:B}
# The IO cell's pin "pad" is the chip's port (its package pin).
set ZkPortInfo(IO) {pad:B}
zk_lib_cell IBUF IO {
	PAD=pad
	O=o
} {
} {
}
zk_lib_cell OBUF IO {
	I=i
	PAD=pad
} {
} {
}
zk_lib_ip ADD2 {
	A=a
	B=b
	S=s
} {
	zk_inst u0 LUT4 { A=a B=b Y=s }
} {
}
