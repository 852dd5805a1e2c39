# The demo's cell library on the cell types of the demo chip K1C100: the
# logic element LE and the IO cell IO, whose pin PAD is the chip's port
# (the IO cell's pins as configs/lib/k1_io.tcl names them).
set ZkPinInfo(LE)  {I0:I I1:I I2:I I3:I d:I clk:I r:I s:I O:O q:O}
set ZkPinInfo(IO) {I:I O:O}
set ZkPortInfo(IO) {PAD:B}
zk_lib_cell ibuf IO {
	I=PAD
	O=DIN
} {
} {
	+f "O = I"
}
zk_lib_cell obuf IO {
	I=DOUT
	O=PAD
} {
} {
	+f "O = I"
}
