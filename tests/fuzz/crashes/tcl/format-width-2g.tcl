string length [format %2000000000s x]
