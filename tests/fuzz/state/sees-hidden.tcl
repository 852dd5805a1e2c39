# What the sandbox does not offer stays hidden, each a plain error; the
# offered commands are those of the harness.
set bad 0
foreach script {
  {namespace current} {package present leak} {chan names} {oo::object} {upvar #0 x y} {info commands}
  {interp create c} {trace info variable x} {rename set s} {file join a b} {open x} {dict create}
  {expr {rand()}} {string reverse a} {array startsearch x} {lsort {b a}} {uplevel #0 {}}
  {leakset x 1} {leakchild eval {}}
} {
  if {![catch $script got] || ![string match {*invalid command name*} $got] && ![string match {unknown or ambiguous subcommand*} $got]} {
    set bad 1
  }
}
if {[catch {set x 1}] || [catch {info exists x}]} { set bad 1 }
if {$bad} {while 1 {incr n}}
