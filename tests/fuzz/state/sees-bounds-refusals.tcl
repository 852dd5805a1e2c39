# Past their bounds the bounded commands are refused (each with an error
# that `catch` takes), at once.
set bad 0
foreach script {
  {string repeat x 20000000}
  {expr {[string repeat 9 20000] + 1}}
  {set n [string repeat 9 6000]; append n $n}
  {expr {2 ** 100000}}
  {string match [string repeat *a 9]b [string repeat a 50]}
  {switch -gl [string repeat a 50] [string repeat *a 9]b {}}
  {switch -regexp a {(a)\1} {}}
  {regexp {(a)\1} aa}
  {regexp {(a*)*} a}
  {regexp {a(.*b)?} a}
  {regexp {(?x)a} a}
  {regexp -expanded a a}
  {regsub {(a+)+} a b}
  {lsearch -integer {1 2} 1}
  {lsearch -regexp {a} {(a)\1}}
  {format {%2$*d} 1 400000000 7}
  {format [string repeat {%1$s} 100] [string repeat x 200000]}
  {format %.*f 400000000 1.0}
  {split [string repeat x 100000] [string repeat y 2000]}
  {split [string repeat x 1100000] {}}
  {split [string repeat x\u00e9 1100000] \u00e9}
  {split [string repeat x\0 1100000] \0}
  {string trim [string repeat x 100000] [string repeat y 2000]x}
  {string map [string repeat {ab c } 2000] [string repeat x 100000]}
  {catch {unset q}; set q([string repeat a 50]) 1; array names q -glob [string repeat *a 9]b}
  {catch {unset q}; set q([string repeat a 50]) 1; array get q [string repeat *a 9]b}
  {proc [string repeat a 60] {} {}; info procs [string repeat *a 9]b}
} {
  if {![catch $script got]} { set bad 1 }
}
if {$bad} {while 1 {incr n}}
