# Timing constraints of the demo design (top.v): a 100 MHz clock on clk.
set_units -time ns

create_clock -name clk -period 10 [get_ports clk]
set_clock_uncertainty 0.2 -setup  [get_clocks clk]

set_input_delay 2 -clock clk -max [get_ports {rst en}]
set_output_delay 3 -clock clk -max [get_ports {count[*] odd}]

# The reset is synchronised inside the counter.
set_false_path -from [get_ports rst]
