# Values that Quilda's scripts build while they run, nested deeper than
# Tcl's parser or its regular expression compiler takes, on the smallest
# stack the programs run with (1 MB): each road that evaluates Tcl (the
# script named on the command line, zkm_script, zkm_addLib, zkm_readCDL,
# source, the standard input) refuses the value at the command that would
# evaluate it, names the file and line, and the program goes on. A FIFO
# given to `source` is refused without waiting on it.
source [file join [file dirname [info script]] harness.tcl]

set stderr [file join $tmpdir stderr.txt]

# Runs quilda with a 1 MB stack; {status stdout stderr}.
proc runSmall {words {input ""}} {
    global quilda stderr
    set chan [open |[list sh -c {ulimit -s 1024 && exec "$0" "$@"} $quilda {*}$words 2> $stderr] r+]
    fconfigure $chan -translation lf
    puts -nonewline $chan $input
    chan close $chan write
    set out [read $chan]
    set status 0
    if {[catch {close $chan} msg opts]} {
        set code [dict get $opts -errorcode]
        set status [expr {[lindex $code 0] eq "CHILDSTATUS" ? [lindex $code 2] : $msg}]
    }
    set f [open $stderr]
    set err [read $f]
    close $f
    return [list $status $out $err]
}

set reason "brackets, braces or array indices nested more than 1000 deep (a brace counts twice)"
set groups "groups of the regular expression nested more than 250 deep"
set b [banner]

# Each form, caught, in the script of the command line.
set forms {
    {catch [string repeat {[} 30000]} catch script evaluated
    {eval [string repeat {[} 100000]} eval script evaluated
    {subst [string repeat {[} 30000]} subst text substituted
    {uplevel #0 [string repeat {[} 30000]} uplevel script evaluated
    {if 1 [string repeat {[} 30000]} if script evaluated
    {while [string repeat {[} 30000] {}} while script evaluated
    {proc p {} [string repeat {[} 30000]} proc script evaluated
    {apply [list {} [string repeat {[} 30000]]} apply script evaluated
    {namespace eval n [string repeat {[} 30000]} {namespace eval} script evaluated
    {expr [string repeat {[expr } 30000]1[string repeat {]} 30000]} expr expression evaluated
    {catch [string repeat {$a(} 30000]x[string repeat ) 30000]} catch script evaluated
    {info complete [string repeat {[} 30000]} {info complete} script evaluated
    {interp eval {} [string repeat {[} 30000]} interp script evaluated
    {interp create k; k eval [string repeat {[} 30000]} eval script evaluated
}
set script "set ::d \[string repeat {\[} 30000\]\n"
set expected ""
foreach {form name noun verb} $forms {
    append script "puts \[catch {$form} m\]<\$m>\n"
    append expected "1<$name: $reason; the $noun is not $verb>\n"
}
foreach {form name} {
    {regexp [string repeat ( 30000]a[string repeat ) 30000] a} regexp
    {regsub [string repeat ( 30000]a[string repeat ) 30000] a b} regsub
    {lsearch -regexp {a} [string repeat ( 30000]a[string repeat ) 30000]} lsearch
    {switch -regexp a [string repeat ( 30000]a[string repeat ) 30000] {}} switch
} {
    append script "puts \[catch {$form} m\]<\$m>\n"
    append expected "1<$name: $groups; the pattern is not compiled>\n"
}
# Routes past the first guard: commands it did not list, glob patterns of
# every command, groups one after another, quoted bodies.
foreach {form name noun verb} {
    {oo::class create C; oo::define C {self $::d}} self script evaluated
    {case a a $::d} case script evaluated
    {package unknown $::d} package script evaluated
    {catch "if 1 \"[string repeat "if 1 \{" 2000][string repeat "\}" 2000]\""} catch script evaluated
} {
    append script "puts \[catch {$form} m\]<\$m>\n"
    append expected "1<$name: $reason; the $noun is not $verb>\n"
}
foreach {form name why} {
    {glob -nocomplain [string repeat "{a," 30000]b[string repeat "}" 30000]} glob
        "the pattern holds more than 256 brace groups and directory separators"
    {set [string repeat a 100000] 1; info vars [string repeat *a 100000]} {info vars}
        "the pattern holds more than 1000 runs of \"*\""
    {info commands [string repeat *a 100000]} {info commands} "the pattern holds more than 1000 runs of \"*\""
    {namespace children :: [string repeat *a 100000]} {namespace children}
        "the pattern holds more than 1000 runs of \"*\""
    {regexp [string repeat (a) 5000] [string repeat a 5000]} regexp
        "the regular expression holds more than 1000 groups"
    {clock scan [string repeat 1 3000] -format [string repeat %S 3000]} regexp
        "the regular expression holds more than 1000 groups"
} {
    set verb [expr {[string match regexp* $form] || [string match clock* $form] ? "compiled" : "matched"}]
    append script "puts \[catch {$form} m\]<\$m>\n"
    append expected "1<$name: $why; the pattern is not $verb>\n"
}
append script "puts \[catch {tcl::unsupported::assemble \[string repeat {\[} 30000\]} m\]<\$m>\n"
append expected "1<invalid command name \"tcl::unsupported::assemble\">\n"
append script "puts \"still [expr {6 * 7}]\"\n"
append expected "still 42\n"
set formsFile [file join $tmpdir forms.tcl]
writeFile $formsFile $script
lassign [runSmall [list $formsFile]] status out err
check "script forms: status" $status 0
check "script forms: output" $out "$b$expected"
check "script forms: errors" $err ""

# Uncaught, in the script, a file it sources, zkm_script, a library.
set deep [file join $tmpdir deep.tcl]
writeFile $deep "set a 1\ncatch \[string repeat {\[} 30000\]\nputs no\n"
set refusal "catch: $reason; the script is not evaluated"
lassign [runSmall [list $deep]] status out err
check "script: status" $status 1
check "script: output" $out $b
check "script: errors name the file" [string match "$refusal\n*(file \"$deep\" line 2)\n" $err] 1
set outer [file join $tmpdir outer.tcl]
writeFile $outer "puts \[catch {source [list $deep]} m\]<\$m>\nputs \$errorInfo\nputs after\n"
lassign [runSmall [list $outer]] status out err
check "source: status" $status 0
check "source: the file and line" [string match "${b}1<$refusal>\n$refusal\n*(file \"$deep\" line 2)\n*after\n" $out] 1
foreach command {zkm_script zkm_addLib zkm_readCDL} {
    writeFile $outer "puts \"@@\[catch {$command [list $deep]} m\] <\$m>\"\nputs \$errorInfo\nputs after\n"
    lassign [runSmall [list $outer]] status out err
    check "$command: status" $status 0
    check "$command: refused" [expr {[string first "@@1 <" $out] >= 0 && [string first "catch: $reason" $out] >= 0}] 1
    check "$command: the file and line named" [expr {[string first "$deep', line 2" $out] >= 0
                                                    || [string first "(file \"$deep\" line 2)" $out] >= 0}] 1
    check "$command: none of the file after it ran" [string first "no\n" $out] -1
    check "$command: goes on" [string match "*after\n" $out] 1
}

# A literal quoted body nested too deep (Tcl compiles it inline): the file
# check refuses the file.
set quoted [file join $tmpdir quoted.tcl]
set body "if 1 \"[string repeat "if 1 \{" 3000][string repeat "\}" 3000]\""
writeFile $quoted "puts first\nproc p {} {$body}\np\n"
lassign [runSmall [list $quoted]] status out err
check "quoted body: status" $status 1
check "quoted body: refused whole, naming the file and line" $out \
    "${b}Error: Quilda: '$quoted', line 2: $reason; the script is not evaluated.\n"
check "quoted body: errors" $err ""

# Typed on the standard input: refused, and the next line runs.
lassign [runSmall {} "catch \[string repeat {\[} 30000\]\nset x \[string repeat {\[} 30000\]\nputs after\n"] \
    status out err
check "stdin: status" $status 0
check "stdin: output" $out "${b}after\n"
check "stdin: errors" $err "$refusal\n"

# A FIFO given to source is refused at once (a read would wait for a writer).
set fifo [file join $tmpdir fifo.tcl]
exec mkfifo $fifo
writeFile $outer "puts \[catch {source [list $fifo]} m\]<\$m>\n"
set started [clock milliseconds]
lassign [runSmall [list $outer]] status out err
check "source of a FIFO: refused" $out "${b}1<couldn't read file \"$fifo\": not a regular file>\n"
check "source of a FIFO: at once" [expr {[clock milliseconds] - $started < 20000}] 1

file delete -force $tmpdir
finish
