###########################################################
# K1 macro cells: block RAM.
# Cell-library format as the netlist mapper writes it:
# angle-bracket buses, comma items, ranges in ZkPinInfo.
###########################################################
set ZkPinInfo(RAM) {CLK:I WE:I ADDR<8:0>:I DI<7:0>:I DO<7:0>:O}
set ZkPortInfo(RAM) {DO<7:0>:O}
#RAM256X8
zk_lib_cell RAM256X8 RAM {
	CLK=CLK
	WE=WE
	ADDR<7:0>=ADDR<7:0>
	DI<7:0>=DI<7:0>
	DO<7:0>=DO<7:0>
} {
	wmode=1
} {
}
#RAM512X4
zk_lib_cell RAM512X4 RAM {
	CLK,WE=CLK,WE
	ADDR<8:0>=ADDR<8:0>
	DI<3:0>=DI<3:0>
	DO<3:0>=DO<3:0>
} {
	wmode=0
} {
}
