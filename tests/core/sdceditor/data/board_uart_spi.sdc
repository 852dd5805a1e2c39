# Timing constraints of the uart_bridge board design
# 50 MHz board oscillator, 100 MHz from the PLL, SPI flash off chip.

set CLK_PERIOD 20.000
set IO_DELAY   2.5

# The oscillator: no -name, the clock takes the port's name.
create_clock -period $CLK_PERIOD [get_ports clk_50]
create_clock -period 10.000 -name clk_100 [get_ports {clk_100}]

# Virtual clock of the SPI flash
create_clock -name spi_vclk -period 40.0

create_generated_clock -name clk_25 -source [get_ports clk_50] -divide_by 2 [get_pins {pll_div|q}]
create_generated_clock -name spi_sck -source [get_ports {clk_100}] -divide_by 4 [get_ports spi_sck]

set_clock_uncertainty -setup 0.200 [get_clocks clk_100]
set_clock_uncertainty -hold 0.050 [get_clocks clk_100]

# The UART pins are asynchronous to everything.
set_false_path -from [get_ports uart_rx]
set_false_path -to [get_ports uart_tx]

set_input_delay -clock [get_clocks spi_vclk] -max $IO_DELAY [get_ports spi_miso]
set_input_delay -clock [get_clocks spi_vclk] -min 0.500 [get_ports spi_miso]
set_output_delay -clock [get_clocks spi_vclk] -max 3.000 [get_ports {spi_mosi spi_cs_n}]
set_output_delay -clock [get_clocks spi_vclk] -min -1.000 [get_ports {spi_mosi spi_cs_n}]

set_multicycle_path -setup 2 -from [get_clocks clk_100] -to [get_clocks clk_25]
set_multicycle_path -hold 1 -from [get_clocks clk_100] -to [get_clocks clk_25]

set_max_delay 15.000 -from [get_ports {dip_sw[*]}] -to [get_registers {cfg_reg[*]}]
