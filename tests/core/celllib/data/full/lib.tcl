#########################################################
# Cell library in the full format: angle-bracket buses,
# comma items, ranges in ZkPinInfo, braced items.
#########################################################
set ZkPinInfo(RAM) {ADDR<8:0>:I DI<7:0>:I DO<7:0>:O WE,CLK:I}
set ZkPortInfo(RAM) {DO<7:0>:X}
#RAM256
zk_lib_cell RAM256 RAM {
	ADDR<7:0>=A<7:0>
	DI<7:0>=D<7:0>
	DO<7:0>=Q<7:0>
	WE,CLK=W,C
} {
	init<15:0>=8A3F
	mode_sel=1
} {
	+f "DO = DI"
}
#RAM512
zk_lib_cell RAM512 RAM {
	ADDR[8:0]=A[8:0]
	DO<7:0>=Q<7:0>
	{CLK=C}
	WE=W
} {
} {
}
set ZkPinInfo(MAC) {a[7:0]:I b[7:0]:I p[15:0]:O ce:I}
zk_lib_cell MUL8 MAC {
	a<7:0>=A<7:0>
	b[7:0]=B[7:0]
	p<15:0>=P<15:0>
	ce=VDD
} {
}
zk_lib_ip ACC {
	x<7:0>=n_a<7:0>
	y<7:0>=n_b<7:0>
	s<15:0>=n_p<15:0>
	en=n_ce
} {
	zk_inst m0 MUL8 { a<7:0>=n_a<7:0> b[7:0]=n_b[7:0] p<15:0>=n_p<15:0> ce=n_ce }
} {
	a b c d
}
