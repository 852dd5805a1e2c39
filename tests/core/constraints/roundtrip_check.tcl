# Judges sdc_roundtrip with Tcl itself over every *.sdc file of a folder:
#  0. Read and written unchanged, the file comes back byte for byte.
#  1. Tcl evaluates the file read and the file written with every command
#     in its written form ("-recompose"; object queries and
#     other commands answered by stubs); the twelve constraint commands must
#     be called in the same order with the same options, the same values
#     compared as numbers and the same objects as Tcl substitutes them.
#  2. Every other command, comment and blank line comes back byte for byte,
#     in order.
#  3. A second round trip gives the same bytes as the first.
#  4. The writer rewrote at least one command (the files hold forms other
#     than the written ones), so the check cannot pass by copying.
# usage: tclsh roundtrip_check.tcl TOOL WORKDIR DATADIR

lassign $argv tool work data
file mkdir $work

source [file join [file dirname [info script]] sdc_calls.tcl]

proc fail {message} {
    puts stderr "roundtrip: $message"
    exit 1
}

set files [lsort [glob -directory $data *.sdc]]
if {[llength $files] == 0} {
    fail "no files in $data"
}
foreach in $files {
    set name [file tail $in]
    set first [file join $work $name.1]
    set second [file join $work $name.2]
    set unchanged [file join $work $name.0]
    file delete $unchanged $first $second
    if {[catch {exec $tool $in $unchanged} message]} {
        fail "$name: $message"
    }
    if {[readBytes $unchanged] ne [readBytes $in]} {
        fail "$name: written unchanged, the file differs from the file read"
    }
    if {[catch {exec $tool -recompose $in $first} message]} {
        fail "$name: $message"
    }
    if {[catch {exec $tool -recompose $first $second} message]} {
        fail "$name (second pass): $message"
    }
    if {[readBytes $first] ne [readBytes $second]} {
        fail "$name: the second round trip differs from the first"
    }

    set before [calls $in]
    set after [calls $first]
    if {[llength $before] == 0} {
        fail "$name: no constraint command was evaluated"
    }
    for {set i 0} {$i < max([llength $before], [llength $after])} {incr i} {
        if {[lindex $before $i] ne [lindex $after $i]} {
            fail "$name: call $i differs:\n  read:    [lindex $before $i]\n  written: [lindex $after $i]"
        }
    }

    if {[catch {constraintChunks [readBytes $in] [readBytes $first]} chunks]} {
        fail "$name: $chunks"
    }
    lassign $chunks constraintsIn constraintsOut
    set others [lindex [sortChunks [readBytes $in]] 1]
    set rewritten 0
    foreach a $constraintsIn b $constraintsOut {
        if {$a ne $b} {
            incr rewritten
        }
    }
    if {$rewritten == 0} {
        fail "$name: no command was rewritten"
    }
    puts "$name: [llength $before] constraint calls, [llength $others] other chunks, $rewritten commands rewritten"
}
puts "roundtrip: [llength $files] files checked"
