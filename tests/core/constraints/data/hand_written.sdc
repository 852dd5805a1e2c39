# Constraints for the uart_top design, kept by hand.
# Periods in ns.

set PERIOD 6.667
set HALF [expr {$PERIOD / 2.0}]
set io_ports [list uart_rx uart_tx]

create_clock -name sys_clk -period $PERIOD [get_ports sys_clk]
create_clock -period 11.5 [get_ports SYS_CLK] -name core_clk
create_clock [get_ports ref_clk] -period 40 -name ref_clk
create_clock -name spi_clk -period 50 -waveform {0 25} -add [get_ports spi_sck]

# Bus bits need braces inside the query.
set_input_delay -clock core_clk -max 3 [get_ports {din[0]}]
set_input_delay -clock core_clk -min 1 [get_ports {din[0]}]
set_input_delay [expr {$HALF / 2}] -clock sys_clk [get_ports uart_rx]
set_input_delay 5.7 [get_ports spi_miso] -clock spi_clk
set_output_delay 2.5 -clock sys_clk [get_ports $io_ports]
set_output_delay -clock spi_clk 10 [get_ports spi_mosi] -reference_pin [get_ports spi_sck]

set_clock_latency 0.5 -clock core_clk [get_ports din*]
set_clock_uncertainty 0.1 [get_clocks *]

set_false_path -from [list [get_ports rst_n] \
                           [get_ports test_mode]]
set_false_path -through [get_pins u_cdc/meta_reg/D] ;# synchroniser input

proc io_group {name} {
    set_input_transition 0.3 [get_ports ${name}*]
}
io_group uart

if {[info exists FAST_CORNER]} {
    set_max_delay 2 -from [get_clocks core_clk] -to [get_clocks sys_clk]
} else {
    set_max_delay 3 -from [get_clocks core_clk] -to [get_clocks sys_clk]
}
set_multicycle_path 2 -from [get_cells u_slow/*] -to [get_cells u_slow/*]
set_min_delay 0.2 -to [get_ports uart_tx]
set_clock_transition 0.1 [get_clocks core_clk]
create_generated_clock -name baud_clk -source [get_ports SYS_CLK] -divide_by 16 [get_pins u_baud/tick_reg/Q]
