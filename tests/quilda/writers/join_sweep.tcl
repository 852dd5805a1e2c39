# Runs the equivalence harness once per join mode on one design in one
# working mode, and checks that the sweep really joined something.
#   tclsh join_sweep.tcl QUILDA NAME WORKING_MODE "JOIN_MODES" harness-arguments...
# Ends with "sweep: N runs equivalent, M with joins".
lassign $argv quilda name workingMode joinModes
set harness [file join [file dirname [info script]] equivalence.tcl]
set extra [lrange $argv 4 end]
set runs 0
set withJoins 0
foreach joinMode $joinModes {
    set run ${name}_${workingMode}_$joinMode
    if {[catch {exec $quilda $harness $run {*}$extra --working-mode $workingMode --join-mode $joinMode --census 2>@1} out]} {
        puts $out
        puts "FAIL: join mode $joinMode"
        exit 1
    }
    if {![regexp {census: LUT\+REG (\d+), _FB (\d+), feedbacks (\d+)} $out -> joined moved feedbacks]
        || ![regexp {equivalent: (\d+) checks, 0 mismatches} $out]} {
        puts $out
        puts "FAIL: join mode $joinMode: no census or no equivalence"
        exit 1
    }
    incr runs
    if {$joined > 0} {
        incr withJoins
    }
}
if {$withJoins == 0} {
    puts "FAIL: no join mode joined anything"
    exit 1
}
puts "sweep: $runs runs equivalent, $withJoins with joins"
