# Commands that end the process, and the destroy lines.
source [file join [file dirname [info script]] harness.tcl]

# Each case: script text, expected status, expected output after the banner.
foreach {name script status expected} {
    mode-foo {zkm_setWorkingMode foo
puts never} 1 "Error: zkm_setWorkingMode: Can't find mode 'foo'.\n"
    mode-sketch {zkm_setWorkingMode sketch} 1 "Error: zkm_setWorkingMode: Can't find mode 'sketch'.\n"
    mode-after-output {puts first
zkm_setWorkingMode NB
zkm_setWorkingMode x} 1 "first\nError: zkm_setWorkingMode: Can't find mode 'x'.\n"
    template-type {zkm_setLutTemplate -lc} 1 "Error: Type not setted\n"
    template-cell {zkm_setDffTemplate -c -i a=A} 1 "Error: Cell not setted\n"
    template-control {zkm_addIoTemplate -ctrl} 1 "Error: Cell not setted\n"
    template-direction {zkm_addIoTemplate -lc IB -d up} 1 "Error: Unknown direction 'up' setted\n"
    template-role {zkm_addIoTemplate -lc IB -r fast} 1 "Error: Unknown role 'fast' setted\n"
    template-specs {zkm_setDffTemplate -c LE -i clk=CLK -s clk} 1 "Error: incorrect values setted: 'clk'\n"
    template-specs-role {zkm_setDffTemplate -c LE -i clk=CLK -s clk=vdd} 1 "Error: Unknown role 'clk=vdd' setted\n"
    template-map {zkm_addIoControl -c IO -i OE=B -m OE} 1 "Error: incorrect values setted: 'OE'\n"
    template-flags {zkm_setLutTemplate -c LE -f a=1=0} 1 "Error: Cannot parse flag 'a=1=0'\n"
    template-flag-value {zkm_setLutTemplate -c LE -f a=yes} 1 "Error: Cannot parse flag 'a=yes'\n"
    control-template {zkm_addIoControlTemplate -d out} 1 "Error: zkm_addIoControlTemplate command: Cell and library cell are not specified. You need specify at least one of these fields.\n"
    pinrole-last {zkm_setPinRole -c LE -r} 1 "Error while parse zkm_setPinRole command!\n"
    pinrole-option {zkm_setPinRole --type X -r A=d} 1 "Error while parse zkm_setPinRole command!\n"
    pinrole-item {zkm_setPinRole -c LE -r CE} 1 "Error while parse zkm_setPinRole command in role option!\n"
    pinrole-enable {zkm_setPinRole --cell LE -r CE=e} 1 "Error: Unknown role 'e' setted\n"
    supply-role {zkm_setPinsWithSupplyNet -c LE -r up -i A} 1 "Error: Unknown role 'up' setted\n"
} {
    check $name [runScript $name $script] [list $status $expected]
}

# A fatal template error destroys the mapper object first.
check "destroyed before the end" [runScript debug-destroy "zkm_activateDebugMode\nzkm_setLutTemplate -f =\n"] \
    [list 1 "Error: Cannot parse flag '='\nDestroying API... \n\tNodes list...\n\tBusses list...\n\tModule inputs list...\n\tAssigns list...\n\tClocks list...\n\tResets list...\n\tSets list...\n\tInout data...\n\tInout data...\n\tWires table...\n\tapi...\nDestroying API is successful.\n"]

set b [banner]
check "destroy twice, interactive" [runQuilda {} "zkm_destroy\nzkm_destroy\n"] \
    [list 0 "$b  Destroy ---> \[OK\] : nothing to destroy\n  Destroy ---> \[OK\] : nothing to destroy\n"]
check "destroy after use" [runQuilda {} "zkm_setJoinMode 3\nzkm_destroy\nzkm_destroy\n"] \
    [list 0 "$b  Destroy ---> \[OK\]\n  Destroy ---> \[OK\] : nothing to destroy\n"]

finish
