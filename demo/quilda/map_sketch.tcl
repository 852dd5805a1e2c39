# Maps the counter of cnt.v (cnt.gate.v, written by yosys) in SKETCH mode
# onto the small cell library of sketch_lib.tcl, whose cells are the logic
# elements (LE) and IO cells (IO) of the demo chip K1C100. The files are
# written next to the netlist: cnt.quilda.lib.tcl and cnt.quilda.tcl, the
# Verilog model cnt.quilda.v with its generated library cnt.quilda.glib.v
# and testbench cnt.quilda.tb.v, and the graph cnt.quilda.gv.
set here [file dirname [info script]]
zkm_setWorkingMode                       ;# SKETCH: at most 4 LUT inputs
zkm_setJoinMode 31                       ;# data/clock/set/reset/multiple joins, no free join
zkm_setMaxClocksNumber 4
zkm_setMappingMode 0                     ;# no library-equivalence search
zkm_setIoCells IO
zkm_setLeCells LE
zkm_setTableFlagTemplate "INIT<#>"       ;# before zkm_addLib: names the truth-table flags
zkm_setLutTemplate -c LE -i I0=I0 I1=I1 I2=I2 I3=I3 -o O=O
zkm_setDffTemplate -c LE -i d=D clk=CLK r=R s=S -o q=Q -s clk=clock r=reset s=set
zkm_setSecondaryOutput O=LO
zkm_addIoTemplate -lc ibuf -d in  -r data
zkm_addIoTemplate -lc ibuf -d in  -r clock
zkm_addIoTemplate -lc obuf -d out -r data
zkm_addLib [file join $here sketch_lib.tcl]
zkm_read   [file join $here cnt.gate.v]
zkm_genZkFiles
zkm_genVerilog --mode 15                 ;# netlist, libraries and testbench
zkm_genDot
zkm_destroy
