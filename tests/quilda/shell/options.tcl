# Command-line options, the banner, script and interactive runs, and the
# layout of every help text.
source [file join [file dirname [info script]] harness.tcl]

set version [lindex [lindex [runQuilda -v] 1] 1]
set versionLine "Quilda $version\n"
set frame "[string repeat * 80]\n\n"
proc optionError {word} {
    return "Error: Options processing: Icorrect option '$word'. Use '--help' option to find the options you need.\n"
}

# Option runs: words, expected status 0 and the expected output.
lassign [runQuilda -h] status help
check "-h status" $status 0
checkFramed "-h" $help
check "-h text" [helpLines $help] [list \
    "    Quilda $version help" "" "    Options list:" "" "    --help      Prints this help." "     -h" "" \
    "    --tcl-help  Prints the help for the tcl commands this program can process." "     -th" "" \
    "    --version   Prints the version of the program." "     -v" ""]
check "--help equals -h" [runQuilda --help] [list 0 $help]

lassign [runQuilda --tcl-help] status list
checkFramed "command list" $list
set listLines [helpLines $list]
check "command list header" [lindex $listLines 0] "    Quilda Tcl-commands list:"
check "command list first entry" [lrange $listLines 1 5] \
    [list "" "     zkm_script" "     Execute the commands in the script file." "" "     zkm_setWorkingMode"]
check "command list ends with two frames" [string range $list end-[expr {2 * [string length $frame]} - 1] end] \
    "$frame$frame"

lassign [runQuilda {--tcl-help zkm_read}] status read
check "--tcl-help zkm_read" $read \
    "$frame[format %-80s "     zkm_read < file_name >"]\n[format %-80s "     Read file with lut synthesized scheme description."]\n[string repeat " " 80]\n$frame$frame"

foreach {words expected} [list \
    -v $versionLine \
    --version $versionLine \
    {-v -h} "$versionLine$help" \
    -x [optionError -x] \
    {-x -y} "[optionError -x][optionError -y]" \
    {-v script.tcl} "$versionLine[optionError script.tcl]" \
    {--tcl-help -v} "$list$versionLine" \
    {-th zkm_read} $read \
    -tv "Tcl [info tclversion]\n" \
    --tcl-version "Tcl [info tclversion]\n" \
    {--tcl-help zkm_hideWarnings} "\nWARNING: Unknow command: zkm_hideWarnings;\n$frame" \
    {--tcl-help ZKM_READ} "\nWARNING: Unknow command: ZKM_READ;\n$frame" \
] {
    check "options $words" [runQuilda $words] [list 0 $expected]
}

# Every help entry is framed and padded, and the shell's help prints it too.
set entries {zkm_script zkm_setWorkingMode zkm_addLib zkm_setMaxLutInputs zkm_setJoinMode zkm_setAsClock
    zkm_addBuffers zkm_destroy zkm_read zkm_genZkFiles zkm_genVerilog zkm_setIoCells zkm_setLeCells
    zkm_setMacroCells zkm_activateDebugMode zkm_setTableFlagTemplate zkm_setLutTemplate zkm_setDffTemplate
    zkm_addIoTemplate zkm_setSecondaryOutput zkm_addToClockList zkm_setLibraryMode zkm_setBlackBoxMode
    zkm_setPinRole zkm_nbSetResynthesisEnabled zkm_setInoutTypeData zkm_setInoutData
    zkm_setGlobalToLogicEnabled zkm_setLibValuesFormat zkm_setLibPinsFormat zkm_exportDotFile}
check "31 entries" [llength $entries] 31
set words {}
set script ""
foreach name $entries {
    lappend words --tcl-help $name
    append script "help $name\n"
}
lassign [runQuilda $words] status allEntries
checkFramed "all entries" $allEntries
set closing "\n$frame$frame"
check "31 entries, each closed by two frames" \
    [expr {([string length $allEntries] - [string length [string map [list $closing ""] $allEntries]]) / [string length $closing]}] 31
check "no unknown entry" [string first WARNING $allEntries] -1
set expectedShell $allEntries
append script "puts rc=\[catch {zkm_help zkm_read zkm_script}\]\n"
append expectedShell $read "rc=0\n"
check "help in the shell" [runScript help $script] [list 0 $expectedShell]

lassign [runQuilda {--tcl-help zkm_setJoinMode}] status joinMode
check "zkm_setJoinMode entry" [helpLines $joinMode] [list \
    "     zkm_setJoinMode < mode >" \
    "     Sets join process mode (from 0 to 31). Values:" \
    "         0x00  (0) --- NO_JOIN" \
    "         0x01  (1) --- DATA_JOIN" \
    "         0x02  (2) --- CLK_JOIN" \
    "         0x04  (4) --- SET_JOIN" \
    "         0x08  (8) --- RST_JOIN" \
    "         0x0F (15) --- ALL_INPUTS_JOIN" \
    "         0x10 (16) --- MULTIPLE_JOIN" \
    "         0x1F (31) --- ALL_JOIN_FEATURES" \
    "" \
    "     Example:" \
    "     zkm_setJoinMode 17 --- enables joining by DATA input and multiple joining" \
    "     zkm_setJoinMode 14 --- enables joining by CLOCK, SET and RESET inputs" \
    "     zkm_setJoinMode 2  --- enables joining only by CLOCK input" \
    ""]

lassign [runQuilda {--tcl-help zkm_setDffTemplate}] status dff
set dffLines [helpLines $dff]
set at [lsearch -glob $dffLines "*--specs*"]
check "specs block" [lrange $dffLines $at [expr {$at + 7}]] [list \
    "     --specs     < specified_list >  Specify list. Format <port_name=role>:" \
    "      -s         < specified_list >  \"a=Data clk=clock  r=reset ...\"" \
    "                                     Roles:" \
    "                                     (default) data: data, d" \
    "                                     clock: clock, clk, c" \
    "                                     reset: reset, rst, r, clear, clr" \
    "                                     set: set, s" \
    ""]

# Scripts: banner first, argv/argc, status 0 or 1.
check "script argv" [runScript args {puts "$argc [list $argv]"} a {b c}] [list 0 "2 {a {b c}}\n"]
check "script error" [lindex [runScript failing "puts before\nerror boom\nputs after\n"] 0] 1
check "script error output" [lindex [runScript failing "puts before\nerror boom\nputs after\n"] 1] "before\n"

# Interactive runs read standard input; .zkrc in the working folder comes first.
set b [banner]
set commands "puts \[lsort \[info commands zkm_*\]\]\n"
lassign [runQuilda {} $commands] status out
check "interactive status" $status 0
check "interactive banner" [string range $out 0 [string length $b]-1] $b
check "55 zkm_ commands" [llength [string range $out [string length $b] end]] 55
check "all commands" [lsort [list {*}[string range $out [string length $b] end] zk_lib_cell zk_lib_ip help]] \
    [lsort {zkm_activateDebugMode zkm_hideWarnings zkm_setLibraryMode zkm_setBlackBoxMode zkm_readCDL
        zkm_setWorkingMode zkm_setJoinMode zkm_setMaxLutInputs zkm_setMaxLEGlobalWires
        zkm_setMaxLEGlobalWireConnections zkm_setMaxClocksNumber zkm_setAsClock zkm_addBuffers zkm_script
        zkm_destroy zkm_read zkm_genZkFiles zkm_genVerilog zkm_addLib zkm_setTableFlagTemplate zkm_setIoCells
        zkm_setLeCells zkm_setMacroCells zkm_setControlCells zkm_setLutTemplate zkm_setDffTemplate
        zkm_addIoTemplate zkm_addIoControlTemplate zkm_addIoControl zkm_addBuffer zkm_bindIoToPorts
        zkm_setPinsWithSupplyNet zkm_setPinsWithoutSupplyNet zkm_setPinRole zkm_addToClockList
        zkm_setSecondaryOutput zkm_nbSetResynthesisEnabled zkm_setMappingMode zkm_setInoutTypeData
        zkm_setInoutData zkm_setGlobalToLogicEnabled zkm_setFeedbacksEnabled zkm_joinWithClockDriverDisabled
        zkm_passZAsGnd zkm_passZAsVdd zkm_passXAsGnd zkm_passXAsVdd zkm_setIoProcUsingMode
        zkm_setLocalClockPorts zk_lib_cell zk_lib_ip zkm_genDot zkm_prototype zkm_setLibPinsFormat
        zkm_setLibValuesFormat zkm_setLibSkipZeroFlags zkm_help help}]

set rcDir [file join $tmpdir rc]
file mkdir $rcDir
writeFile [file join $rcDir .zkrc] "puts {from zkrc}\nzkm_destroy\n"
check "zkrc sourced first" [runQuilda {} "puts typed\n" $rcDir] [list 0 "${b}from zkrc\n  Destroy ---> \[OK\] : nothing to destroy\ntyped\n"]
set scriptPath [file join $tmpdir norc.tcl]
writeFile $scriptPath "puts script\n"
check "zkrc not sourced for a script" [runQuilda [list $scriptPath] "" $rcDir] [list 0 "${b}script\n"]

finish
