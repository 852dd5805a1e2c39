###########################################################################
###    Type          Tcl netlist
###    LEs           3
###        Tcl netlist.
###########################################################################


#INPUT LIST
set zk_input { a b rst data[0] data[1] }

#OUTPUT LIST
set zk_output { q y[0] }

#INOUTS LIST
set zk_inout { pad }

#CLOCK LIST
set zk_clock { clk }

#CLOCK OUT LIST
set zk_clock_out { clk_div }

#INPUT IOs
zk_io a_io {inp_io=1} a
zk_io clk_io {clk_inp_io=1} clk
zk_inst le_0 LE {lut=8'h96} {a b} {q}
