# Core script of the chip K1C100 (core K1) for the place-and-route tool:
# the device the flow places the design on.
set chip(name)       K1C100
set chip(core)       K1
set chip(grid)       {10 10}
set chip(logic)      100
set chip(io)         16
set chip(block_ram)  2
set chip(lut_inputs) 4
