read_verilog %VERILOG_SOURCE_N%
read_verilog -sv %SVERILOG_SOURCE_N%
hierarchy -check -top %TOP_MODULE%
synth -top %TOP_MODULE% -flatten -run coarse:check
abc -lut %LUT_INPUTS_COUNT%%IF_LUT_MODE%
dfflibmap -liberty %LIBERTY_LE%%IF_LIB_MODE%
abc -liberty %LIBERTY_LE%%IF_LIB_MODE%
opt_clean
write_verilog -noattr -noexpr %OUT_FILE%
