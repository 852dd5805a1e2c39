# IO cells of the K1 core. The cell's pin PAD is the chip's port (its
# package pin); DIN carries the pad's value into the chip, DOUT the chip's
# value out to the pad, OE switches the pad's driver on. The buffer's pin on
# PAD gives its direction: an input buffer reads the pad on its input I, an
# output buffer drives it from its output O, a bidirectional one uses IO.
set ZkPinInfo(IO) {I:I O:O T:I IO:B}
set ZkPortInfo(IO) {PAD:B}
zk_lib_cell IBUF IO {
	I=PAD
	O=DIN
} {
} {
}
zk_lib_cell OBUF IO {
	I=DOUT
	O=PAD
} {
} {
}
zk_lib_cell IOBUF IO {
	I=DOUT
	T=OE
	O=DIN
	IO=PAD
} {
} {
}
