# The quilda program on the demo counter and on a netlist of hostile names:
# the written files, their header, and their evaluation by tclsh8.6.
source [file join [file dirname [info script]] .. shell harness.tcl]
set here [file dirname [file normalize [info script]]]

set demo [file normalize [file join $here .. .. .. demo quilda]]
set version [lindex [lindex [runQuilda -v] 1] 1]

# A copy of the demo folder, so that the files are written outside the sources.
proc demoCopy {name} {
    global demo tmpdir
    set dir [file join $tmpdir $name]
    file mkdir $dir
    foreach f {cnt.gate.v sketch_lib.tcl map_sketch.tcl} {
        file copy -force [file join $demo $f] $dir
    }
    return $dir
}

# Runs quilda on the script under `timeout 10`; returns {status output}.
proc runTimed {dir script} {
    global quilda
    set old [pwd]
    cd $dir
    set status [catch {exec timeout 10 $quilda $script 2>@1} out opts]
    cd $old
    if {$status} {
        set status [lindex [dict get $opts -errorcode] 2]
        regsub {\nchild process exited abnormally$} $out {} out
    }
    return [list $status $out]
}

proc tclshEval {args} {
    set status [catch {exec tclsh8.6 [file join $::here data stubs.tcl] {*}$args 2>@1} out]
    return [list $status $out]
}

proc readLines {path count} {
    set f [open $path]
    set lines [lrange [split [read $f] \n] 0 $count-1]
    close $f
    return $lines
}

# The figures of a Tcl netlist's header, counted from its own body (the
# demo templates: LUT output O, flip-flop output q, IO cells I -> O): the
# zk_inst lines of each section, the port lists, and the nets of the logic
# side with their loads.
proc pinDict {pins} {
    set d {}
    foreach word $pins {
        set at [string first = $word]
        dict set d [string range $word 0 $at-1] [string range $word $at+1 end]
    }
    return $d
}

proc netlistCensus {path} {
    set f [open $path]
    set text [read $f]
    close $f
    set section ""
    array set count {in 0 out 0 lut 0 reg 0 lutreg 0}
    set pins {}
    foreach line [split $text \n] {
        if {[string match "#*" $line] && ![string match "##*" $line]} {
            set section $line
            continue
        }
        if {![string match "zk_inst *" $line]} continue
        set inst [pinDict [lindex $line 3]]
        switch -- $section {
            "#INPUT IOs" - "#CLOCK IOs" {
                incr count(in)
                lappend pins [list O [dict get $inst O]]
            }
            "#OUTPUT IOs" {
                incr count(out)
                lappend pins [list I [dict get $inst I]]
            }
            "#LUTs" {
                # A joined element reads LUT inputs besides its register pins.
                set lut [expr {[dict exists $inst O] || [llength [lsearch -all -regexp [dict keys $inst] {^I[0-3]$}]] > 0}]
                set reg [dict exists $inst q]
                incr count([expr {$lut && $reg ? "lutreg" : $reg ? "reg" : "lut"}])
                dict for {pin net} $inst {
                    lappend pins [list $pin $net]
                }
            }
        }
    }
    set nets {}
    set loads 0
    foreach p $pins {
        lassign $p pin net
        dict set nets $net 1
    }
    # Loads: every input pin of an instance on one of these nets; a
    # feedback is a load on a net the same instance drives.
    set feedbacks 0
    foreach line [split $text \n] {
        if {![string match "zk_inst *" $line]} continue
        set inst [pinDict [lindex $line 3]]
        set driven {}
        dict for {pin net} $inst {
            if {$pin in {O q}} {lappend driven $net}
        }
        dict for {pin net} $inst {
            if {$pin ni {O q} && [dict exists $nets $net]} {
                incr loads
                if {$net in $driven} {incr feedbacks}
            }
        }
    }
    regexp {set zk_input \{([^\}]*)\}} $text -> inputs
    regexp {set zk_output \{([^\}]*)\}} $text -> outputs
    regexp {set zk_clock \{([^\}]*)\}} $text -> clocks
    set ports [expr {[llength $inputs] + [llength $clocks] + [llength $outputs]}]
    set logic [expr {$count(lut) + $count(reg) + $count(lutreg)}]
    set io [expr {$count(in) + $count(out)}]
    return [list @WIRES@ [dict size $nets] @CONNECTIONS@ $loads @FEEDBACKS@ $feedbacks @PORTS@ $ports \
        @INPUTS@ [expr {[llength $inputs] + [llength $clocks]}] @OUTPUTS@ [llength $outputs] \
        @ELEMENTS@ [expr {$logic + $io}] @IO@ $io @INPUT_IO@ $count(in) @OUTPUT_IO@ $count(out) \
        @LOGIC@ $logic @LUT_ONLY@ $count(lut) @REG_ONLY@ $count(reg) @LUT_REG@ $count(lutreg)]
}

# 1. The demo script, dated by SOURCE_DATE_EPOCH.
set env(SOURCE_DATE_EPOCH) 0
set dir [demoCopy counter]
lassign [runTimed $dir map_sketch.tcl] status out
check "counter: status" $status 0
# The demo asks for join mode 31: each flip-flop is joined with the LUT of
# its data input, and each joined bit reads its own register (a feedback).
check "counter: output" [lrange [split $out \n] 3 end] [list \
    "  TCL Lib ---> \[OK\] : ./sketch_lib.tcl" \
    "  Parsing ---> \[OK\] : ./cnt.gate.v" \
    "  Library ---> \[OK\] : ./cnt.quilda.lib.tcl" \
    "  Netlist ---> \[OK\] : ./cnt.quilda.tcl" \
    "  Verilog ---> \[OK\] : ./cnt.quilda.v ./cnt.quilda.glib.v ./cnt.quilda.tb.v " \
    "  Dot     ---> \[OK\] : ./cnt.quilda.gv" \
    "  Destroy ---> \[OK\]"]
set golden [readLines [file join $here data cnt.quilda.tcl.header] 41]
set census [netlistCensus [file join $dir cnt.quilda.tcl]]
check "counter: census" $census {@WIRES@ 13 @CONNECTIONS@ 39 @FEEDBACKS@ 4 @PORTS@ 10 @INPUTS@ 5 @OUTPUTS@ 5\
    @ELEMENTS@ 18 @IO@ 10 @INPUT_IO@ 5 @OUTPUT_IO@ 5 @LOGIC@ 8 @LUT_ONLY@ 4 @REG_ONLY@ 0 @LUT_REG@ 4}
check "counter: header" [readLines [file join $dir cnt.quilda.tcl] 41] \
    [string map [list @VERSION@ $version {*}$census] $golden]
set f [open [file join $dir cnt.quilda.tcl]]
set text [read $f]
close $f
regexp {\n#LUTs\n(.*)$} $text -> luts
set names {}
foreach line [split [string trim $luts] \n] {
    lappend names [lindex $line 1]
}
# Each flip-flop is joined with the LUT of its data input.
check "counter: one zk_inst per free LUT and joined element" [lsort $names] \
    [lsort {_07_ _08_ _11_ _13_ r_reg[0]_x__09_ r_reg[1]_x__10_ r_reg[2]_x__12_ r_reg[3]_x__14_}]
unset env(SOURCE_DATE_EPOCH)

check "counter: tclsh8.6 evaluates both files" \
    [tclshEval [file join $dir cnt.quilda.tcl] [file join $dir cnt.quilda.lib.tcl]] [list 0 [join {
        "zk_inst 18" "zk_lib_cell 10" "zk_input  a\[1\] a\[0\] en rst " "zk_output  q\[3\] q\[2\] q\[1\] q\[0\] y "
        "zk_clock  clk "} \n]]

# 2. Without zkm_setMaxClocksNumber: one clock and no limit.
set dir [demoCopy noLimit]
set f [open [file join $dir map_sketch.tcl]]
set script [read $f]
close $f
regsub -line {^zkm_setMaxClocksNumber.*$} $script {} script
writeFile [file join $dir map_sketch.tcl] $script
lassign [runTimed $dir map_sketch.tcl] status out
check "no clock limit: finishes" $status 0
check "no clock limit: netlist" [file exists [file join $dir cnt.quilda.tcl]] 1

# Settings of the scripts below, after their working mode.
set settings {zkm_setIoCells IO
zkm_setLeCells LE
zkm_setTableFlagTemplate "INIT<#>"
zkm_setLutTemplate -c LE -i I0=I0 I1=I1 I2=I2 I3=I3 -o O=O
zkm_setDffTemplate -c LE -i d=D clk=CLK r=R s=S -o q=Q -s clk=clock r=reset s=set
zkm_addIoTemplate -lc ibuf -d in -r data
zkm_addIoTemplate -lc obuf -d out -r data
zkm_addLib sketch_lib.tcl}

# 3. Hostile names: a black-box type "\foo[exit] ", names holding "}", "$",
# quotes and brackets. The files evaluate and run nothing.
set dir [file join $tmpdir hostile]
file mkdir $dir
file copy [file join $here data adversarial.v] [file join $demo sketch_lib.tcl] $dir
writeFile [file join $dir map.tcl] "zkm_setWorkingMode ZK
zkm_setMappingMode 0
zkm_setBlackBoxMode 1
$settings
zkm_read adversarial.v
zkm_genZkFiles
"
lassign [runTimed $dir map.tcl] status out
check "hostile: status" $status 0
check "hostile: evaluates" [tclshEval [file join $dir adv.quilda.tcl] [file join $dir adv.quilda.lib.tcl]] \
    [list 0 [join {"zk_inst 6" "zk_lib_cell 5" "zk_input  a " "zk_output  y p\$q\[exit\] "} \n]]

# 4. Mapping mode 2: the flip-flop maps to the library, its constant input
# finds no library constant.
set dir [file join $tmpdir mode2]
file mkdir $dir
file copy [file join $demo sketch_lib.tcl] $dir
writeFile [file join $dir dff.v] "module m(clk, q);\n  input clk;\n  output q;\n  \\\$_DFF_P_  f (\n    .C(clk),\n    .D(1'b0),\n    .Q(q)\n  );\nendmodule\n"
writeFile [file join $dir map.tcl] "zkm_setWorkingMode
zkm_setMappingMode 2
zkm_addIoTemplate -lc ibuf -d in -r clock
$settings
zk_lib_cell dffp LE {d=D clk=CLK q=Q} {} {+f \"q = !/clk & q | /clk & d\"}
zkm_read dff.v
puts {not reached}
"
lassign [runTimed $dir map.tcl] status out
check "mapping mode 2: status" $status 1
check "mapping mode 2: message" [lindex [split $out \n] end] \
    "Error: Creating GND instance: GND instance not found in library."

# 5. Commands that gave wrong files or lost settings: the demo script with
# one line added after zkm_setWorkingMode (or before zkm_genZkFiles); the
# status, the last line printed, and whether the netlist is written.
proc demoVariant {name after line} {
    set dir [demoCopy $name]
    set f [open [file join $dir map_sketch.tcl]]
    set script [read $f]
    close $f
    regsub -line "^$after.*\$" $script "&\n$line" script
    writeFile [file join $dir map_sketch.tcl] $script
    return $dir
}
foreach {name after line status last written} {
    autoLutInputs zkm_setWorkingMode {zkm_setMaxLutInputs} 0 "  Destroy ---> \[OK\]" 1
    lutInputs8 zkm_setWorkingMode {zkm_setMaxLutInputs 8} 0 "  Destroy ---> \[OK\]" 1
    lutInputs17 zkm_setWorkingMode {zkm_setMaxLutInputs 17} 1 " Set inps ---> \[FAILED\]" 0
    lutInputsHuge zkm_setWorkingMode {zkm_setMaxLutInputs 2147483648} 1 " Set inps ---> \[FAILED\]" 0
    badLutTemplate {zkm_setDffTemplate} {catch {zkm_setLutTemplate abc}} 0 "  Destroy ---> \[OK\]" 1
    badDffTemplate {zkm_setDffTemplate} {catch {zkm_setDffTemplate 1}} 0 "  Destroy ---> \[OK\]" 1
    noNetlist zkm_setDffTemplate {zkm_genZkFiles} 1 "Error: zkm_genZkFiles: No netlist has been read (zkm_read)." 0
    oneFile {zkm_read } {zkm_genZkFiles -l x.tcl -n ./x.tcl} 1 "Error: zkm_genZkFiles: The library and the netlist name one file: x.tcl" 0
    inputNetlist {zkm_read } {zkm_genZkFiles -n cnt.gate.v} 1 "Error: zkm_genZkFiles: cnt.gate.v is the netlist that was read; it is not overwritten." 0
} {
    set dir [demoVariant $name $after $line]
    set netlistBefore [readLines [file join $dir cnt.gate.v] 1000]
    lassign [runTimed $dir map_sketch.tcl] got out
    check "$name: status" $got $status
    check "$name: prints" [expr {[string first $last $out] >= 0}] 1
    check "$name: netlist written" [file exists [file join $dir cnt.quilda.tcl]] $written
    check "$name: no hidden files" [glob -nocomplain -directory $dir -types hidden .quilda*] {}
    check "$name: input netlist kept" [readLines [file join $dir cnt.gate.v] 1000] $netlistBefore
    if {$written} {
        check "$name: evaluates" [lindex [tclshEval [file join $dir cnt.quilda.tcl] [file join $dir cnt.quilda.lib.tcl]] 0] 0
    }
}

# 6. Runs that must end under `timeout 10`: a buffer request whose load word
# is the buffer's own cell, and clock buffers of libraries whose buffer
# input is not the clock input the preparation looks for.
proc instances {path} {
    set f [open $path]
    set text [read $f]
    close $f
    set result {}
    foreach line [split $text \n] {
        if {[string match "zk_inst *" $line]} {
            lappend result [list [lindex $line 1] [lindex $line 2] [pinDict [lindex $line 3]]]
        }
    }
    return $result
}
foreach copy {"" -copybuf} {
    set dir [demoVariant bufferLoop$copy {zkm_addLib } "zkm_addLib \[file join \$here bufx_lib.tcl\]\nzkm_addBuffer LE LE -buf BUFX $copy"]
    file copy [file join $here .. writers data modes bufx_lib.tcl] $dir
    lassign [runTimed $dir map_sketch.tcl] status out
    check "buffer loop $copy: ends" $status 0
    set insts [instances [file join $dir cnt.quilda.tcl]]
    set loads {}
    set buffers 0
    foreach inst $insts {
        lassign $inst name type pins
        dict for {pin net} $pins {
            if {$pin ni {O q LO}} {dict incr loads $net}
        }
    }
    foreach inst $insts {
        lassign $inst name type pins
        if {$type ne "BUFX"} continue
        incr buffers
        check "buffer loop $copy: $name reads the driver" [expr {[dict get $pins I0] ne [dict get $pins O]}] 1
        if {$copy ne ""} {
            check "buffer loop $copy: $name feeds one load" [dict get $loads [dict get $pins O]] 1
        }
    }
    check "buffer loop $copy: buffers made" [expr {$buffers > 0}] 1
}
# With resynthesis, NB2 moves the clock onto LUT input B, which the demo's
# LUT template does not have: the run stops with its message.
foreach {name mode resynthesis library expected} {
    nbGclkPin NB 0 {zk_lib_cell nb_buf_gc LE {\n\tI0=I0\n\tO=O\n} {\n} {\n\t+f "O = I0"\n}} 0
    nb2CtrcPin NB2 0 {zk_lib_cell nb2_buf_ctrc LE {\n\tI0=I0\n\tO=O\n} {\n} {\n\t+f "O = I0"\n}} 0
    nb2CtrcPinResynthesis NB2 1 {zk_lib_cell nb2_buf_ctrc LE {\n\tI0=I0\n\tO=O\n} {\n} {\n\t+f "O = I0"\n}}
        "Error: The input 'B' of the instance 'l' can't be found."
} {
    set dir [demoVariant $name zkm_setWorkingMode \
        "zkm_setWorkingMode $mode\nzkm_setMaxLutInputs 4\nzkm_nbSetResynthesisEnabled $resynthesis\nzkm_setGlobalToLogicEnabled"]
    writeFile [file join $dir extra_lib.tcl] [subst -nocommands -novariables $library]\n
    set f [open [file join $dir map_sketch.tcl]]
    set script [read $f]
    close $f
    regsub {zkm_read[^\n]*} $script "zkm_addLib extra_lib.tcl\nzkm_read clock_logic.v" script
    writeFile [file join $dir map_sketch.tcl] $script
    file copy [file join $here data clock_logic.v] $dir
    lassign [runTimed $dir map_sketch.tcl] status out
    if {$expected ne "0"} {
        check "$name: ends" [list $status [lindex [split $out \n] end]] [list 1 $expected]
        continue
    }
    check "$name: ends" $status 0
    set buffers 0
    foreach inst [instances [file join $dir clock_logic.quilda.tcl]] {
        incr buffers [string match *_buf* [lindex $inst 1]]
    }
    check "$name: one buffer per clocked input" $buffers 2
}

finish
