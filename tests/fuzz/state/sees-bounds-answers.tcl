# The bounded commands answer as Tcl does below their bounds.
set bad 0
foreach {script want} {
  {regsub -all a aaa b} bbb
  {regsub -all -- {(a)} xax {<\1&>}} x<aa>x
  {regexp -inline {(b+)c} abbbcd} {bbbc bbb}
  {regexp -all -inline {a.} a1a2a3} {a1 a2 a3}
  {regexp -nocase {A} a} 1
  {regexp -all {a} banana} 3
  {format %5s|%-3d| ab 7} {   ab|7  |}
  {format %*s 3 x} {  x}
  {format {%2$s %1$s %2$s} a b} {b a b}
  {format {%2$*s|} x 3 y} {  y|}
  {format %.3s abcdef} abc
  {format %d 12} 12
  {string match *a*b*c* xaybzc} 1
  {string match -nocase A* abc} 1
  {lsearch {ab cd} c*} 1
  {lsearch -all -inline {ab cd ce} c*} {cd ce}
  {lsearch -exact {a* b} a*} 0
  {lsearch -regexp {ab cd} {^c}} 1
  {lsearch -sorted {a b c} b} 1
  {lsearch -index 1 {{a x} {b y}} y} 1
  {switch -glob -- abc {a*c {set x 1} default {set x 2}}} 1
  {switch -gl abc {a*c {set x 1}}} 1
  {switch -regexp abc {^a.c$ {set x 3}}} 3
  {switch abc {abc {set x 4}}} 4
  {string repeat ab 3} ababab
  {join {a b c} -} a-b-c
  {string map {a bb} aa} bbbb
  {string map -nocase {A x} aA} xx
  {split a,b,,c ,} {a b {} c}
  {split abc {}} {a b c}
  {split "a b"} {a b}
  {split a\u00e9b\0c\u00e9 \u00e9\0} {a b c {}}
  {string trim xxaxx x} a
  {string trimleft "  a "} {a }
  {string trimright "  a "} {  a}
  {set l {}; lappend l a b; set l} {a b}
  {set s x; append s y z; set s} xyz
  {concat a {b c}} {a b c}
  {list a {b c}} {a {b c}}
  {catch {unset q}; array set q {a 1}; array get q} {a 1}
  {catch {unset q}; array set q {a1 1 b 2}; array names q a*} a1
  {catch {unset q}; array set q {x 1 y 2}; array names q -exact x} x
  {catch {unset q}; array set q {xa 1 y 2}; array names q -regexp ^x} xa
  {catch {unset q}; array set q {x 1}; array unset q x; array size q} 0
  {proc answerproc {} {}; info procs answerpr*} answerproc
  {string first b abcb} 1
  {string last b abcb} 3
  {set i 1; incr i 2} 3
  {string is integer -12} 1
  {expr {abs(-3) + 0x10}} 19
  {expr {2**64}} 18446744073709551616
  {expr {int(sqrt(16))}} 4
  {info exists tcl_platform} 1
  {llength {a {b c} d}} 3
  {lindex {a {b c}} 1 0} b
  {lindex {a {b {c d}}} {1 1 1}} d
  {lrange {a b c d} 1 2} {b c}
  {set r {}; foreach {x y} {a b c d} {lappend r $y$x}; set r} {ba dc}
  {set l {a b}; expr {"b" in $l && "c" ni $l}} 1
  {string is list {a {b c}}} 1
  {lsearch -index {1 0} {{a {x 1}} {b {y 2}}} y} 1
  {regexp {(a)(b)(c)} abc} 1
  {switch -regexp b {^a {set x 1} ^b {set x 2}}} 2
  {set s \u00e9abc; string index $s 0; string repeat [string range $s 1 end] 2} abcabc
} {
  if {[catch $script got] || $got ne $want} { set bad 1 }
}
if {$bad} {while 1 {incr n}}
