# Files that Quilda must refuse before it reads or writes anything: cell
# libraries with a NUL byte, cut short or nested too deep (zkm_addLib,
# zkm_readCDL), scripts on the command line and of zkm_script that are no
# regular files, are huge or are nested too deep, and generator
# calls whose outputs lead to one file. Each table row states the result,
# the lines printed and the files left behind.
source [file join [file dirname [info script]] harness.tcl]

set demo [file join $env(TERRANT_SOURCE_DIR) demo quilda]
set settings [demoSettings zkm_addLib]
set f [open [file join $demo sketch_lib.tcl]]
set library [read $f]
close $f

proc readBinary {path} {
    set f [open $path rb]
    set bytes [read $f]
    close $f
    return $bytes
}
proc writeBinary {path bytes} {
    set f [open $path wb]
    puts -nonewline $f $bytes
    close $f
}
# The line (from 1) on which `marker` begins in `text`.
proc lineOf {text marker} {
    set at [string first $marker $text]
    if {$at < 0} {
        error "no '$marker' in the library"
    }
    return [llength [split [string range $text 0 $at] \n]]
}
# The names in a folder (links and hidden files too), sorted.
proc listing {dir} {
    set names {}
    foreach name [glob -nocomplain -tails -directory $dir * .*] {
        if {$name ni {. ..}} {
            lappend names $name
        }
    }
    return [lsort $names]
}

# Runs quilda with the words; a run that has not ended after `seconds` is
# killed and gives the status "timeout"; one that a signal ended gives
# "killed by <signal>". Returns {status stdout}.
proc runLimited {words seconds} {
    global quilda tmpdir
    set chan [open |[list $quilda {*}$words 2> [file join $tmpdir stderr.txt] < /dev/null] r]
    fconfigure $chan -translation lf -blocking 0
    set ::limited($chan) ""
    set ::limitedDone($chan) 0
    fileevent $chan readable [list apply {{chan} {
        append ::limited($chan) [read $chan]
        if {[eof $chan]} {
            set ::limitedDone($chan) 1
        }
    }} $chan]
    set timer [after [expr {$seconds * 1000}] [list set ::limitedDone($chan) timeout]]
    vwait ::limitedDone($chan)
    after cancel $timer
    set out $::limited($chan)
    if {$::limitedDone($chan) eq "timeout"} {
        foreach id [pid $chan] {
            catch {exec kill -KILL $id}
        }
        catch {close $chan}
        return [list timeout $out]
    }
    fconfigure $chan -blocking 1
    set status 0
    if {[catch {close $chan} msg opts]} {
        set code [dict get $opts -errorcode]
        switch -- [lindex $code 0] {
            CHILDSTATUS {set status [lindex $code 2]}
            CHILDKILLED {set status "killed by [lindex $code 2]"}
            default {error "quilda $words: $msg"}
        }
    }
    return [list $status $out]
}

# --- Cell libraries ---------------------------------------------------------
# name, command, library bytes, expected result code, the lines expected
# after the settings (@ stands for the library's path), the expected Tcl
# message; then the script maps the counter and writes the Tcl files: with
# a library refused the read finds no IO cells and nothing is written.
set libraryCases {}
proc libraryCase {name command bytes rc lines message} {
    lappend ::libraryCases [list $name $command $bytes $rc $lines $message]
}
set nulPin [string map [list "\tO=PAD\n" "\tO=P\x00AD\n"] $library]
set nulLine [lineOf $nulPin "P\x00AD"]
set nulText "the line holds a NUL byte (the file is binary or damaged); the library is not read."
foreach {name bytes line} [list \
        nul-in-pin $nulPin $nulLine \
        nul-in-comment "#\x00\n$library" 1 \
        nul-at-the-end "$library\x00" [lineOf "$library\x00" "\x00"]] {
    set message "Error: zkm_addLib: '@', line $line: $nulText"
    libraryCase $name zkm_addLib $bytes 1 "$message\n  TCL Lib ---> \[FAILED\] : @\n" $message
}
set message "Error: zkm_readCDL: '@', line $nulLine: $nulText"
libraryCase nul-readCDL zkm_readCDL $nulPin 1 "$message\n  TCL Lib ---> \[FAILED\]\n" $message
libraryCase whole zkm_addLib $library 0 "  TCL Lib ---> \[OK\] : @\n" ""
# Nested deeper than Tcl's parser takes (it would overflow the stack): no
# command of the file runs. 900 levels are read.
set deep [string repeat {[} 25000]list[string repeat {]} 25000]
set deepText "brackets, braces or array indices nested more than 1000 deep (a brace counts twice); the library is not read."
foreach {name bytes marker} [list \
        nested-too-deep "$library\nset x $deep\n" $deep \
        nested-in-a-procedure "$library\nproc p {} {\n    $deep\n}\n" $deep \
        nested-array-indices "$library\nset x [string repeat {$a(} 25000]x[string repeat ) 25000]\n" {$a($a(}] {
    set line [lineOf $bytes $marker]
    set message "Error: zkm_addLib: '@', line $line: $deepText"
    libraryCase $name zkm_addLib $bytes 1 "$message\n  TCL Lib ---> \[FAILED\] : @\n" $message
}
libraryCase nested-900 zkm_addLib "$library\nset x [string repeat {[list } 900]a[string repeat {]} 900]\n" 0 \
    "  TCL Lib ---> \[OK\] : @\n" a

# The demo library cut after a text: the line where the command that the
# cut breaks begins, and Tcl's message (or the command's own).
foreach {name cutAfter starts reason} [list \
        after-array-name "set ZkPinInfo(LE)" "set ZkPinInfo(LE)" {can't read "ZkPinInfo(LE)": no such variable} \
        inside-array-value "set ZkPinInfo(LE)  \{I0:I I1" "set ZkPinInfo(LE)" "missing close-brace" \
        inside-pin-block "I=PAD\n\tO=DIN" "zk_lib_cell ibuf" "missing close-brace" \
        inside-function "+f \"O = " "zk_lib_cell ibuf" "missing close-brace" \
        inside-command-name "zk_" "zk_" {invalid command name "zk_"} \
        before-pin-block "zk_lib_cell obuf IO" "zk_lib_cell obuf" "zk_lib_cell: Wrong arguments list."] {
    set at [string first $cutAfter $library]
    set cut [string range $library 0 [expr {$at + [string length $cutAfter] - 1}]]
    set message "Error: zkm_addLib: '@', line [lineOf $cut $starts]: $reason"
    set lines "$message\n  TCL Lib ---> \[FAILED\] : @\n"
    if {$name eq "before-pin-block"} {
        set lines "Error: zk_lib_cell: Wrong arguments list.\n$lines"
    }
    libraryCase cut-$name zkm_addLib $cut 1 $lines $message
}
set cut [string range $library 0 [string first "\tO=DIN" $library]]
set message "Error: zkm_readCDL: '@', line [lineOf $cut "zk_lib_cell ibuf"]: missing close-brace"
libraryCase cut-readCDL zkm_readCDL $cut 1 "$message\n  TCL Lib ---> \[FAILED\]\n" $message

foreach c $libraryCases {
    lassign $c name command bytes rc lines message
    set dir [file join $tmpdir lib-$name]
    file mkdir $dir
    set path [file join $dir lib.tcl]
    writeBinary $path $bytes
    file copy [file join $demo cnt.gate.v] [file join $dir cnt.gate.v]
    set script "zkm_hideWarnings\n$settings"
    append script "puts \"@@\"\nputs \"@@rc \[catch {$command [list $path]} m\] <\$m>\"\n"
    append script "catch {zkm_read [list [file join $dir cnt.gate.v]]}\ncatch zkm_genZkFiles\n"
    lassign [runScript lib-$name $script] status out
    # Without its IO cells the netlist read ends the run.
    check "$name: status" $status $rc
    set start [expr {[string first "@@\n" $out] + 3}]
    set end [string first "@@rc " $out]
    check "$name: printed" [string range $out $start $end-1] [string map [list @ $path] $lines]
    regexp {@@rc (\d+) <([^\n]*)>\n} $out -> gotRc gotMessage
    check "$name: result code" $gotRc $rc
    check "$name: message" $gotMessage [string map [list @ $path] $message]
    set written [expr {$rc == 0 ? {cnt.gate.v cnt.quilda.lib.tcl cnt.quilda.tcl lib.tcl} : {cnt.gate.v lib.tcl}}]
    check "$name: files left" [listing $dir] $written
}

# --- Scripts on the command line ----------------------------------------------
# A FIFO (it would block), a link to it, a device, a folder and a file over
# 256 MiB (sparse) are refused as zkm_script refuses them; no run may hang.
set scripts [file join $tmpdir scripts]
file mkdir [file join $scripts folder]
set fifo [file join $scripts fifo.tcl]
exec mkfifo $fifo
file link -symbolic [file join $scripts link.tcl] $fifo
set huge [file join $scripts huge.tcl]
set f [open $huge w]
chan truncate $f [expr {(256 << 20) + 1}]
close $f
set small [file join $scripts small.tcl]
writeBinary $small "puts ran\n"
set deepScript [file join $scripts deep.tcl]
writeBinary $deepScript "puts ran\nset x $deep\n"
set shallowScript [file join $scripts shallow.tcl]
writeBinary $shallowScript "set x [string repeat {[list } 900]a[string repeat {]} 900]\nputs ran\n"
set deepScriptText "brackets, braces or array indices nested more than 1000 deep (a brace counts twice); the script is not evaluated."
set notRegular "is not a regular file."
set b [banner]
foreach {path status text} [list \
        $fifo 1 "Error: Quilda: '$fifo' $notRegular\n" \
        [file join $scripts link.tcl] 1 "Error: Quilda: '[file join $scripts link.tcl]' $notRegular\n" \
        /dev/zero 1 "Error: Quilda: '/dev/zero' $notRegular\n" \
        [file join $scripts folder] 1 "Error: Quilda: '[file join $scripts folder]' $notRegular\n" \
        $huge 1 "Error: Quilda: '$huge' holds 268435457 bytes; Quilda evaluates Tcl files of up to 268435456 bytes.\n" \
        $small 0 "ran\n" \
        $deepScript 1 "Error: Quilda: '$deepScript', line 2: $deepScriptText\n" \
        $shallowScript 0 "ran\n"] {
    lassign [runLimited [list $path] 30] gotStatus out
    check "script $path: status" $gotStatus $status
    check "script $path: output" $out "$b$text"
}
check "the FIFO is left as it was" [file type $fifo] fifo
check "the scripts' folder" [listing $scripts] {deep.tcl fifo.tcl folder huge.tcl link.tcl shallow.tcl small.tcl}
# zkm_script refuses the same script; nothing of it runs.
lassign [runScript zkm-script-deep "puts \"@@\[catch {zkm_script [list $deepScript]} m\] <\$m>\"\n"] status out
check "zkm_script deep: status" $status 0
check "zkm_script deep: output" $out \
    "\tScript\nError: zkm_script: '$deepScript', line 2: $deepScriptText\n   Script ---> \[FAILED\]\n@@1 <Error: zkm_script: '$deepScript', line 2: $deepScriptText>\n"

# --- Outputs of one generator call that lead to one file -------------------------
# name, the files made before (name, then its text, or "->target" for a
# symbolic link, "=>existing" for a hard link), the command, the expected
# result and message, and the folder's names afterwards (the files made
# before keep their texts).
set outputCases {}
proc outputCase {name before command message after} {
    lappend ::outputCases [list $name $before $command $message $after]
}
set v zkm_genVerilog
set z zkm_genZkFiles
outputCase netlist-testbench {} "$v --mode 15 -n same.v -t same.v" \
    "Error: $v: The netlist and the testbench name one file: same.v" {}
outputCase netlist-glib {} "$v -n g.v -g g.v" "Error: $v: The netlist and the generated library name one file: g.v" {}
outputCase dot-slash {} "$v --mode 15 -n ./a.v -t a.v" "Error: $v: The netlist and the testbench name one file: ./a.v" {}
outputCase through-folder {sub/keep x} "$v --mode 12 -g sub/../g.v -t g.v" \
    "Error: $v: The generated library and the testbench name one file: sub/../g.v" {sub}
outputCase absolute {} "$v -n @/abs.v -g abs.v" "Error: $v: The netlist and the generated library name one file: @/abs.v" {}
outputCase symlink {x.v old lx.v ->x.v} "$v --mode 15 -n x.v -t lx.v" \
    "Error: $v: The netlist and the testbench name one file: x.v" {lx.v x.v}
outputCase dangling-link {d.v ->new.v} "$v --mode 15 -n new.v -t d.v" \
    "Error: $v: The netlist and the testbench name one file: new.v" {d.v}
outputCase hard-link {h1.v old h2.v =>h1.v} "$v -n h1.v -g h2.v" \
    "Error: $v: The netlist and the generated library name one file: h1.v" {h1.v h2.v}
outputCase library-testbench {} "$v --mode 10 -l t.v -t t.v" "Error: $v: The library and the testbench name one file: t.v" {}
outputCase zk-dot-slash {} "$z -l a.tcl -n ./a.tcl" "Error: $z: The library and the netlist name one file: a.tcl" {}
outputCase zk-dangling-link {d.tcl ->l.tcl} "$z -l l.tcl -n d.tcl" \
    "Error: $z: The library and the netlist name one file: l.tcl" {d.tcl}
outputCase zk-hard-link {h1.tcl old h2.tcl =>h1.tcl} "$z -l h1.tcl -n h2.tcl" \
    "Error: $z: The library and the netlist name one file: h1.tcl" {h1.tcl h2.tcl}
# Only the files the mode asks for count; names that differ are written.
outputCase unselected {} "$v --mode 1 -n m.v -t m.v" "" {m.v}
outputCase distinct {} "$v --mode 15 -n n.v -l l.v -g g.v -t t.v" "" {g.v n.v t.v}
outputCase case-differs {} "$v --mode 9 -n A.v -t a.v" "" {A.v a.v}

set outputs [file join $tmpdir outputs]
file mkdir $outputs
file copy [file join $demo cnt.gate.v] [file join $outputs cnt.gate.v]
set script "zkm_hideWarnings\n${settings}zkm_addLib \[file join \$here sketch_lib.tcl\]\n"
append script "zkm_read [list [file join $outputs cnt.gate.v]]\n"
foreach c $outputCases {
    lassign $c name before command
    set dir [file join $outputs $name]
    file mkdir $dir
    foreach {file text} $before {
        set path [file join $dir $file]
        file mkdir [file dirname $path]
        if {[string match ->* $text]} {
            exec ln -s [string range $text 2 end] $path
        } elseif {[string match =>* $text]} {
            file link -hard $path [file join $dir [string range $text 2 end]]
        } else {
            writeBinary $path $text
        }
    }
    set command [string map [list @ $dir] $command]
    append script "cd [list $dir]\nputs \"@@$name \[catch {$command} m\] <\$m>\"\n"
}
lassign [runScript outputs $script] status out
check "outputs: status" $status 0
foreach c $outputCases {
    lassign $c name before command message after
    set dir [file join $outputs $name]
    set message [string map [list @ $dir] $message]
    set rc [expr {$message eq "" ? 0 : 1}]
    set gotRc ""
    set gotMessage ""
    regexp "@@$name (\\d) <(\[^\\n\]*)>\n" $out -> gotRc gotMessage
    check "$name: result code" $gotRc $rc
    check "$name: message" $gotMessage $message
    if {$rc} {
        check "$name: refused before writing" [expr {[string first "$message\n@@$name " $out] >= 0}] 1
    }
    check "$name: files left" [listing $dir] [lsort $after]
    foreach {file text} $before {
        if {![string match ->* $text] && ![string match =>* $text]} {
            check "$name: $file kept" [readBinary [file join $dir $file]] $text
        }
    }
}
check "symlink: still a link" [file type [file join $outputs symlink lx.v]] link
check "hard link: still one file" [file stat [file join $outputs hard-link h1.v] a; set a(nlink)] 2
check "no temporary files" [glob -nocomplain -directory $outputs -types hidden */.quilda-*] {}

file delete -force $tmpdir
finish
