# Judges sdc_roundtrip with Tcl itself over every *.sdc file of a folder:
#  1. Tcl evaluates the file read and the file written (object queries and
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

set twelve {create_clock create_generated_clock set_false_path set_multicycle_path
    set_max_delay set_min_delay set_input_delay set_output_delay set_clock_latency
    set_input_transition set_clock_uncertainty set_clock_transition}
set points {-from -rise_from -fall_from -through -rise_through -fall_through -to -rise_to -fall_to}
# The options of each command that take a value.
set valueOptions [dict create \
    create_clock {-name -period -waveform -comment} \
    create_generated_clock {-name -source -master_clock -divide_by -multiply_by -duty_cycle -edges -edge_shift} \
    set_false_path $points \
    set_multicycle_path $points \
    set_max_delay $points \
    set_min_delay $points \
    set_input_delay {-clock -reference_pin} \
    set_output_delay {-clock -reference_pin} \
    set_clock_latency {-clock} \
    set_input_transition {-clock} \
    set_clock_uncertainty {-from -rise_from -fall_from -from_clock -to -rise_to -fall_to -to_clock} \
    set_clock_transition {}]

proc fail {message} {
    puts stderr "roundtrip: $message"
    exit 1
}

proc readBytes {path} {
    set f [open $path rb]
    set bytes [read $f]
    close $f
    return $bytes
}

# A number with an optional "ns" as a canonical number; a list of numbers
# item by item; anything else unchanged.
proc norm {word} {
    set w $word
    regexp {^(.*[0-9.])ns$} $w -> w
    if {[string is double -strict $w]} {
        return [format %.12g [expr {double($w)}]]
    }
    if {[string is list $word] && [llength $word] > 1} {
        set out {}
        foreach item $word {
            set n [norm $item]
            if {$n eq $item && ![string is double -strict $item]} {
                return $word
            }
            lappend out $n
        }
        return $out
    }
    return $word
}

proc record {command args} {
    global valueOptions log
    set takesValue [dict get $valueOptions $command]
    set flags {}
    set options {}
    set positionals {}
    for {set i 0} {$i < [llength $args]} {incr i} {
        set word [lindex $args $i]
        if {[string index $word 0] eq "-" && ![string is double -strict $word]} {
            if {$word in $takesValue} {
                lappend options $word [norm [lindex $args [incr i]]]
            } else {
                lappend flags $word
            }
        } else {
            lappend positionals [norm $word]
        }
    }
    lappend log [list $command [lsort $flags] [lsort -stride 2 -index 0 $options] $positionals]
    return ""
}

# The calls of the twelve commands that evaluating `path` makes.
proc calls {path} {
    global twelve log
    set log {}
    set child [interp create -safe]
    foreach command $twelve {
        $child alias $command record $command
    }
    $child eval {proc unknown {args} { return "<[join $args { }]>" }}
    set f [open $path r]
    fconfigure $f -encoding utf-8
    set script [read $f]
    close $f
    if {[catch {$child eval $script} message]} {
        lappend log [list error $message]
    }
    interp delete $child
    return $log
}

# The commands of a file's bytes as whole chunks (lines that continue or
# hold open groups stay together), each with its line ends.
proc chunks {bytes} {
    set out {}
    set chunk ""
    set start 0
    set size [string length $bytes]
    while {$start < $size} {
        set end [string first "\n" $bytes $start]
        if {$end < 0} {
            set end [expr {$size - 1}]
        }
        append chunk [string range $bytes $start $end]
        set start [expr {$end + 1}]
        if {[info complete $chunk] && ![regexp {(^|[^\\])(\\\\)*\\\r?\n$} $chunk]} {
            lappend out $chunk
            set chunk ""
        }
    }
    if {$chunk ne ""} {
        lappend out $chunk
    }
    return $out
}

proc isConstraint {chunk} {
    global twelve
    return [expr {[regexp {^[ \t]*([^ \t\r\n;]+)} $chunk -> word] && $word in $twelve}]
}

# The chunks of a file's bytes as two lists: constraint commands, the rest.
proc sortChunks {bytes} {
    set constraints {}
    set others {}
    foreach chunk [chunks $bytes] {
        if {[isConstraint $chunk]} {
            lappend constraints $chunk
        } else {
            lappend others $chunk
        }
    }
    return [list $constraints $others]
}

set files [lsort [glob -directory $data *.sdc]]
if {[llength $files] == 0} {
    fail "no files in $data"
}
foreach in $files {
    set name [file tail $in]
    set first [file join $work $name.1]
    set second [file join $work $name.2]
    file delete $first $second
    if {[catch {exec $tool $in $first} message]} {
        fail "$name: $message"
    }
    if {[catch {exec $tool $first $second} message]} {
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

    lassign [sortChunks [readBytes $in]] constraintsIn others
    lassign [sortChunks [readBytes $first]] constraintsOut othersOut
    if {$others ne $othersOut} {
        fail "$name: the other lines did not come back byte for byte"
    }
    if {[llength $constraintsIn] != [llength $constraintsOut]} {
        fail "$name: [llength $constraintsIn] constraint commands read, [llength $constraintsOut] written"
    }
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
