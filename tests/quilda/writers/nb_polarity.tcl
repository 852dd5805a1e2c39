# Flip-flops of every clock, reset and set polarity in working modes NB and
# NB2: each map is equivalent to its netlist (the equivalence harness), or
# refused with the error that names the flip-flop and what to do. NB types
# flip-flops of a rising clock edge only: a reset or set that acts when low
# gets a LUT that inverts it, a falling clock edge or a latch is refused;
# NB2 keeps yosys's types.
#   tclsh nb_polarity.tcl QUILDA
# Ends with "polarity: N cases as expected".
set quilda [lindex $argv 0]
set here [file dirname [file normalize [info script]]]
set data [file join $here data]
set work [file join [pwd] nb_polarity]
file delete -force $work
file mkdir $work

# A netlist of one flip-flop of each type for the clock edge (P or N): the
# plain one, the four with one pin (reset to 0 or to 1, either polarity)
# and the four set/reset ones, with R and S shared by the pins of either
# polarity; two more have a pin that acts when low tied to a constant; a LUT
# gives the first one its data.
proc polarityNetlist {edge} {
    set cells [list _DFF_${edge}_ {} {}]
    foreach r {P N} {
        foreach v {0 1} {
            lappend cells _DFF_${edge}$r${v}_ [expr {$v ? "s" : "r"}] {}
        }
    }
    foreach s {P N} {
        foreach r {P N} {
            lappend cells _DFFSR_${edge}$s${r}_ r s
        }
    }
    lappend cells _DFF_${edge}N0_ 1'b1 {} _DFFSR_${edge}NN_ r 1'b0
    set top [expr {[llength $cells] / 3 - 1}]
    set text "module nbpolarity(clk, r, s, a, q);\n"
    foreach {dir name} {input clk input r input s} {
        append text "  $dir $name;\n  wire $name;\n"
    }
    append text "  input \[$top:0\] a;\n  wire \[$top:0\] a;\n  output \[$top:0\] q;\n  wire \[$top:0\] q;\n  wire d0;\n"
    append text "  \\\$lut  #(\n    .LUT(4'h6),\n    .WIDTH(32'd2)\n  ) x (\n    .A({ a\[1\], a\[0\] }),\n    .Y(d0)\n  );\n"
    set k 0
    foreach {cell reset set} $cells {
        set pins [list .C(clk) .D([expr {$k ? "a\[$k\]" : "d0"}]) .Q(q\[$k\])]
        if {$reset ne ""} {
            lappend pins .R($reset)
        }
        if {$set ne ""} {
            lappend pins .S($set)
        }
        append text "  \\\$$cell  f$k (\n    [join $pins ",\n    "]\n  );\n"
        incr k
    }
    set path [file join $::work polarity_$edge.v]
    set f [open $path w]
    puts -nonewline $f "${text}endmodule\n"
    close $f
    return $path
}

set nbset [list --rtl [file join $data modes nbset.v] --top nbset]
set negedge [file join $work nbset_negedge.v]
set f [open [lindex $nbset 1]]
set rtl [string map {"posedge clk" "negedge clk"} [read $f]]
close $f
set f [open $negedge w]
puts -nonewline $f $rtl
close $f
set latch [file join $work latch.v]
set f [open $latch w]
puts $f "module l(e, d, q);\n  input e;\n  wire e;\n  input d;\n  wire d;\n  output q;\n  wire q;"
puts $f "  \\\$_DLATCH_P_  q_reg (\n    .D(d),\n    .E(e),\n    .Q(q)\n  );\nendmodule"
close $f

set refusal {Error: Parsing \| \d+: %s, which working mode NB cannot map: its flip-flops take the rising clock edge\. Legalise the netlist's flip-flops to positive types \(yosys: dfflegalize -cell \$_DFF_P_ 01 -cell \$_DFF_PP\?_ 01 -cell \$_DFFSR_PPP_ 01\)\.}
set equivalent {equivalent: [1-9][0-9]* checks, 0 mismatches}
set issueCells {--ffcells {-cell $_DFF_N_ 01 -cell $_DFF_NP0_ 01 -cell $_DFFSR_NPP_ 01}}
# name, mode, design, what the run must end with
set cases [list \
    rising_NB NB [list --netlist [polarityNetlist P]] $equivalent \
    rising_NB2 NB2 [list --netlist [polarityNetlist P]] $equivalent \
    falling_NB NB [list --netlist [polarityNetlist N]] \
        [format $refusal {Flip-flop 'f0' \(\$_DFF_N_\) has a falling-edge clock}] \
    falling_NB2 NB2 [list --netlist [polarityNetlist N]] $equivalent \
    nbset_negedge_NB NB [list --rtl $negedge --top nbset {*}$issueCells] \
        [format $refusal {Flip-flop '[^']+' \(\$_DFF(SR)?_NP[0P]_\) has a falling-edge clock}] \
    nbset_negedge_NB2 NB2 [list --rtl $negedge --top nbset {*}$issueCells] $equivalent \
    latch_NB NB [list --netlist $latch] [format $refusal {Latch 'q_reg' \(\$_DLATCH_P_\) is a latch}] \
]
# The harness's folders, also of refused runs, go into the work folder.
cd $work
set passed 0
foreach {name mode design expected} $cases {
    set models "[file join $data sketch_models.v] [file join $data nb_models.v]"
    set status [catch {exec $quilda [file join $here equivalence.tcl] $name {*}$design --mode $mode \
        --settings [file join $data modes map_lut3.tcl] --lut 3 --clock clk --tcl --models $models 2>@1} out]
    if {![regexp -line -- $expected $out] || $status != ($expected ne $equivalent)} {
        puts "FAIL: $name (status $status, expected a line matching $expected):\n$out"
        exit 1
    }
    puts "$name: [lindex [regexp -inline -line -- $expected $out] 0]"
    incr passed
}
cd ..
file delete -force $work
puts "polarity: $passed cases as expected"
