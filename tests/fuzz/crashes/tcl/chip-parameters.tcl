# An input that changes the chip model; the next input meets the demo chip anew.
zk_set_param max_le_size 0
zk_box LE 0 0 1 1
zk_place le_extra 0 0 0 0 0 LE
