set a [string repeat x 16000000]
string length [subst [string repeat {$a} 200]]
