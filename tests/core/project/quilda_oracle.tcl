# Reads a Quilda Tcl netlist and library with tclsh and prints what they
# declare: "port DIR NAME" per netlist port and "cell NAME GROUP DIR:PIN..."
# per library cell (pins sorted), "ip NAME" per IP block.
#   tclsh quilda_oracle.tcl NETLIST LIBRARY
lassign $argv netlist library
foreach v {zk_input zk_output zk_inout zk_clock zk_clock_out} { set $v {} }
proc zk_inst {args} {}
proc zk_io {args} {}
source $netlist
foreach {v dir} {zk_input in zk_clock in zk_output out zk_clock_out out zk_inout inout} {
    foreach p [set $v] { puts "port $dir $p" }
}
proc zk_lib_cell {name group pins args} {
    global ZkPinInfo
    array set dirs {}
    foreach entry $ZkPinInfo($group) {
        lassign [split $entry :] pin d
        set dirs($pin) [expr {$d eq "O" ? "out" : "in"}]
    }
    set out {}
    foreach line [split $pins "\n"] {
        set line [string trim $line]
        if {$line eq ""} continue
        set pin [lindex [split $line =] 0]
        lappend out "$dirs($pin):$pin"
    }
    puts "cell $name $group [lsort $out]"
}
proc zk_lib_ip {name args} { puts "ip $name" }
source $library
