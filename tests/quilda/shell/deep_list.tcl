# A list that a script nests 40,000 deep while it runs, then prints: Tcl
# makes its text by recursion, which the program's own large stack takes
# whatever `ulimit -s` is (1 MB on the standard input, 8 MB in a script
# file); the line printed is tclsh's, and the program goes on.
source [file join [file dirname [info script]] harness.tcl]

# Runs quilda under `ulimit -s <kb>`; {status stdout stderr}.
proc runWithStack {kb words {input ""}} {
    global quilda tmpdir
    set err [file join $tmpdir stderr.txt]
    set chan [open |[list sh -c "ulimit -s $kb && exec \"\$0\" \"\$@\"" $quilda {*}$words 2> $err] r+]
    fconfigure $chan -translation lf
    puts -nonewline $chan $input
    chan close $chan write
    set out [read $chan]
    set status 0
    if {[catch {close $chan} msg opts]} {
        set code [dict get $opts -errorcode]
        set status [expr {[lindex $code 0] eq "CHILDSTATUS" ? [lindex $code 2] : $msg}]
    }
    set f [open $err]
    set text [read $f]
    close $f
    return [list $status $out $text]
}

set loop {set l {}; for {set i 0} {$i < 40000} {incr i} {set l [list $l]}; puts $l}
# Each level adds a pair of braces around the one inside it.
set printed "[string repeat "\{" 40000][string repeat "\}" 40000]\n"
set b [banner]

lassign [runWithStack 1024 {} "$loop\nputs after\n"] status out err
check "1 MB, standard input: status" $status 0
check "1 MB, standard input: output" $out "${b}${printed}after\n"
check "1 MB, standard input: errors" $err ""

set script [file join $tmpdir deep_list_script.tcl]
writeFile $script "$loop\nputs after\n"
lassign [runWithStack 8192 [list $script]] status out err
check "8 MB, script file: status" $status 0
check "8 MB, script file: output" $out "${b}${printed}after\n"
check "8 MB, script file: errors" $err ""

file delete -force $tmpdir
finish
