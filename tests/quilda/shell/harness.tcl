# Helpers of the shell tests: they run under the quilda program itself and
# start further quilda processes to see their output and exit status.

set quilda [info nameofexecutable]
set failures 0
set checks 0
set here [file dirname [file normalize [info script]]]
set tmpdir [file join [pwd] [file rootname [file tail $argv0]]-tmp]
file delete -force $tmpdir
file mkdir $tmpdir

proc writeFile {path text} {
    set f [open $path w]
    fconfigure $f -translation lf
    puts -nonewline $f $text
    close $f
}

# Runs quilda with the words, the input text on its standard input, in the
# folder `dir`. Returns {status stdout}.
proc runQuilda {words {input ""} {dir ""}} {
    global quilda tmpdir
    set old [pwd]
    if {$dir ne ""} {
        cd $dir
    }
    set chan [open |[list $quilda {*}$words 2> [file join $tmpdir stderr.txt]] r+]
    cd $old
    fconfigure $chan -translation lf
    puts -nonewline $chan $input
    chan close $chan write
    set out [read $chan]
    set status 0
    if {[catch {close $chan} msg opts]} {
        set code [dict get $opts -errorcode]
        if {[lindex $code 0] ne "CHILDSTATUS"} {
            error "quilda $words: $msg"
        }
        set status [lindex $code 2]
    }
    return [list $status $out]
}

# The settings of the demo's mapping script (its folder as `here`), up to
# the first line that begins with `stop`.
proc demoSettings {{stop zkm_read}} {
    global env
    set demo [file join $env(TERRANT_SOURCE_DIR) demo quilda]
    set settings ""
    set f [open [file join $demo map_sketch.tcl]]
    foreach line [split [read $f] \n] {
        if {[string match $stop* $line]} break
        if {[string match "set here*" $line]} {
            set line [list set here $demo]
        }
        append settings $line\n
    }
    close $f
    return $settings
}

proc banner {} {
    set version [lindex [lindex [runQuilda -v] 1] 1]
    return "***********************\n    Quilda v$version             \n***********************\n"
}

# Runs the script text as a script file; checks and strips the banner.
proc runScript {name text args} {
    global tmpdir
    set path [file join $tmpdir $name.tcl]
    writeFile $path $text
    lassign [runQuilda [list $path {*}$args]] status out
    set b [banner]
    check "$name: banner" [string range $out 0 [string length $b]-1] $b
    return [list $status [string range $out [string length $b] end]]
}

proc check {name got expected} {
    incr ::checks
    if {$got ne $expected} {
        incr ::failures
        puts "FAIL $name"
        puts "  got:      [list $got]"
        puts "  expected: [list $expected]"
    }
}

proc finish {} {
    if {$::failures} {
        puts "$::failures of $::checks checks failed"
        exit 1
    }
    puts "$::checks checks passed"
    exit 0
}

# Help output: every line is 80 characters, except the empty line that
# follows each frame line of 80 asterisks.
proc checkFramed {name text} {
    set frame [string repeat * 80]
    set lines [split [string trimright $text \n] \n]
    set afterFrame 0
    set i 0
    foreach line $lines {
        incr i
        if {$afterFrame} {
            check "$name: line $i after a frame is empty" $line ""
            set afterFrame 0
        } else {
            check "$name: line $i has 80 characters" [string length $line] 80
            set afterFrame [expr {$line eq $frame}]
        }
    }
    check "$name: ends with an empty line" [string index $text end-1][string index $text end] "\n\n"
}

# The lines of a help text without frames and trailing blanks.
proc helpLines {text} {
    set result {}
    foreach line [split $text \n] {
        if {$line ne [string repeat * 80] && $line ne ""} {
            lappend result [string trimright $line]
        }
    }
    return $result
}
