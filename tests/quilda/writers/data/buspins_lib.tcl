# A library cell whose pins are buses, one written with angle brackets and
# one with square brackets.
set ZkPinInfo(MC) {A<1:0>:I D[1:0]:I Y:O}
zk_lib_cell MUX2 MC {
	A<1:0>=S<1:0>
	D[1:0]=E[1:0]
	Y=Z
} {
} {
	+f "Y = A<1> & D[1] | !A<1> & A<0> & D[0]"
}
