string length [string repeat x 2000000000]
