# zkm_addLib on cell libraries: result lines, flags in debug mode, warnings
# and the fatal errors of malformed libraries.
source [file join [file dirname [info script]] harness.tcl]

set cells [file join $here libraries cells.tcl]
set setup "zkm_setLeCells LE\nzkm_setIoCells IO\nzkm_setWorkingMode zk\nzkm_setTableFlagTemplate {c_LUT<#>}\n"
set lateWarning "Warning: Library reading: Element 'LATE1': ZkPinInfo for 'LATE' cell not found.\n"

check "addLib" [runScript addlib "${setup}puts rc=\[catch {zkm_addLib $cells}\]\n"] \
    [list 0 "$lateWarning  TCL Lib ---> \[OK\] : $cells\nrc=0\n"]
check "addLib, warnings hidden" \
    [runScript hidden "${setup}zkm_hideWarnings\nputs rc=\[catch {zkm_addLib $cells}\]\n"] \
    [list 0 "  TCL Lib ---> \[OK\] : $cells\nrc=0\n"]
check "readCDL" [runScript cdl "${setup}zkm_hideWarnings\nzkm_readCDL $cells\n"] [list 0 "  TCL Lib ---> \[OK\]\n"]

lassign [runScript debug "${setup}zkm_activateDebugMode\nzkm_addLib $cells\n"] status out
check "debug status" $status 0
set flags [regexp -all -inline {\tflag: init<\d> : \d;} $out]
check "init<7:0>=3 in debug mode" $flags [list \
    "\tflag: init<7> : 0;" "\tflag: init<6> : 0;" "\tflag: init<5> : 0;" "\tflag: init<4> : 0;" \
    "\tflag: init<3> : 0;" "\tflag: init<2> : 0;" "\tflag: init<1> : 1;" "\tflag: init<0> : 1;"]
check "c_d<2:0>=4 reads 100" [regexp -all -inline {\tflag: c_d<\d> : \d;} $out] \
    [list "\tflag: c_d<2> : 1;" "\tflag: c_d<1> : 0;" "\tflag: c_d<0> : 0;"]
check "c_e<2:0>=100 reads 100" [regexp -all -inline {\tflag: c_e<\d> : \d;} $out] \
    [list "\tflag: c_e<2> : 1;" "\tflag: c_e<1> : 0;" "\tflag: c_e<0> : 0;"]
check "debug lines of a pin" [string match "*\tio: a : A;\n*" $out] 1
check "debug lines of an IP element" [string match "*Element DFF u1 added\n*" $out] 1

# A library that stops the process: the element so far, then its error.
proc fatalLibrary {name library expected {prefix ""}} {
    global tmpdir setup
    set path [file join $tmpdir $name.lib.tcl]
    writeFile $path $library
    lassign [runScript $name "${setup}zkm_hideWarnings\n${prefix}zkm_addLib $path\nputs never\n"] status out
    check "$name: status" $status 1
    check "$name: message" $out $expected
}

set flagsError "Error: Tcl flags parsing: Incorrect flags indices format. First value should be greater then second."
fatalLibrary reversed-flag {zk_lib_cell A LE {a=A} {init<0:7>=1}} $flagsError
fatalLibrary flag-without-value {zk_lib_cell A LE {a=A} {mode}} "Error: Incorrect flags format.\n"
fatalLibrary flag-without-name {zk_lib_cell A LE {a=A} {=1}} "Error: Incorrect flags format.\n"
fatalLibrary flag-not-a-number {zk_lib_cell A LE {a=A} {mode=x}} "Error: Incorrect flags format.\n"
fatalLibrary range-to-pin {zk_lib_cell A LE {a[1:0]=b} {}} \
    "Error: Library reading: Element 'A': Incorrect format of port declaration.\nString: a\[1:0\]=b\n"
fatalLibrary pin-to-range {zk_lib_cell A LE {a=b[1:0]} {}} \
    "Error: Library reading: Element 'A': Incorrect format of port declaration.\nString: a=b\[1:0\]\n"
fatalLibrary pin-without-equals {zk_lib_cell A LE {a} {}} \
    "Error: Library reading: Element 'A': Incorrect format of port declaration.\nString: a\n"
fatalLibrary unequal-ranges {zk_lib_cell A LE {a[1:0]=B[2:0]} {}} \
    "Error: Library reading: Element 'A': Incorrect format of port declaration.\nString: a\[1:0\]=B\[2:0\]\n"
fatalLibrary huge-range {zk_lib_cell A LE {a[2000000000:0]=B[2000000000:0]} {}} \
    "Error: Library reading: Element 'A': Incorrect format of port declaration.\nString: a\[2000000000:0\]=B\[2000000000:0\]\n"
fatalLibrary no-template {zk_lib_cell A LE {a=A} {}} "Error: Flag template not setted or incorrect.\n" \
    "zkm_setTableFlagTemplate #\n"
fatalLibrary table-index {zk_lib_cell A LE {a=A} {c_LUT<99>=1}} \
    "Error: Library reading: Element 'A': Flag 'c_LUT<99>' is outside the truth table of 4 inputs.\n"

set ipBase "zk_lib_cell BUF LE {a=A y=Y} {}\n"
fatalLibrary ip-format "${ipBase}zk_lib_ip IPX {x=n\[1:0\]} {} {}" \
    "Error: Library reading: Incorrect format of port declaration.\nLE: IPX\nString: x=n\[1:0\]\n"
fatalLibrary ip-element "${ipBase}zk_lib_ip IPX {x=n} {zk_inst u0 LATER {a=n}} {}\nzk_lib_cell LATER LE {a=A} {}" \
    "Error: Library reading: IP 'IPX': Can't find 'LATER' element.\n"
fatalLibrary ip-port "${ipBase}zk_lib_ip IPX {x=n} {zk_inst u0 BUF {c=n}} {}" \
    "Error: Library reading: IP 'IPX': Can't find port 'c' of 'u0' instance.\n"
fatalLibrary ip-direction "${ipBase}zk_lib_ip IPX {x=netA} {zk_inst u0 BUF {a=netA y}} {}" \
    "Error: Library reading: IP 'IPX': Can't resolve 'x' port direction.\n"

# A failing command ends the file; what was read before stays, and the
# message of zkm_addLib is its message with the file and line.
set path [file join $tmpdir partial.lib.tcl]
writeFile $path "zk_lib_cell A LE {a=A} {}\nzk_lib_cell B LE\nzk_lib_cell C LE {a=A} {}\n"
set located "Error: zkm_addLib: '$path', line 2: zk_lib_cell: Wrong arguments list."
check "failing command" [runScript partial "${setup}zkm_hideWarnings\nputs rc=\[catch {zkm_addLib $path} message\]\nputs \$message\n"] \
    [list 0 "Error: zk_lib_cell: Wrong arguments list.\n$located\n  TCL Lib ---> \[FAILED\] : $path\nrc=1\n$located\n"]

finish
