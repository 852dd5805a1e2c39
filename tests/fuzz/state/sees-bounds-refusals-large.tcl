# Past their bounds the bounded commands are refused (each with an error
# that `catch` takes), at once: the cases of values of a million and more
# characters or words, apart from sees-bounds-refusals.tcl so that each
# input stays well inside the time limit on a busy machine.
set bad 0
foreach script {
  {regexp -all -inline {.} [string repeat x 2000000]}
  {regsub -all {.} [string repeat x 2000000] y}
  {regexp -all {a.*} [string repeat a 20000]}
  {string first [string repeat a 100000]b [string repeat a 200000]}
  {join [string repeat "a " 100] [string repeat x 200000]}
  {set s é[string repeat a 3000000]; string index $s 0; string repeat [string range $s 1 end] 2}
  {regexp [string repeat (a) 33] a}
  {regexp [string repeat (?: 33]a[string repeat ) 33] a}
  {regexp [string repeat {a{0,255}} 17] a}
  {regexp [string repeat {(a{0,150})} 24] a}
  {switch -regexp a {*}[string repeat "[string repeat {a{0,255}} 10] {} " 2]}
  {lsearch -index [string repeat "0 " 65] {a b} a}
  {lindex a [string repeat "0 " 65]}
  {llength [string repeat "x " 1100000]}
  {foreach x [string repeat "x " 1100000] {}}
  {set l [string repeat "x " 1100000]; expr {"y" in $l}}
  {set l [string repeat "x " 1100000]; lappend l y}
  {string is list [string repeat "x " 1100000]}
  {array set q [string repeat "x " 1100000]}
  {proc p [string repeat "a " 1100000] {}}
  {zk_lib_cell LUT4 LE [string repeat x 300000] {} {}}
} {
  if {![catch $script got]} { set bad 1 }
}
if {$bad} {while 1 {incr n}}
