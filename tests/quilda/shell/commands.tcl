# Every shell command with good and bad words: its return code, the exact
# lines it prints and, when it fails, the message it leaves as the Tcl
# result. All cases run in order in one quilda process, so the mapper object
# made by one case is there for the next.
source [file join [file dirname [info script]] harness.tcl]

set cases {}
# A command line, its expected return code and its expected output; a failed
# command's message is its output without the surrounding line ends, unless
# given.
proc case {command rc output {message ""}} {
    if {$rc == 1 && $message eq ""} {
        set message [string trim $output]
    }
    lappend ::cases [list $command $rc $output $message]
}
set frame "[string repeat * 80]\n\n"

# No mapper object yet.
case {zkm_read top.v} 1 "Error: zkm_read: Nothing is set up: give the target's cells and templates (zkm_setIoCells, zkm_setLeCells, zkm_setLutTemplate, zkm_setDffTemplate, zkm_addIoTemplate) before zkm_read.\n"
case {zkm_read} 1 "Error: zkm_read: Not enough arguments.\n"
case {zkm_genZkFiles -l x.tcl} 1 "Error: zkm_genZkFiles: No netlist has been read (zkm_read).\n"
case {zkm_genVerilog} 1 "Error: zkm_genVerilog: No data to export.\n"
case {zkm_genDot} 1 "Error: zkm_genDot: There is no data to export.\n"
case {zkm_destroy} 0 "  Destroy ---> \[OK\] : nothing to destroy\n"

# Switch commands: no word is "1"; a second word warns; other words are refused.
foreach {command warning error} {
    zkm_activateDebugMode "Too much arguments. Should be 1 or 0." "Incorrect value. Should be '0', '1' or empty."
    zkm_hideWarnings "Too much arguments. Should be 1 or 0." "Incorrect value. Should be '0', '1' or empty."
    zkm_setBlackBoxMode "Too much arguments." "Incorrect value. Should be '0', '1' or empty."
    zkm_addBuffers "Too much arguments." "Incorrect value. Should be '0', '1' or empty."
    zkm_prototype "Too much arguments. Should be 1 or 0." "Incorrect argument. Should be '0', '1' or empty."
    zkm_setIoProcUsingMode "Too much arguments. Should be 1 or 0." "Incorrect argument. Should be '0', '1' or empty."
    zkm_passXAsVdd "Too much arguments. Should be 1 or 0." "Incorrect argument. Should be '0', '1' or empty."
    zkm_passXAsGnd "Too much arguments. Should be 1 or 0." "Incorrect argument. Should be '0', '1' or empty."
    zkm_passZAsVdd "Too much arguments. Should be 1 or 0." "Incorrect argument. Should be '0', '1' or empty."
    zkm_passZAsGnd "Too much arguments. Should be 1 or 0." "Incorrect argument. Should be '0', '1' or empty."
    zkm_joinWithClockDriverDisabled "Too much arguments. Should be 1 or 0." "Incorrect argument. Should be '0', '1' or empty."
    zkm_setFeedbacksEnabled "Too much arguments. Should be 1 or 0." "Incorrect argument. Should be '0', '1' or empty."
    zkm_setGlobalToLogicEnabled "Too much arguments. Should be 1 or 0." "Incorrect argument. Should be '0', '1' or empty."
    zkm_nbSetResynthesisEnabled "Too much arguments. Should be 1 or 0." "Incorrect argument. Should be '0', '1' or empty."
    zkm_setLibSkipZeroFlags "Too much arguments. Should be 1 or 0." "Incorrect argument. Should be '0', '1' or empty."
} {
    set name [expr {$command eq "zkm_setLibSkipZeroFlags" ? "zkm_cmd_setLibSkipZeroFlags" : $command}]
    case "$command" 0 ""
    case "$command 1" 0 ""
    case "$command 2" 1 "Error: $name: $error\n"
    case "$command yes" 1 "Error: $name: $error\n"
    case "$command 1 0" 0 "Warning: $name: $warning\n"
    case "$command 0 1" 0 "Warning: $name: $warning\n"
}
# A refused switch still made the mapper object.
case {zkm_destroy} 0 "  Destroy ---> \[OK\]\n"
case {zkm_prototype 2} 1 "Error: zkm_prototype: Incorrect argument. Should be '0', '1' or empty.\n"
case {zkm_destroy} 0 "  Destroy ---> \[OK\]\n"

# Count commands: negative values are refused before the object is made.
foreach command {zkm_setMaxClocksNumber zkm_setMaxLEGlobalWires zkm_setMaxLEGlobalWireConnections} {
    case "$command -1" 1 "Error: $command: Value can't be negative.\n"
    case {zkm_destroy} 0 "  Destroy ---> \[OK\] : nothing to destroy\n"
    case "$command" 0 ""
    case "$command 5" 0 ""
    case "$command abc" 1 "Error: $command: 'abc' is not a decimal number.\n"
    case "$command 3 -4" 0 "Warning: $command: Too much arguments.\n"
    case {zkm_destroy} 0 "  Destroy ---> \[OK\]\n"
}
case {zkm_setMaxLutInputs} 0 " Set inps ---> \[AUTO\]\n"
case {zkm_setMaxLutInputs 4} 0 " Set inps ---> \[OK\] : 4\n"
case {zkm_setMaxLutInputs 06} 0 " Set inps ---> \[OK\] : 06\n"
case "zkm_setMaxLutInputs 1" 1 "Error: zkm_setMaxLutInputs: Value can't be less than 2.\n Set inps ---> \[FAILED\]\n" \
    "Error: zkm_setMaxLutInputs: Value can't be less than 2."
case {zkm_setMaxLutInputs -3} 1 "Error: zkm_setMaxLutInputs: Value can't be negative.\n"
case {zkm_setMaxLutInputs 4 5} 0 "Warning: zkm_setMaxLutInputs: Too much arguments.\n Set inps ---> \[OK\] : 4\n"
case {zkm_setMaxLutInputs 16} 0 " Set inps ---> \[OK\] : 16\n"
foreach value {17 32 2147483648} {
    case "zkm_setMaxLutInputs $value" 1 "Error: zkm_setMaxLutInputs: Value can't be more than 16 (the widest LUT table Quilda holds).\n Set inps ---> \[FAILED\]\n" \
        "Error: zkm_setMaxLutInputs: Value can't be more than 16 (the widest LUT table Quilda holds)."
}

foreach bits {0 17 31 32 63} {
    case "zkm_setJoinMode $bits" 0 ""
}
foreach bits {64 -1 1000} {
    case "zkm_setJoinMode $bits" 1 \
        "Error: zkm_setJoinMode: Flag value can't be more than 31 or less then 0.\n Set inps ---> \[FAILED\]\n" \
        "Error: zkm_setJoinMode: Flag value can't be more than 31 or less then 0."
}
case {zkm_setJoinMode} 0 ""
case {zkm_setJoinMode 1 2} 0 "Warning: zkm_setJoinMode: too much arguments.\n"

case {zkm_setWorkingMode NB2} 0 ""
case {zkm_setWorkingMode zk} 0 ""
case {zkm_setWorkingMode} 0 ""
case {zkm_setWorkingMode zk nb} 0 "Warning: zkm_setWorkingMode: Too much arguments.\n"

case {zkm_setMappingMode} 1 "Error: zkm_setMappingMode: Incorrect number of arguments. Should be 1.\n"
case {zkm_setMappingMode 0 1} 1 "Error: zkm_setMappingMode: Incorrect number of arguments. Should be 1.\n"
case {zkm_setMappingMode 3} 1 "Error: zkm_setMappingMode: Incorrect argument. Should be: '0' - without mapping, '1' - map if possible, '2' - for only library elements (error if not possible).\n"
foreach mode {0 1 2} {
    case "zkm_setMappingMode $mode" 0 ""
}

foreach mode {0 1 2 3} {
    case "zkm_setLibraryMode $mode" 0 ""
}
case {zkm_setLibraryMode} 0 ""
case {zkm_setLibraryMode 1 2} 0 "Warning: zkm_setLibraryMode: Too much arguments.\n"
case {zkm_setLibraryMode 7} 1 "Error: Setting library mode: Mode must be 0, 1, 2 or 3.\n"
case {zkm_setLibraryMode -1} 1 "Error: Setting library mode: Mode must be 0, 1, 2 or 3.\n"

foreach word {p pin b bus} {
    case "zkm_setLibPinsFormat $word" 0 ""
}
case {zkm_setLibPinsFormat} 1 "Error: zkm_setLibPinsFormat: Wrong arguments list. Should be 2. Call 'zkm_help zkm_setLibPinsFormat' for additional information.\n"
case {zkm_setLibPinsFormat PIN} 1 "Error: zkm_setLibPinsFormat: Unknown format 'PIN'. Call 'zkm_help zkm_setLibPinsFormat' for additional information.\n"
foreach word {n no_format b bin o oct h hex d dec} {
    case "zkm_setLibValuesFormat $word" 0 ""
}
case {zkm_setLibValuesFormat h x} 1 "Error: zkm_setLibValuesFormat: Wrong arguments list. Should be 2. Call 'zkm_help zkm_setLibValuesFormat' for additional information.\n"
case {zkm_setLibValuesFormat HEX} 1 "Error: zkm_setLibValuesFormat: Unknown format 'HEX'. Call 'zkm_help zkm_setLibValuesFormat' for additional information.\n"

# Cell-list commands.
foreach command {zkm_setIoCells zkm_setLeCells zkm_setMacroCells zkm_setControlCells} {
    case "$command" 1 "Error: zkm_setCells: not enough arguments. Should be 1 or more names.\n"
    case "$command A" 0 ""
    case "$command B C" 0 ""
}
case {zkm_setAsClock} 0 ""
case {zkm_setAsClock clk {} rst} 0 ""
case {zkm_setLocalClockPorts} 1 "Error: zkm_setLocalClockPorts: Wrong arguments list.\n"
case {zkm_setLocalClockPorts CK CK2} 0 ""
case {zkm_addToClockList} 1 "Error: zkm_addToClockList: Not enough arguments. Should be 1.\n"
case {zkm_addToClockList -r -s --set --reset x -} 0 ""
case {zkm_addToClockList -x} 0 "\nWARNING: Unknow command: -x\n"

# Data commands.
case {zkm_setInoutTypeData a} 1 "Error: zkm_setInoutTypeData: Wrong arguments list.\n"
case {zkm_setInoutTypeData a b c d} 1 "Error: zkm_setInoutTypeData: Wrong arguments list.\n"
case {zkm_setInoutTypeData a b} 0 ""
case {zkm_setInoutTypeData a b c} 0 ""
case {zkm_setInoutData a} 1 "Error: zkm_setInoutData: Wrong arguments list.\n"
case {zkm_setInoutData a b} 0 ""
case {zkm_setSecondaryOutput o=LE=P} 0 ""
case {zkm_setSecondaryOutput} 0 ""
case {zkm_setSecondaryOutput a b} 1 "Error: zkm_setSecondaryOutput: Too much arguments. Should be 1.\n"
case {zkm_setTableFlagTemplate} 1 "Error: zkm_setTableFlagTemplate: Not enough arguments. Should be 1.\n"
case {zkm_setTableFlagTemplate a b} 1 "Error: zkm_setTableFlagTemplate: Not enough arguments. Should be 1.\n"
case {zkm_setTableFlagTemplate {INIT[#]}} 0 ""

# Template commands: good words, unknown options, and the word-count checks.
case {zkm_setLutTemplate} 1 "Error: zkm_setLutTemplate: Not enough arguments. Should be 2 or more.\n"
case {zkm_setLutTemplate -c LE -i a=A b=B -o y=Y -f F1=0 F2} 0 ""
case {zkm_setLutTemplate -c LE --bogus x -i a=A} 0 "\nWARNING: Unknow command: --bogus\n"
case {zkm_setLutTemplate -c LE -d} 0 ""
case {zkm_setDffTemplate} 1 "Error: zkm_setDffTemplate: Not enough arguments. Should be 2 or more.\n"
case {zkm_setDffTemplate -c LE -i d=D clk=CLK r=R -o q=Q -s clk=clock r=reset} 0 ""
case {zkm_setDffTemplate -c LE -d -r clock -x} 0 "\nWARNING: Unknow command: -x\n"
case {zkm_setLutTemplate abc} 1 "Error: zkm_setLutTemplate: Unexpected word 'abc': options start with '-'. The template is kept.\n"
case {zkm_setDffTemplate 1} 1 "Error: zkm_setDffTemplate: Unexpected word '1': options start with '-'. The template is kept.\n"
case {zkm_addIoTemplate} 1 "Error: zkm_addIoTemplate: Not enough arguments. Should be 2 or more.\n"
case {zkm_addIoTemplate -lc IBUF -c IO -d in -r clock -i a=A -o x=X --default} 0 ""
case {zkm_addIoTemplate -lc OBUF -d out -r 0 --single -ctrl CTRL -inv A} 0 ""
case {zkm_addIoControlTemplate} 1 "Error: zkm_addIoControlTemplate: Not enough arguments. Should be 2 or more.\n"
case {zkm_addIoControlTemplate -c CTRL -d o} 0 ""
case {zkm_addIoControl} 1 "Error: zkm_addIoControl: Not enough arguments. Should be 2 or more.\n"
case {zkm_addIoControl -lc OBUF -i OE=BUFX.O -m OE=I} 0 ""
case {zkm_bindIoToPorts -c IO -mp} 1 "Error: zkm_bindIoToPorts: Not enough arguments. Should be 2 or more.\n"
case {zkm_bindIoToPorts -lc IBUF -mp a b} 0 ""
case {zkm_addBuffer a} 1 "Error: zkm_addBuffer: Not enough arguments. Should be at least 3.\n"

# Pin roles and supply-net pin sets.
case {zkm_setPinRole} 1 "Error: zkm_setPinRole: Not enough arguments. Should be 2 or more.\n"
case {zkm_setPinRole -lc DFFR --role CK=clk R=rst} 0 ""
case {zkm_setPinRole --role D=d --libcell A B} 0 ""
case {zkm_setPinRole -r D=d} 0 ""
case {zkm_setPinsWithSupplyNet -c} 1 "Error: zkm_setPinsWithSupplyNet: Not enough arguments. Should be 2 or more.\n"
case {zkm_setPinsWithSupplyNet -c LE -r gnd -i A B.*} 0 ""
case {zkm_setPinsWithSupplyNet -c LE -r clock -i A} 1 "Warning: zkm_setPinWithSupplyNet command: Role is missing."
case {zkm_setPinsWithSupplyNet -r vdd -i A} 1 "Warning: zkm_setPinWithSupplyNet command: Cell name is missing."
case {zkm_setPinsWithoutSupplyNet -c} 1 "Error: zkm_setPinsWithoutSupplyNet: Not enough arguments. Should be 2 or more.\n"
case {zkm_setPinsWithoutSupplyNet -c LE -r 1 -o Y} 0 ""
case {zkm_setPinsWithoutSupplyNet -c LE -i Y} 1 "Warning: zkm_setPinWithoutSupplyNet command: Role is missing."
case {zkm_hideWarnings} 0 ""
# A hidden warning is still the message of the failed command.
case {zkm_setPinsWithoutSupplyNet -i Y} 1 "" "Warning: zkm_setPinWithoutSupplyNet command: Cell name is missing."
case {zkm_hideWarnings 0} 0 ""

# Library commands.
case {zk_lib_cell A B C} 1 "Error: zk_lib_cell: Wrong arguments list.\n"
case {zk_lib_cell A B C D E F G} 1 "Error: zk_lib_cell: Wrong arguments list.\n"
case {zk_lib_ip A B C} 1 "Error: zk_lib_ip: Wrong arguments list.\n"
case {zkm_addLib} 1 "Error: zkm_addLib: Wrong arguments list.\n"
# A file that cannot be evaluated leaves Tcl's message.
set unreadable {couldn't read file "missing.tcl": no such file or directory}
case {zkm_addLib missing.tcl} 1 "  TCL Lib ---> \[FAILED\] : missing.tcl\n" $unreadable
case {zkm_readCDL a b} 1 "Error: zkm_readCDL: Wrong arguments list.\n"
case {zkm_readCDL missing.tcl} 1 "  TCL Lib ---> \[FAILED\]\n" $unreadable
set inner [file join $tmpdir inner.tcl]
writeFile $inner "puts inner\n"
case [list zkm_script $inner] 0 "\tScript\ninner\n\n   Script ---> \[OK\]\n"
case {zkm_script missing.tcl} 1 "\tScript\n   Script ---> \[FAILED\]\n" $unreadable
case {zkm_script} 1 "\tScript\n   Script ---> \[FAILED\]\n" "Error: zkm_script: Wrong arguments list."

# Generators with a mapper object but nothing read.
case {zkm_genDot a b} 1 "Error: zkm_genDot: Wrong arguments list.\n"
case {zkm_genDot {}} 1 "Error: zkm_genDot: No netlist has been read (zkm_read).\n"

# Help.
case {help zkm_hideWarnings} 0 "\nWARNING: Unknow command: zkm_hideWarnings;\n$frame"
case {zkm_help zkm_genDot extra} 0 "\nWARNING: Unknow command: zkm_genDot;\n$frame"

# Hostile words: numbers that are no decimal numbers or do not fit, and Tcl
# files that are no regular files (a FIFO would block) or are huge.
foreach {command word} {zkm_setJoinMode 0x1f zkm_setJoinMode abc zkm_setJoinMode {} zkm_setJoinMode 9999999999999999999} {
    case [list $command $word] 1 "Error: $command: '$word' is not a decimal number.\n Set inps ---> \[FAILED\]\n" \
        "Error: $command: '$word' is not a decimal number."
}
case {zkm_setMaxLutInputs 4x} 1 "Error: zkm_setMaxLutInputs: '4x' is not a decimal number.\n Set inps ---> \[FAILED\]\n" \
    "Error: zkm_setMaxLutInputs: '4x' is not a decimal number."
case {zkm_setMaxClocksNumber 4294967297} 1 "Error: zkm_setMaxClocksNumber: Value can't be more than 2147483647.\n"
case {zkm_setMaxLEGlobalWires 4294967297} 1 "Error: zkm_setMaxLEGlobalWires: Value can't be more than 4294967295.\n"
case {zkm_setMaxLEGlobalWires 4294967295} 0 ""
case {zkm_setLibraryMode all} 1 "Error: zkm_setLibraryMode: 'all' is not a decimal number.\n"
case {zkm_setLibraryMode 4294967296} 1 "Error: Setting library mode: Mode must be 0, 1, 2 or 3.\n"
set fifo [file join $tmpdir fifo.tcl]
exec mkfifo $fifo
foreach command {zkm_addLib zkm_readCDL} {
    foreach file [list /dev/zero $fifo $tmpdir] {
        set result [expr {$command eq "zkm_addLib" ? "  TCL Lib ---> \[FAILED\] : $file\n" : "  TCL Lib ---> \[FAILED\]\n"}]
        case [list $command $file] 1 "Error: $command: '$file' is not a regular file.\n$result" \
            "Error: $command: '$file' is not a regular file."
    }
}
case [list zkm_script $fifo] 1 "\tScript\nError: zkm_script: '$fifo' is not a regular file.\n   Script ---> \[FAILED\]\n" \
    "Error: zkm_script: '$fifo' is not a regular file."
set huge [file join $tmpdir huge.tcl]
set f [open $huge w]
chan truncate $f [expr {(256 << 20) + 1}]
close $f
case [list zkm_addLib $huge] 1 \
    "Error: zkm_addLib: '$huge' holds 268435457 bytes; Quilda evaluates Tcl files of up to 268435456 bytes.\n  TCL Lib ---> \[FAILED\] : $huge\n" \
    "Error: zkm_addLib: '$huge' holds 268435457 bytes; Quilda evaluates Tcl files of up to 268435456 bytes."

# Reading and generating with the demo's settings: the netlist is a copy in
# the test folder, so that the default outputs land there.
case {zkm_destroy} 0 "  Destroy ---> \[OK\]\n"
set demo [file join $env(TERRANT_SOURCE_DIR) demo quilda]
set netlist [file join $tmpdir cnt.gate.v]
file copy -force [file join $demo cnt.gate.v] $netlist
foreach setting {{zkm_setIoCells IO} {zkm_setLeCells LE} {zkm_setTableFlagTemplate INIT<#>} {zkm_setMappingMode 0}
    {zkm_setLutTemplate -c LE -i I0=I0 I1=I1 I2=I2 I3=I3 -o O=O}
    {zkm_setDffTemplate -c LE -i d=D clk=CLK r=R s=S -o q=Q -s clk=clock r=reset s=set}
    {zkm_addIoTemplate -lc ibuf -d in -r data} {zkm_addIoTemplate -lc ibuf -d in -r clock}
    {zkm_addIoTemplate -lc obuf -d out -r data}} {
    case $setting 0 ""
}
set lib [file join $demo sketch_lib.tcl]
case [list zkm_addLib $lib] 0 "  TCL Lib ---> \[OK\] : $lib\n"
case {zkm_read {}} 1 "Incorrect file name!\n  Parsing ---> \[FAILED\]\n" "Incorrect file name!"
case {zkm_read missing.v} 1 "Error: File not exists or it is a directory:\nmissing.v\n  Parsing ---> \[FAILED\]\n" \
    "Error: File not exists or it is a directory:\nmissing.v"
case [list zkm_read $tmpdir] 1 "Error: File not exists or it is a directory:\n$tmpdir\n  Parsing ---> \[FAILED\]\n" \
    "Error: File not exists or it is a directory:\n$tmpdir"
case {zkm_genZkFiles} 1 "Error: zkm_genZkFiles: No netlist has been read (zkm_read).\n"
case [list zkm_read $netlist] 0 "  Parsing ---> \[OK\] : $netlist\n"
set again "Error: zkm_read: A netlist has already been read. Call zkm_destroy before reading another one."
case [list zkm_read $netlist] 1 "$again\n  Parsing ---> \[FAILED\]\n" $again
set one [file join $tmpdir one.tcl]
case [list zkm_genZkFiles -l $one -n $one] 1 "Error: zkm_genZkFiles: The library and the netlist name one file: $one\n"
case [list zkm_genZkFiles -n $netlist] 1 \
    "Error: zkm_genZkFiles: $netlist is the netlist that was read; it is not overwritten.\n"
set nowhere [file join $tmpdir missing folder]
set noFolder "(No such file or directory)"
case [list zkm_genZkFiles -l $nowhere/x.tcl] 1 "Error: Unable to write file: $nowhere/x.tcl $noFolder\n  Library ---> \[FAILED\]\n" \
    "Error: Unable to write file: $nowhere/x.tcl $noFolder"
case [list zkm_genZkFiles -n $nowhere/x.tcl] 1 \
    "Error: Unable to write file: $nowhere/x.tcl $noFolder\n  Netlist ---> \[FAILED\] : neither file was replaced\n" \
    "Error: Unable to write file: $nowhere/x.tcl $noFolder"
case [list zkm_genVerilog -n $nowhere/x.v] 1 "Error: Unable to write file: $nowhere/x.v $noFolder\n  Verilog ---> \[FAILED\]\n" \
    "Error: Unable to write file: $nowhere/x.v $noFolder"
case [list zkm_genDot $nowhere/x.gv] 1 "Error: Unable to write file: $nowhere/x.gv $noFolder\n  Dot ---> \[FAILED\]\n" \
    "Error: Unable to write file: $nowhere/x.gv $noFolder"

case {zkm_destroy} 0 "  Destroy ---> \[OK\]\n"
case {zkm_destroy} 0 "  Destroy ---> \[OK\] : nothing to destroy\n"

set script ""
set index 0
foreach c $cases {
    append script "puts {@@case $index}\nset rc \[catch {[lindex $c 0]} message\]\n"
    append script "puts \"@@rc \$rc\"\nif {\$rc} {puts \"@@message <\$message>\"}\n"
    incr index
}
lassign [runScript commands $script] status out
check "status" $status 0
set chunks [lrange [split [string map [list "@@case " \x01] $out] \x01] 1 end]
check "all cases ran" [llength $chunks] [llength $cases]
foreach chunk $chunks {
    if {![regexp {^(\d+)\n(.*)@@rc (\d+)\n(?:@@message <(.*)>\n)?$} $chunk -> index text rc message]} {
        check "case output" $chunk "<case marker>"
        continue
    }
    lassign [lindex $cases $index] command expectedRc expectedText expectedMessage
    check "$command: rc" $rc $expectedRc
    check "$command: output" $text $expectedText
    if {$rc == 1} {
        check "$command: message" $message $expectedMessage
    }
}

finish
