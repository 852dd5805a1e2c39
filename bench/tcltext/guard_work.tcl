# A Tcl workload for a program's guarded interpreter, run whole by the
# program (`quilda guard_work.tcl`) to pair one build against another
# (farm-bench --vs, or callgrind's instruction counts): the commands the
# guard takes over with literal words (compiled inline), with values made at
# run time (compiled with a gate, or invoked, each value checked once), and
# with glob patterns and regular expressions made at run time.
# bench_tcl_guard times the same procedures.
proc literal {n} {
    set s 0
    for {set i 0} {$i < $n} {incr i} {
        if {[catch {expr {$i % 7}} r]} { error $r }
        if {[string match *3* $i]} { incr s }
        if {[regexp {^(1)(2)} $i]} { incr s }
        switch -glob -- $i { 5* { incr s } default { incr s 2 } }
        foreach x {a b} { append t $x }
    }
    return $s
}
proc dynamic {n} {
    set s 0
    set body {incr s}
    set cond {$i % 7 == 0}
    set pattern {^(1)(2)}
    for {set i 0} {$i < $n} {incr i} {
        catch $body
        if $cond $body
        eval $body
        regexp $pattern $i
        string match [string range *3* 0 end] $i
    }
    return $s
}
proc patterns {n} {
    set s 0
    for {set i 0} {$i < $n} {incr i} {
        set p [string range *a*b* 0 end]
        incr s [llength [info commands $p]]
        incr s [llength [info vars $p]]
        incr s [llength [namespace children :: $p]]
        incr s [lsearch {a b ab} $p]
        incr s [regexp [string range {^(\d+)x(\d+)$} 0 end] $i]
        incr s [regexp -- "^${i}(a|b)+\\s*(\\w+)?$" $i]
        incr s [llength [glob -nocomplain -directory /nonexistent *.{v,sv}]]
    }
    return $s
}
# Words known only when they run, one form at a time: a script caught, a
# pattern compiled and matched, an expression.
proc catchv {n} {
    set s 0
    set scr {incr s}
    for {set i 0} {$i < $n} {incr i} {
        catch $scr
    }
    return $s
}
proc matchv {n} {
    set s 0
    set re {^a.*b$}
    for {set i 0} {$i < $n} {incr i} {
        regexp $re axb
        string match $re axb
    }
    return $s
}
proc exprv {n} {
    set s 0
    set e {$i + 1}
    for {set i 0} {$i < $n} {incr i} {
        set s [expr $e]
    }
    return $s
}
# bench_tcl_guard loads the procedures alone and times each.
if {[info exists argc]} {
    set n [expr {$argc > 0 ? [lindex $argv 0] : 20000}]
    puts [list [literal $n] [dynamic $n] [patterns $n] [catchv $n] [matchv $n] [exprv $n]]
}
