# The equivalence harness checks itself: stimulus scripts drive the demo
# counter, a run whose stimulus cannot show the planted fault is reported
# inconclusive (exit status 2), and broken or hostile stimulus scripts stop
# the run with a line naming the script.
#   tclsh harness_checks.tcl QUILDA
# Ends with "harness: N cases as expected".
set quilda [lindex $argv 0]
set here [file dirname [file normalize [info script]]]
set harness [file join $here equivalence.tcl]
set counter [file join $env(TERRANT_SOURCE_DIR) demo quilda cnt.gate.v]
set work [file join [pwd] harness_checks]
file delete -force $work
file mkdir $work

proc script {name text} {
    global work
    set path [file join $work $name.stim.tcl]
    set f [open $path w]
    puts -nonewline $f $text
    close $f
    return $path
}

# Counts with every input value in turn, reset now and again.
set counts [script counts {
    drive rst 1
    cycle 2
    drive rst 0 en 1
    foreach a {0 1 2 3 1 3 2 0} {
        drive a $a
        cycle 5
        drive en 0
        cycle
        drive en 1
    }
    drive a random
    cycle 40
    drive rst 1
    cycle
    drive rst 0 a 2'b11
    cycle 10
}]
# Held in reset: the outputs never move, no fault can show.
set held [script held {
    drive rst 1 en random a random
    cycle 30
}]
# Constrained-random: enable and inputs from the harness's generator and
# from Tcl's own, over a longer run, with a Verilog constant or two.
set constrained [script constrained {
    drive rst 0
    for {set i 0} {$i < 300} {incr i} {
        drive en [expr {rand() < 0.8}] a [random 2]
        cycle
    }
    drive a 2'b01 en 1'b1
    cycle 3
}]

# The counter and a script named relative to the folder the harness starts in.
file copy $counter [file join $work cnt.gate.v]
set relative [list --netlist [file join [file tail $work] cnt.gate.v] \
    --stimulus [file join [file tail $work] [file tail $counts]]]

# name, expected exit status, expected line (regexp), harness arguments
set cases [list \
    stimulus 0 {^equivalent: 194 checks, 0 mismatches, 101 cycles; planted fault caught at cycle [0-9]+ \(LUT \S+\)$} \
        [list --stimulus $counts] \
    constrained 0 {^equivalent: [0-9]+ checks, 0 mismatches, 303 cycles; planted fault caught} \
        [list --stimulus $constrained --seed 7] \
    mutate_stimulus 0 {^mutation caught: [1-9][0-9]* mismatches, [0-9]+ checks, [0-9]+ cycles, first at cycle [0-9]+} \
        [list --stimulus $counts --mutate] \
    relative_paths 0 {^equivalent: 194 checks, 0 mismatches, 101 cycles; planted fault caught} $relative \
    second_plant 0 {planted fault caught at cycle [0-9]+ \(LUT \S+\)$} [list --stimulus $counts --plant 1] \
    held_in_reset 2 {^inconclusive: [0-9]+ checks, 0 mismatches, 30 cycles; the planted fault \(LUT \S+\) was not caught$} \
        [list --stimulus $held] \
    nothing_compared 1 {^FAIL: no output was compared: 4 cycles, the first 4 not compared} [list --cycles 4] \
    mutate_unseen 1 {^FAIL: the planted fault \(LUT \S+\) went unnoticed} [list --stimulus $held --mutate] \
    no_such_plant 1 {^FAIL: --plant 99: the generated library has [0-9]+ LUT modules$} [list --plant 99] \
    unknown_port 1 {^FAIL: stimulus \S+: drive: rset is no input the stimulus drives \(a, en, rst\) \(line 1\)$} \
        [list --stimulus [script unknown_port "drive rset 1\ncycle\n"]] \
    clock_driven 1 {^FAIL: stimulus \S+: drive: clk is no input} [list --stimulus [script clock_driven "drive clk 1\n"]] \
    tied_driven 1 {^FAIL: stimulus \S+: drive: en is no input the stimulus drives \(a, rst\)} \
        [list --stimulus [script tied_driven "cycle\ndrive en 1\n"] --tied en] \
    too_wide 1 {^FAIL: stimulus \S+: drive a: 4 does not fit 2 bits \(line 2\)$} \
        [list --stimulus [script too_wide "cycle\ndrive a 4\n"]] \
    not_a_number 1 {^FAIL: stimulus \S+: drive a: 2'hx is not a number} \
        [list --stimulus [script not_a_number "drive a 2'hx\n"]] \
    odd_arguments 1 {^FAIL: stimulus \S+: usage: drive PORT VALUE} [list --stimulus [script odd_arguments "drive a\n"]] \
    bad_count 1 {^FAIL: stimulus \S+: cycle: -3 is no count} [list --stimulus [script bad_count "cycle -3\n"]] \
    no_cycle 1 {^FAIL: stimulus \S+: no cycle$} [list --stimulus [script no_cycle "drive a 1\n"]] \
    endless 1 {^FAIL: stimulus \S+: the stimulus runs past 1000 cycles \(--max-cycles\)} \
        [list --stimulus [script endless "while 1 {cycle}\n"] --max-cycles 1000] \
    unsafe 1 {^FAIL: stimulus \S+: invalid command name "exec"} \
        [list --stimulus [script unsafe "cycle\nexec touch [file join $work touched]\n"]] \
    syntax 1 {^FAIL: stimulus \S+: missing close-brace} [list --stimulus [script syntax "cycle\nforeach x {1 2 {\n"]] \
    variables 0 {^equivalent: [0-9]+ checks, 0 mismatches, 40 cycles;} \
        [list --stimulus [script variables "drive en 1 a \$a\ncycle \$n\n"] --set {n 40 a 3}] \
    unknown_option 1 {^FAIL: unknown option --stimuli$} [list --stimuli x] \
    no_script 1 {^FAIL: stimulus \S+: not a readable file$} [list --stimulus [file join $work missing.tcl]] \
    folder_script 1 {^FAIL: stimulus \S+: not a readable file$} [list --stimulus $work] \
]

set passed 0
foreach {name status line arguments} $cases {
    set code [catch {exec $quilda $harness $name --netlist $counter --clock clk {*}$arguments 2>@1} out options]
    set got 0
    if {$code} {
        set got [lindex [dict get $options -errorcode] end]
        if {[lindex [dict get $options -errorcode] 0] ne "CHILDSTATUS"} {
            set got "error"
        }
    }
    if {$got ne $status || ![regexp -line -- $line $out]} {
        puts $out
        puts "FAIL: $name: exit status $got (expected $status), expected a line matching $line"
        exit 1
    }
    incr passed
}
if {[file exists [file join $work touched]]} {
    puts "FAIL: the stimulus script ran exec"
    exit 1
}
file delete -force $work
puts "harness: $passed cases as expected"
