# Judges a constraint file saved after one field of one command was edited
# in the SDC editor, against the file it was read from, with Tcl itself:
#  - every chunk other than the constraint commands (comments, blank lines,
#    other commands, blocks) comes back byte for byte;
#  - Tcl evaluates both files (queries and other commands answered by
#    stubs); the twelve commands must be called in the same order, and all
#    calls but one with the very same words;
#  - the one call that differs is reported with what differs in it:
#    "edited: <command> flag <option>", "... option <option>" or
#    "... positional <index>", several joined by "; ".
# usage: tclsh edit_check.tcl IN OUT

lassign $argv in out
source [file join [file dirname [info script]] .. constraints sdc_calls.tcl]
set normalize 0

proc fail {message} {
    puts stderr "edit_check: $message"
    exit 1
}

# A value compared as Tcl compares list items: blanks between items do not
# count ({ 0 5 } and {0 5}); anything else does.
proc sameValue {a b} {
    if {$a eq $b} {
        return 1
    }
    if {[string is list $a] && [string is list $b]} {
        return [expr {[lrange $a 0 end] eq [lrange $b 0 end]}]
    }
    return 0
}

# What differs between two calls of one command.
proc differences {a b} {
    lassign $a command flagsA optionsA positionalsA
    lassign $b commandB flagsB optionsB positionalsB
    if {$command ne $commandB} {
        return [list "command $command -> $commandB"]
    }
    set out {}
    foreach flag [lsort -unique [concat $flagsA $flagsB]] {
        if {($flag in $flagsA) != ($flag in $flagsB)} {
            lappend out "flag $flag"
        }
    }
    set names [lsort -unique [concat [dict keys $optionsA] [dict keys $optionsB]]]
    foreach name $names {
        if {![dict exists $optionsA $name] || ![dict exists $optionsB $name]
            || ![sameValue [dict get $optionsA $name] [dict get $optionsB $name]]} {
            lappend out "option $name"
        }
    }
    for {set i 0} {$i < max([llength $positionalsA], [llength $positionalsB])} {incr i} {
        if {![sameValue [lindex $positionalsA $i] [lindex $positionalsB $i]]} {
            lappend out "positional $i"
        }
    }
    return $out
}

if {[catch {constraintChunks [readBytes $in] [readBytes $out]} message]} {
    fail $message
}

set before [calls $in]
set after [calls $out]
if {[llength $before] == 0 || [llength $before] != [llength $after]} {
    fail "[llength $before] calls read, [llength $after] written"
}
set edited {}
foreach a $before b $after {
    if {[lindex $a 0] eq "error" || [lindex $b 0] eq "error"} {
        fail "evaluation failed: $a / $b"
    }
    set found [differences $a $b]
    if {[llength $found] > 0} {
        lappend edited "[lindex $a 0] [join $found {; }]"
        puts "detail: $a\n     -> $b"
    }
}
if {[llength $edited] != 1} {
    fail "[llength $edited] commands changed: $edited"
}
puts "edited: [lindex $edited 0]"
