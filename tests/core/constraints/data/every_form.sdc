# One line per command form that users and tools write: options in any
# order, values before and after the options, every choice and edge.
create_clock -name clk -period 10 [get_ports clk]
create_clock -name vclk -period 8
create_generated_clock -name g1 -source clk -divide_by 2 [get_pins div/q]
create_generated_clock [get_pins pll/o] -multiply_by 3 -divide_by 2 -source [get_pins pll/i] -name g2
create_generated_clock -name g3 -source clk -edges {1 3 5} -add [get_pins e/q]
create_generated_clock -name g4 -source clk -multiply_by 2 -duty_cycle 50.000 -invert -master_clock clk [get_pins m/q]
create_generated_clock -add -name g5 -source clk -divide_by 1 [get_pins one/q]
set_false_path -from [get_clocks clk] -to [get_clocks vclk]
set_false_path -to b -setup -rise_from a
set_false_path -hold -fall -through [get_pins u1/a] -fall_to [get_ports {q[3]}] -reset_path
set_false_path -rise_through t -fall_from f
set_multicycle_path 2 -from a -to b
set_multicycle_path -setup 3 -end -rise_from [get_clocks clk] -to [get_clocks vclk]
set_multicycle_path -hold -start -through t 1 -fall_to z -reset_path
set_multicycle_path -to [get_ports o] 2
set_multicycle_path -fall -from a -fall_through t
set_max_delay -from [get_ports a] -to [get_ports b] 5.0
set_max_delay 54.2534 -reset_path -rise_through p -fall_to q
set_max_delay -ignore_clock_latency 12345.67 -through x
set_min_delay -0.25 -rise_from a -rise_to b
set_min_delay -fall_through t 1e-3
set_input_delay -clock clk 2 [get_ports a]
set_input_delay 1.5 [get_ports b] -clock clk -clock_fall -max -add_delay
set_input_delay -min -rise -clock vclk -0.3 [all_inputs]
set_input_delay -network_latency_included -source_latency_included 0.7 -clock clk -fall c
set_output_delay -clock [get_clocks clk] -max 2.000 [get_ports {q[0]}]
set_output_delay 3 -min -add_delay -clock vclk -clock_fall [get_ports q*]
set_clock_latency -source 1.0 [get_clocks clk]
set_clock_latency 0.5 -clock clk [get_ports p]
set_clock_latency -rise -max -early -source 0.25 -clock vclk p2
set_clock_latency -0.1 -fall -min -late [get_clocks vclk]
set_input_transition -max 0.3 [all_inputs]
set_input_transition 0.15 -rise -min [get_ports a]
set_input_transition [get_ports b] -fall 0.2
set_clock_uncertainty -setup 0.2 [get_clocks clk]
set_clock_uncertainty 0.1 -hold -rise clk
set_clock_uncertainty -from_clock clk -to_clock vclk 0.35
set_clock_uncertainty 0.05 -fall_from clk -rise_to vclk -setup
set_clock_uncertainty -to clk 0.01
set_clock_transition -rise 0.12 [get_clocks clk]
set_clock_transition 0.1 -min -fall clk
set_clock_transition -max 150 vclk
