# The bounded builtins answer as Tcl does below their bounds, and refuse past them.
set bad 0
foreach {script want} {
  {regsub -all a aaa b} bbb
  {regsub -all -- {(a)} xax {<\1&>}} x<aa>x
  {format %5s|%-3d| ab 7} {   ab|7  |}
  {format %*s 3 x} {  x}
  {string match *a*b*c* xaybzc} 1
  {lsearch {ab cd} c*} 1
  {switch -glob -- abc {a*c {set x 1} default {set x 2}}} 1
  {string repeat ab 3} ababab
  {lrepeat 2 a b} {a b a b}
  {join {a b c} -} a-b-c
  {binary format a3 xyz} xyz
  {string map {a bb} aa} bbbb
  {set l {}; lappend l a b; set l} {a b}
  {set s x; append s y z; set s} xyz
  {linsert {a c} 1 b} {a b c}
  {lreplace {a b c} 1 1 x} {a x c}
  {concat a {b c}} {a b c}
  {list a {b c}} {a {b c}}
  {proc p {} {upvar #0 gv l; set l 5}; p; set ::gv} 5
  {set d {}; dict set d a b; dict lappend d a c; set d} {a {b c}}
  {dict create a 1 b 2} {a 1 b 2}
  {lmap x {1 2} {expr {$x * 2}}} {2 4}
  {array set q {a 1}; array get q} {a 1}
  {set v 3; subst {x$v[set v]}} x33
  {string first b abcb} 1
  {string last b abcb} 3
  {set i 1; incr i 2} 3
  {string is integer -12} 1
  {expr {abs(-3) + 0x10}} 19
  {::tcl::mathop::+ 1 2} 3
  {format %d 12} 12
  {catch {string repeat x 20000000}} 1
  {catch {expr {[string repeat 9 20000] + 1}}} 1
  {set n [string repeat 9 6000]; catch {append n $n}} 1
  {catch {expr {2 ** 100000}}} 1
  {catch {string match [string repeat *a 9]b [string repeat a 50]}} 1
  {catch {namespace eval ::tcl {upvar #0 a b}}} 1
} {
  if {[catch {uplevel #0 $script} got] || $got ne $want} { set bad 1 }
}
if {$bad} {while 1 {}}
