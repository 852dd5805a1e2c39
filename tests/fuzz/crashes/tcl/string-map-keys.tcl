# 20,000 keys over 500 KB: 10^10 steps.
set m [string repeat {ab c } 20000]
catch {string map $m [string repeat x 500000]}
catch {string map -n $m [string repeat x 500000]}
