# Lab 4: two clock domains, a CDC FIFO and a slow SPI block.
proc fifo_cells {side} { return [get_cells fifo/${side}ptr_gray_reg*] }

if {[info exists ::env(FAST_SIM)]} {
    create_clock -name clk_a -period 5 [get_ports clk_a]
} else {
    create_clock -name clk_a -period 7.5 [get_ports clk_a]
}
create_clock -period 12.5 -waveform {0 6.25} [get_ports clk_b]
create_generated_clock -name spi_clk -source [get_ports clk_b] -divide_by 8 \
    [get_pins spi/clk_div/q]
set_clock_groups -asynchronous -group [get_clocks clk_a] -group [get_clocks {clk_b spi_clk}]

	set_max_delay 7.5 -from [fifo_cells w] -to [get_cells fifo/wptr_sync1_reg*]
	set_max_delay 7.5 -from [fifo_cells r] -to [get_cells fifo/rptr_sync1_reg*]
set_multicycle_path 2 -setup -end -from [get_clocks clk_b] -to [get_clocks spi_clk]
set_multicycle_path 1 -hold -end -from [get_clocks clk_b] -to [get_clocks spi_clk]
set_input_delay 2.0 -clock clk_b [get_ports {adc_d[*] adc_valid}]
set_output_delay 1.5 -clock clk_b -clock_fall [get_ports adc_cs_n] ;# falling-edge launch
set_false_path -from [get_ports rst_btn]
