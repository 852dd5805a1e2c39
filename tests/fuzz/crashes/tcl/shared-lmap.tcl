set a [string repeat x 16000000]
set l [lmap i [lrepeat 140 x] {set a}]
string length $l
