# Where the generators write: only regular files are replaced (a link is
# written through to one), a set of files is written all or none, nothing
# is written before a netlist is read or over the netlist read, and a fatal
# error leaves no temporary file. Each case maps the demo counter in a
# quilda process of its own, in a folder of its own.
source [file join [file dirname [info script]] harness.tcl]

set demo [file join $env(TERRANT_SOURCE_DIR) demo quilda]
set settings [demoSettings]

proc readFile {path} {
    set f [open $path]
    set text [read $f]
    close $f
    return $text
}
proc temporaries {dir} {
    return [glob -nocomplain -tails -directory $dir -types hidden .*.tmp .*.old]
}

# Runs the commands after the mapping of a fresh copy of the counter in the
# case's folder; each command's result is printed as "rc=N <message>".
proc mapped {name commands {read 1}} {
    global tmpdir settings demo
    set dir [file join $tmpdir $name]
    file mkdir $dir
    file copy -force [file join $demo cnt.gate.v] [file join $dir cnt.gate.v]
    set script "cd [list $dir]\n$settings"
    if {$read} {
        append script "zkm_read cnt.gate.v\n"
    }
    foreach command $commands {
        append script "puts \"rc=\[catch {$command} m\] <\$m>\"\n"
    }
    return [runScript $name $script]
}

# A FIFO, a link to a FIFO and a folder as netlist: refused, left as they
# are, and the library beside them not written. (A device is refused the
# same way; the test leaves the machine's devices alone, in case a fault
# replaced one.)
set targets [file join $tmpdir targets]
file mkdir [file join $targets folder]
set fifo [file join $targets fifo]
exec mkfifo $fifo
file link -symbolic [file join $targets fifo.tcl] $fifo
foreach {name target kind} [list fifo $fifo fifo link [file join $targets fifo.tcl] link folder [file join $targets folder] \
                               directory] {
    lassign [mapped $name [list "zkm_genZkFiles -n [list $target]"]] status out
    check "$name: refused" [regexp "rc=1 <Error: [string map {. \\. / \\/} $target] is not a regular file \\((a device|a FIFO|a folder)\\); it is not replaced.>" $out] 1
    check "$name: neither written" [regexp {Netlist ---> \[FAILED\] : neither file was replaced} $out] 1
    check "$name: left alone" [file type $target] $kind
    check "$name: no library" [file exists [file join $tmpdir $name cnt.quilda.lib.tcl]] 0
}
check "the link still leads to the FIFO" [file type [file readlink [file join $targets fifo.tcl]]] fifo

# A link to a regular file is written through: the link stays, the file it
# leads to gets the netlist.
set real [file join $tmpdir real.tcl]
writeFile $real "old\n"
file link -symbolic [file join $tmpdir through.tcl] $real
lassign [mapped through [list "zkm_genZkFiles -n [list [file join $tmpdir through.tcl]]"]] status out
check "through: written" [regexp {rc=0 <>} $out] 1
check "through: still a link" [file type [file join $tmpdir through.tcl]] link
check "through: the file replaced" [string match "#*zk_inst*" [readFile $real]] 1

# An existing folder named as netlist: the library written before it stays
# as it was.
file mkdir [file join $tmpdir keep]
writeFile [file join $tmpdir keep cnt.quilda.lib.tcl] "old library\n"
file mkdir [file join $tmpdir keep cnt.quilda.tcl]
lassign [mapped keep {zkm_genZkFiles}] status out
check "keep: refused" [regexp {Netlist ---> \[FAILED\] : neither file was replaced} $out] 1
check "keep: library kept" [readFile [file join $tmpdir keep cnt.quilda.lib.tcl]] "old library\n"

# The Verilog files are one set: a testbench that cannot be written leaves
# the model as it was and writes no library.
file mkdir [file join $tmpdir set]
writeFile [file join $tmpdir set m.v] "old model\n"
file mkdir [file join $tmpdir set tb.v]
lassign [mapped set {{zkm_genVerilog -n m.v -g glib.v -t tb.v --mode 15}}] status out
check "set: refused" [regexp {rc=1 <Error: tb.v is not a regular file \(a folder\); it is not replaced.>} $out] 1
check "set: model kept" [readFile [file join $tmpdir set m.v]] "old model\n"
check "set: no library" [file exists [file join $tmpdir set glib.v]] 0
check "set: no temporary file" [temporaries [file join $tmpdir set]] {}

# Nothing is written before a netlist is read, nor over the netlist read.
lassign [mapped unread {{zkm_genVerilog -n m.v} {zkm_genDot g.gv} {zkm_genZkFiles}} 0] status out
check "unread" [regexp -all {rc=1 <Error: zkm_gen(Verilog|Dot|ZkFiles): No netlist has been read \(zkm_read\).>} $out] 3
check "unread: nothing written" [glob -nocomplain -directory [file join $tmpdir unread] *.v *.gv *.tcl] \
    [list [file join $tmpdir unread cnt.gate.v]]
lassign [mapped over {{zkm_genVerilog -n cnt.gate.v} {zkm_genDot cnt.gate.v} {zkm_genZkFiles -l cnt.gate.v}}] status out
foreach command {zkm_genVerilog zkm_genDot zkm_genZkFiles} {
    check "over: $command" [regexp "rc=1 <Error: $command: cnt.gate.v is the netlist that was read; it is not overwritten.>" $out] 1
}
check "over: netlist kept" [readFile [file join $tmpdir over cnt.gate.v]] [readFile [file join $demo cnt.gate.v]]

# A fatal error inside a writer (IO procedures asked for, none defined)
# leaves neither a temporary file nor a netlist.
lassign [mapped fatal {{zkm_setIoProcUsingMode 1} {zkm_genZkFiles}}] status out
check "fatal: status" $status 1
check "fatal: message" [regexp {Error: 'zk_io' procedure not found.\n$} $out] 1
check "fatal: no temporary file" [temporaries [file join $tmpdir fatal]] {}
check "fatal: no netlist" [file exists [file join $tmpdir fatal cnt.quilda.tcl]] 0

finish
