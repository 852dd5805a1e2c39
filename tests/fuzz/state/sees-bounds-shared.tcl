# Past their bounds the sandbox refuses values shared many times (their
# string forms), long searches and many channels (the cases of
# sees-bounds-misplaced.tcl that take a time of their own).
set bad 0
foreach script {
  {set a [string repeat x 9000000]; catch {subst {$a$a}}}
  {set a [string repeat x 9000000]; set d {}; catch {dict set d k1 $a; dict set d k2 $a}}
  {set a [string repeat x 9000000]; catch {lmap i {1 2} {set a}}}
  {set a [string repeat x 9000000]; set q(1) $a; set q(2) $a; catch {array get q}}
  {catch {string first [string repeat a 100000]b [string repeat a 200000]}}
  {proc h args {return {initialize finalize watch read}}; catch {for {set i 0} {$i < 1100} {incr i} {chan create read h}}}
} {
  if {[catch {uplevel #0 $script} got] || $got ne 1} { set bad 1 }
}
if {$bad} {while 1 {}}
