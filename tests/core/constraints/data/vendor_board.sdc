#**************************************************************
# This .sdc file is created by the board vendor
# for the DE-style board used in the lab.
#**************************************************************

set_time_format -unit ns -decimal_places 3

#**************************************************************
# Create Clock
#**************************************************************
create_clock -name {CLOCK_50} -period 20.000ns -waveform { 0.000 10.000 } [get_ports {CLOCK_50}]
create_clock -name {CLOCK2_50} -period 20.000ns [get_ports {CLOCK2_50}]
create_clock -name {altera_reserved_tck} -period 100.000 -waveform { 0.000 50.000 } [get_ports {altera_reserved_tck}]
# virtual clock for the board-side interfaces
create_clock -name {virt_clk} -period 20.000

#**************************************************************
# Create Generated Clock
#**************************************************************
derive_pll_clocks
create_generated_clock -name {sdram_clk} -source [get_pins {pll|clk[1]}] -multiply_by 2 -duty_cycle 50.000 [get_ports {DRAM_CLK}]

#**************************************************************
# Set Clock Uncertainty
#**************************************************************
derive_clock_uncertainty

#**************************************************************
# Set Input Delay
#**************************************************************
set_input_delay -add_delay -max -clock [get_clocks {virt_clk}]  3.000 [get_ports {KEY[*]}]
set_input_delay -add_delay -min -clock [get_clocks {virt_clk}]  1.000 [get_ports {KEY[*]}]
set_input_delay -clock {CLOCK_50} -max 3 [remove_from_collection [all_inputs] [get_ports {CLOCK_50 CLOCK2_50}]]

#**************************************************************
# Set Output Delay
#**************************************************************
set_output_delay -add_delay -max -clock [get_clocks {virt_clk}]  2.000 [get_ports {LEDR[*]}]
set_output_delay -add_delay -min -clock [get_clocks {virt_clk}]  -0.500 [get_ports {LEDR[*]}]

#**************************************************************
# Set Clock Groups
#**************************************************************
set_clock_groups -asynchronous -group [get_clocks {altera_reserved_tck}]

#**************************************************************
# Set False Path
#**************************************************************
set_false_path -from [get_ports {SW[*]}] -to *
set_false_path -to [get_ports {HEX0[*] HEX1[*]}]
set_false_path -from [get_keepers {*rdptr_g*}] -to [get_keepers {*ws_dgrp|dffpipe_re9:dffpipe15|dffe16a*}]

#**************************************************************
# Set Multicycle Path / Max Delay / Min Delay
#**************************************************************
set_multicycle_path -setup -end -from [get_registers {*slow_reg*}] 2
set_max_delay -from [get_registers {*sync_a*}] -to [get_registers {*sync_b*}] 4.000
set_min_delay -from [get_registers {*sync_a*}] -to [get_registers {*sync_b*}] -1.000

#**************************************************************
# Set Input Transition / Clock Latency
#**************************************************************
set_input_transition 0.200 [get_ports {KEY[*]}]
set_clock_latency -source -late 0.800 [get_clocks {CLOCK_50}]
