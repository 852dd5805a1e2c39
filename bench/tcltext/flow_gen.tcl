# A synthesis-script generating procedure as a tool's .tcl template defines
# it: the flow calls it with its words (-compiler yosys -out_script PATH -v
# LIST ... -lut_flow 4 and the tool's options) and it returns the script.
# bench_tcl_guard calls it as the flow does.
proc gen_yosys_script {args} {
    array set opt {-v {} -sv {} -vhdl {} -lib {} -lut_flow {} -lib_flow 0}
    set extra {}
    for {set i 0} {$i < [llength $args]} {incr i} {
        set word [lindex $args $i]
        switch -glob -- $word {
            -lib_flow { set opt(-lib_flow) 1 }
            -v - -sv - -vhdl - -lib - -top - -out_file - -out_script - -compiler -
            -lib_dir - -chip_project - -pvt - -pvt_dir - -lut_flow - -ghdl - -ghdl_lib {
                set opt($word) [lindex $args [incr i]]
            }
            -* { lappend extra $word }
            default { lappend extra $word }
        }
    }
    set lines {}
    foreach file $opt(-v) {
        if {![regexp {\.(v|vh)$} $file]} { error "not a Verilog file: $file" }
        lappend lines "read_verilog [list $file]"
    }
    foreach file $opt(-sv) {
        lappend lines "read_verilog -sv [list $file]"
    }
    if {[llength $opt(-vhdl)] > 0} {
        lappend lines "ghdl $opt(-ghdl)"
    }
    lappend lines "hierarchy -check -top $opt(-top)"
    lappend lines "synth -top $opt(-top) -flatten -run coarse:check"
    if {$opt(-lib_flow)} {
        foreach lib $opt(-lib) {
            set path [file join $opt(-lib_dir) $lib]
            if {[string match *.lib $path]} {
                lappend lines "dfflibmap -liberty $path" "abc -liberty $path"
            }
        }
    } else {
        lappend lines [format "abc -lut %d" $opt(-lut_flow)]
    }
    foreach word $extra {
        if {[regexp {^-(\w+)=(.*)$} $word -> name value]} {
            lappend lines "setattr -set $name [string map {\" \\\"} $value]"
        }
    }
    lappend lines "opt_clean" "write_verilog -noattr -noexpr $opt(-out_file)"
    return [join $lines \n]
}
