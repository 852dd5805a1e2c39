# The calls of the twelve constraint commands that evaluating a constraint
# file makes, and the file's bytes cut into whole commands. Sourced by the
# checks that judge the constraint files the editors write.
#  calls PATH     the calls in order: command, flags, options, positionals;
#                 values as numbers while ::normalize is 1, else as words
#  chunks BYTES   the commands of a file's bytes with their line ends
#  constraintChunks IN OUT   the constraint commands of two files' bytes,
#                 an error unless all other chunks are the same

set normalize 1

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
    global valueOptions log normalize
    set takesValue [dict get $valueOptions $command]
    set flags {}
    set options {}
    set positionals {}
    for {set i 0} {$i < [llength $args]} {incr i} {
        set word [lindex $args $i]
        if {[string index $word 0] eq "-" && ![string is double -strict $word]} {
            if {$word in $takesValue} {
                set value [lindex $args [incr i]]
                if {$normalize} {
                    set value [norm $value]
                }
                lappend options $word $value
            } else {
                lappend flags $word
            }
        } else {
            if {$normalize} {
                set word [norm $word]
            }
            lappend positionals $word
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

# The constraint commands of two files' bytes as two lists of chunks; an
# error when the other chunks differ or the counts of commands do.
proc constraintChunks {bytesIn bytesOut} {
    lassign [sortChunks $bytesIn] constraintsIn othersIn
    lassign [sortChunks $bytesOut] constraintsOut othersOut
    if {$othersIn ne $othersOut} {
        return -code error "the other lines did not come back byte for byte"
    }
    if {[llength $constraintsIn] != [llength $constraintsOut]} {
        return -code error "[llength $constraintsIn] constraint commands read, [llength $constraintsOut] written"
    }
    return [list $constraintsIn $constraintsOut]
}

proc readBytes {path} {
    set f [open $path rb]
    set bytes [read $f]
    close $f
    return $bytes
}
