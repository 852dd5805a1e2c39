# The demo settings with the cell of the bus-pin library among the logic cells.
zkm_setWorkingMode
zkm_setJoinMode 31
zkm_setMappingMode 0
zkm_setIoCells IO
zkm_setLeCells LE MC
zkm_setTableFlagTemplate "INIT<#>"
zkm_setLutTemplate -c LE -i I0=I0 I1=I1 I2=I2 I3=I3 -o O=O
zkm_setDffTemplate -c LE -i d=D clk=CLK r=R s=S -o q=Q -s clk=clock r=reset s=set
zkm_addIoTemplate -lc ibuf -d in  -r data
zkm_addIoTemplate -lc obuf -d out -r data
zkm_addLib
