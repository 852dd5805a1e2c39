set a [string repeat x 10000000]
catch {format [string repeat {%1$s} 100] $a}
