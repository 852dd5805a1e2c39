## Clock signal (written by hand after the boards master file)
create_clock -period 8.000 -name sys_clk_pin -waveform {0.000 4.000} -add [get_ports sys_clk]
create_clock -period 6.400 [get_ports gt_refclk_p]
create_generated_clock -name clk_out1 -source [get_ports sys_clk] -multiply_by 5 -divide_by 4 [get_pins mmcm/CLKOUT0]
create_generated_clock -name clk_div -source [get_pins mmcm/CLKOUT0] -edges {1 3 5} [get_pins clk_div_reg/Q]

set_clock_latency -source 0.300 [get_clocks sys_clk_pin]
set_clock_latency 0.150 -clock sys_clk_pin [get_ports sys_clk]
set_clock_transition 0.100 [get_clocks sys_clk_pin]
set_input_transition -max 0.250 [get_ports {btn[*]}]
set_clock_uncertainty 0.080 -from [get_clocks sys_clk_pin] -to [get_clocks clk_out1]

## Buttons and switches
set_input_delay -clock sys_clk_pin -max 1.200 [get_ports {sw[*]}]
set_input_delay -clock sys_clk_pin -min 0.300 -add_delay [get_ports {sw[*]}]
set_output_delay -clock sys_clk_pin 1.000 [get_ports {led[*]}]
set_min_delay 0.500 -from [get_cells sync_reg*] -to [get_cells out_reg*]
set_false_path -from [get_cells rst_sync_reg*] -through [get_nets rst_n]
