###############################################################################
# Created by write_sdc
# Tue Jun  4 10:12:41 2024
###############################################################################
current_design top
set sdc_version 2.1
set_units -time ns -resistance kOhm -capacitance pF -voltage V -current mA
###############################################################################
# Clock definitions
###############################################################################
create_clock -name clk_core -period 6.667 -waveform {0 3.333} [get_ports {clk_core}]
create_clock -name clk_io -period 10.000 -waveform {0.000 5.000} [get_ports {clk_io}]
create_generated_clock -name clk_div2 -source [get_ports {clk_core}] -divide_by 2 \
    -master_clock [get_clocks {clk_core}] [get_pins {u_div/q_reg/Q}]
create_generated_clock -name clk_div2_b -source [get_ports {clk_core}] -divide_by 2 \
    -invert -add -master_clock [get_clocks {clk_core}] [get_pins {u_div/q_reg/Q}]
create_generated_clock -name clk_x2 -source [get_ports {clk_io}] -edges {1 2 3} \
    [get_pins {u_pll/clkout}]
set_clock_groups -asynchronous \
    -group [get_clocks {clk_core clk_div2 clk_div2_b}] \
    -group [get_clocks {clk_io clk_x2}]
set_clock_latency -source 1.500 [get_clocks {clk_core}]
set_clock_latency -source -early -min 1.200 [get_clocks {clk_io}]
set_clock_uncertainty -setup 0.200 [get_clocks {clk_core}]
set_clock_uncertainty -hold 0.050 [get_clocks {clk_core}]
set_clock_uncertainty 0.300 -from [get_clocks {clk_core}] -to [get_clocks {clk_io}]
set_clock_transition -rise -max 0.150 [get_clocks {clk_core}]
set_clock_transition 0.120 [get_clocks {clk_io}]
###############################################################################
# Timing constraints
###############################################################################
set_input_delay -clock [get_clocks {clk_core}] -max 2.000 [get_ports {din[0]}]
set_input_delay -clock [get_clocks {clk_core}] -max 2.000 [get_ports {din[1]}]
set_input_delay -clock [get_clocks {clk_core}] -min -0.500 -add_delay \
    [get_ports {din[2] din[3]}]
set_input_delay 1.000 -clock [get_clocks {clk_io}] -clock_fall [get_ports {a[3]}]
set_output_delay -clock [get_clocks {clk_io}] -max 3.000 [get_ports {dout[*]}]
set_output_delay -clock [get_clocks {clk_io}] -min -1.000 [get_ports {dout[*]}]
set_input_transition -max 0.400 [all_inputs]
set_input_transition -min 0.100 [remove_from_collection [all_inputs] [get_ports {clk_core clk_io}]]
set_load -pin_load 0.050 [all_outputs]
set_driving_cell -lib_cell BUFX2 [all_inputs]
set_false_path -from [get_ports {rst_n}]
set_false_path -hold -from [get_clocks {clk_io}] -through [get_pins {u_sync/d}] -to [get_clocks {clk_core}]
set_multicycle_path -setup 2 -from [get_pins {u_mul/a_reg*/CK}] -to [get_pins {u_mul/p_reg*/D}]
set_multicycle_path -hold 1 -end -from [get_pins {u_mul/a_reg*/CK}] -to [get_pins {u_mul/p_reg*/D}]
set_max_delay 5.000 -from [get_ports {cfg[*]}] -to [get_registers {u_cfg/*}]
set_min_delay 0.500 -from [get_ports {cfg[*]}] -to [get_registers {u_cfg/*}]
set_max_delay 8.000 -through [get_pins {u_bridge/*}]
set_max_fanout 20 [current_design]
