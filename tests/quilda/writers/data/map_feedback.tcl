# The demo settings with the LUT inputs on the cell pins data3..data0, so
# that a joined counter bit can read its own register on data3 inside the
# element (NJ5 and ZK move such feedbacks). The harness sets the mode.
zkm_setJoinMode 31
zkm_setMaxClocksNumber 4
zkm_setMappingMode 0
zkm_setIoCells IO
zkm_setLeCells LE
zkm_setTableFlagTemplate "INIT<#>"
zkm_setLutTemplate -c LE -i I0=data3 I1=data2 I2=data1 I3=data0 -o O=dataout
zkm_setDffTemplate -c LE -i d=D clk=CLK r=R s=S -o q=Q -s clk=clock r=reset s=set
zkm_setSecondaryOutput O=LO
zkm_setFeedbacksEnabled 1
zkm_addIoTemplate -lc ibuf -d in  -r data
zkm_addIoTemplate -lc ibuf -d in  -r clock
zkm_addIoTemplate -lc obuf -d out -r data
zkm_addLib
