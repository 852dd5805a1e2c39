string length [binary format x2000000000]
