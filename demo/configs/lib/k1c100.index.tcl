# Cell index of the K1C100 chip.
