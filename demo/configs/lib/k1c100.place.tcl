# Placement sites of the K1C100 chip.
