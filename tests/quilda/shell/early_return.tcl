# A script that returns before its end. Its test is registered to fail (its
# checks pass and it exits with 0, but the harness never reports its end),
# which shows that a script test stopping early cannot pass.
source [file join [file dirname [info script]] harness.tcl]
check "a first check" 1 1
return
check "never reached" 1 0
finish
