# Values that Quilda's scripts build while they run, nested deeper than
# Tcl's parser or its regular expression compiler takes, on the smallest
# stack the programs run with (1 MB) and on 8 MB: each road that evaluates
# Tcl (the script named on the command line, zkm_script, zkm_addLib,
# zkm_readCDL, source, the standard input) refuses the value at the command
# that would evaluate it, names the file and line, and the program goes on;
# so are namespaces and interpreters nested too deep, and Thread. Glob
# patterns of any runs of "*" are matched at once; ordinary regular
# expressions compile and match as in tclsh. A FIFO given to `source` is
# refused without waiting on it.
source [file join [file dirname [info script]] harness.tcl]

set stderr [file join $tmpdir stderr.txt]

# Runs quilda with a 1 MB stack (or `kb`); {status stdout stderr}.
proc runSmall {words {input ""} {kb 1024}} {
    global quilda stderr
    set chan [open |[list sh -c "ulimit -s $kb && exec \"\$0\" \"\$@\"" $quilda {*}$words 2> $stderr] r+]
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
set compiler "couldn't compile regular expression pattern: the regular expression would take Tcl's compiler more than"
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
foreach form {
    {regexp [string repeat ( 30000]a[string repeat ) 30000] a}
    {regsub [string repeat ( 30000]a[string repeat ) 30000] a b}
    {lsearch -regexp {a} [string repeat ( 30000]a[string repeat ) 30000]}
    {switch -regexp a [string repeat ( 30000]a[string repeat ) 30000] {}}
} {
    append script "puts \[catch {$form} m\]<\$m>\n"
    append expected "1<$compiler 1 MB of stack (its groups nest too deep)>\n"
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
} {
    append script "puts \[catch {$form} m\]<\$m>\n"
    append expected "1<$name: $why; the pattern is not matched>\n"
}
foreach form {
    {regexp [string repeat (a) 5000] [string repeat a 5000]}
    {clock scan [string repeat 1 3000] -format [string repeat %S 3000]}
} {
    append script "puts \[catch {$form} m\]<\[string range \$m 0 [expr {[string length $compiler] - 1}]\]>\n"
    append expected "1<$compiler>\n"
}
# Glob patterns of any runs of "*" are matched at once.
foreach {form result} {
    {set [string repeat a 100000] 1; llength [info vars [string repeat *a 100000]]} 1
    {llength [info commands [string repeat *a 100000]]} 0
    {llength [namespace children :: [string repeat *a 100000]]} 0
    {string match [string repeat *a 30]b [string repeat a 40]} 0
    {lsearch [list [string repeat a 40]] [string repeat *a 30]b} -1
} {
    append script "puts \[catch {$form} m\]<\$m>\n"
    append expected "0<$result>\n"
}
# Recursion that no text check sees: namespaces nested deep (Tcl deletes
# them by recursion), interpreters that a procedure makes in one another.
foreach {form result} {
    {namespace eval [string repeat a:: 5000] {}; namespace delete ::a}
        {1<namespace eval: namespaces nested more than 1000 deep; the namespace is not created>}
    {namespace eval [string repeat a:: 1000] {}; namespace delete ::a; namespace exists ::a} 0<0>
    {proc r {} {set c [interp create]; $c eval [list proc r {} [info body r]]; $c eval r}; r}
        {1<interp: interpreters nested more than 100 deep; the interpreter is not created>}
    {proc r3 {n} {if {$n % 50} {r3 [incr n]} else {set c [interp create]; $c eval [list proc r3 n [info body r3]]; $c eval r3 [incr n]}}; r3 1}
        {1<too many nested evaluations (infinite loop?)>}
    {load /nonexistent/libthread2.8.7.so}
        {1<load: the package Thread makes interpreters in threads that the guard does not reach; the package is not loaded>}
} {
    append script "puts \[catch {$form} m\]<\$m>\n"
    append expected "$result\n"
}
append script "puts \[catch {tcl::unsupported::assemble \[string repeat {\[} 30000\]} m\]<\$m>\n"
append expected "1<invalid command name \"tcl::unsupported::assemble\">\n"
append script "puts \"still [expr {6 * 7}]\"\n"
append expected "still 42\n"
set formsFile [file join $tmpdir forms.tcl]
writeFile $formsFile $script
foreach kb {1024 8192} {
    lassign [runSmall [list $formsFile] "" $kb] status out err
    check "script forms, $kb KB of stack: status" $status 0
    check "script forms, $kb KB of stack: output" $out "$b$expected"
    check "script forms, $kb KB of stack: errors" $err ""
}

# Ordinary patterns (names and fields checked) compile and match as tclsh,
# without the guard, compiles and matches them: through regexp, regsub,
# lsearch -regexp and switch -regexp.
set uses {
    proc uses {p s} {
        list [catch {regexp -- $p $s} m] $m [catch {regsub -all -- $p $s <&> r} m] $m $r \
            [catch {lsearch -regexp [list x $s y] $p} m] $m \
            [catch {switch -regexp -- $s $p {set m yes} default {set m no}} m] $m
    }
}
set patterns {
    {^\S{1,255}$} abc
    {^[A-Za-z_][A-Za-z0-9_$]{0,255}$} net_1$
    {^[[:alpha:]_][[:alnum:]_$]{0,200}$} x_2
    {[a-z]{1,100}[0-9]{1,100}[a-z]{1,100}} ab12cd
    {^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})$} {2024-01-02 03:04:05}
}
set ordinary "$uses\nforeach {p s} [list $patterns] {puts \[uses \$p \$s\]}\n"
set ordinaryFile [file join $tmpdir ordinary.tcl]
writeFile $ordinaryFile $ordinary
set fromTclsh [exec tclsh $ordinaryFile]
lassign [runSmall [list $ordinaryFile]] status out err
check "ordinary patterns: status" $status 0
check "ordinary patterns: as in tclsh" $out "$b$fromTclsh\n"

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
