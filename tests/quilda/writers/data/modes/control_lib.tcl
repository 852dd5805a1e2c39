# A tri-state output cell and a control buffer for the IO-control fixture.
set ZkPinInfo(IOT) {I:I OE:I O:O}
set ZkPortInfo(IOT) {PAD:pad}
set ZkPinInfo(CTRL) {I:I O:O}
zk_lib_cell obuft IOT {
	I=DOUT
	OE=OEN
	O=PAD
} {
} {
	+f "O = I"
}
zk_lib_cell ctrlbuf CTRL {
	I=I
	O=O
} {
} {
	+f "O = I"
}
