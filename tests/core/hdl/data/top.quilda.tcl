###########################################################################
###    Type          Tcl netlist
###    LEs           3
###        Tcl netlist.
###########################################################################



set zk_input { a b rst data[0] data[1] }


set zk_output { q y[0] }


set zk_inout { pad }


set zk_clock { clk }


set zk_clock_out { clk_div }

zk_inst {ZK_BUF_a} ibuf {I=a O=ZK_I_a} {inp_io=1}
zk_inst {ZK_BUF_b} ibuf {I=b O=ZK_I_b} {inp_io=1}
zk_inst {ZK_BUF_data[0]} ibuf {I=data[0] O=ZK_I_data[0]} {inp_io=1}
zk_inst {ZK_BUF_q} obuf {I=ZK_O_q O=q} {out_io=1}
zk_inst {ZK_BUF_clk} ibuf {I=clk O=ZK_C_clk} {clk_inp_io=1}
zk_inst {_07_} cell_in4I3I2I1I0_0F00 { I1=ZK_I_b I0=ZK_I_a O=ZK_O_q }
zk_inst {r_reg[0]} _DFF_PP0_ { r=ZK_I_rst clk=ZK_C_clk d=ZK_I_data[0] q=y[0] }
