# Package pins of the K1C100 chip: the pad name of every IO cell.
# Numbered from the top of the left side, anticlockwise seen from above:
# left side downwards, bottom left to right, right side upwards, top right
# to left.
set ZkExtMap(io_L3) PIN_1
set ZkExtMap(io_L2) PIN_2
set ZkExtMap(io_L1) PIN_3
set ZkExtMap(io_L0) PIN_4
set ZkExtMap(io_B0) PIN_5
set ZkExtMap(io_B1) PIN_6
set ZkExtMap(io_B2) PIN_7
set ZkExtMap(io_B3) PIN_8
set ZkExtMap(io_R0) PIN_9
set ZkExtMap(io_R1) PIN_10
set ZkExtMap(io_R2) PIN_11
set ZkExtMap(io_R3) PIN_12
set ZkExtMap(io_T3) PIN_13
set ZkExtMap(io_T2) PIN_14
set ZkExtMap(io_T1) PIN_15
set ZkExtMap(io_T0) PIN_16
