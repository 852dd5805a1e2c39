# A small cell library: logic elements, IO cells, a constant source and an
# IP block, in the format that zkm_addLib reads.
set ZkPinInfo(LE) {a:I b:I c:I d:I q[3:0]:O y:O clk:I}
set ZkPinInfo(IO) {pad:B i:I o:O}
set ZkPortInfo(IO) {PAD:P}

zk_lib_cell LUT2 LE {
	a=A
	b=B
	y=Y
} {
	c_LUT<3:0>=6
	mode=1
	init<7:0>=3
} {
	+f "y = a & !b | !a & b"
}

zk_lib_cell DFF LE {
	d=D
	clk=CLK
	q[3:0]=DO[0:3]
} {
	c_d<2:0>=4
	c_e<2:0>=100
}

zk_lib_cell GND LE {
	y=Y
} {} {
	+f "y = 0"
}

zk_lib_cell BIBUF IO {
	pad=PAD
	i=I
	o=O
} {
	pull=0
}

zk_lib_ip PAIR {
	x=nx
	z=nz
} {
	zk_inst u0 LUT2 {a=nx b=nx y=nm}
	zk_inst u1 DFF {d=nm,clk=nx,q[0]=nz}
} {
	u0 y u1 d
	u0 a u1 clk
}

# Cells of LATE are declared before their pin directions.
zk_lib_cell LATE1 LATE {
	a=A
} {}
set ZkPinInfo(LATE) {a:I}
