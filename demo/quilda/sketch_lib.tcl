set ZkPinInfo(LE)  {I0:I I1:I I2:I I3:I d:I clk:I r:I s:I O:O q:O}
set ZkPinInfo(IOB) {I:I O:O}
set ZkPortInfo(IOB) {PAD:pad}
zk_lib_cell ibuf IOB {
	I=PAD
	O=DIN
} {
} {
	+f "O = I"
}
zk_lib_cell obuf IOB {
	I=DOUT
	O=PAD
} {
} {
	+f "O = I"
}
