# Cell index of the K1C100 chip: grid parameters and the box of every cell
# type (offsets x1 y1 x2 y2 from the cell's anchor, orientation 0).
zk_set_param maxI 10
zk_set_param maxJ 10
zk_set_param maxL 4
zk_set_param maxR 4
zk_set_param maxT 4
zk_set_param maxB 4
zk_set_param maxLAB_I 2
zk_set_param maxLAB_J 2
zk_set_param labMaxI 5
zk_set_param labMaxJ 5
zk_set_param max_le_size 1
zk_box LE 0 0 8 8
zk_box IO 0 0 6 6
zk_box RAM 0 0 16 40
