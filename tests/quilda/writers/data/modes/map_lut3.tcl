# Settings of the equivalence fixtures of the 3-input working modes (NF, NB,
# NB2): the demo target with 3-input LUTs, without the working mode, which
# the fixture sets first.
zkm_setJoinMode 31
zkm_setMaxClocksNumber 4
zkm_setMappingMode 0
zkm_setIoCells IO
zkm_setLeCells LE
zkm_setTableFlagTemplate "INIT<#>"
zkm_setLutTemplate -c LE -i I0=I0 I1=I1 I2=I2 -o O=O
zkm_setDffTemplate -c LE -i d=D clk=CLK r=R s=S -o q=Q -s clk=clock r=reset s=set
zkm_setSecondaryOutput O=LO
zkm_addIoTemplate -lc ibuf -d in  -r data
zkm_addIoTemplate -lc ibuf -d in  -r clock
zkm_addIoTemplate -lc obuf -d out -r data
zkm_addLib sketch_lib.tcl
