# Constrained-random instruction stream for the RV32I core (rv32i.v), for the
# equivalence harness's --stimulus: every cycle a random valid instruction
# on imem_rdata (now and then a random word, mostly illegal) and random load
# data on dmem_rdata. Registers are written by every class, so later stores,
# branches and jumps show them on the outputs. Variable (--set): cycles, the
# length of the stream (1500).
if {![info exists cycles]} {
    set cycles 1500
}
proc field {bits} {
    return [random $bits]
}
proc instruction {} {
    set rd [field 5]
    set rs1 [field 5]
    set rs2 [field 5]
    set f3 [field 3]
    set pick [expr {int(rand() * 100)}]
    if {$pick < 30} {
        # OP-IMM: shifts with their legal upper bits.
        set imm [field 12]
        if {$f3 == 1} {
            set imm [field 5]
        } elseif {$f3 == 5} {
            set imm [expr {[field 5] | (rand() < 0.5 ? 0x400 : 0)}]
        }
        return [expr {$imm << 20 | $rs1 << 15 | $f3 << 12 | $rd << 7 | 0x13}]
    } elseif {$pick < 50} {
        # OP: SUB and SRA have bit 30.
        set f7 [expr {($f3 == 0 || $f3 == 5) && rand() < 0.5 ? 0x20 : 0}]
        return [expr {$f7 << 25 | $rs2 << 20 | $rs1 << 15 | $f3 << 12 | $rd << 7 | 0x33}]
    } elseif {$pick < 60} {
        set f3 [lindex {0 1 2 4 5} [expr {int(rand() * 5)}]]
        return [expr {[field 12] << 20 | $rs1 << 15 | $f3 << 12 | $rd << 7 | 0x03}]
    } elseif {$pick < 70} {
        set f3 [expr {int(rand() * 3)}]
        set imm [field 12]
        return [expr {($imm >> 5) << 25 | $rs2 << 20 | $rs1 << 15 | $f3 << 12 | ($imm & 31) << 7 | 0x23}]
    } elseif {$pick < 80} {
        set f3 [lindex {0 1 4 5 6 7} [expr {int(rand() * 6)}]]
        return [expr {[field 7] << 25 | $rs2 << 20 | $rs1 << 15 | $f3 << 12 | [field 5] << 7 | 0x63}]
    } elseif {$pick < 85} {
        return [expr {[field 20] << 12 | $rd << 7 | (rand() < 0.5 ? 0x37 : 0x17)}]
    } elseif {$pick < 90} {
        return [expr {[field 20] << 12 | $rd << 7 | 0x6f}]
    } elseif {$pick < 95} {
        return [expr {[field 12] << 20 | $rs1 << 15 | $rd << 7 | 0x67}]
    } elseif {$pick < 97} {
        return [expr {[field 25] << 7 | (rand() < 0.5 ? 0x0f : 0x73)}]
    }
    return [random 32]
}

drive reset_n 0 imem_rdata 0x13 dmem_rdata 0
cycle 2
drive reset_n 1
for {set i 0} {$i < $cycles} {incr i} {
    drive imem_rdata [instruction] dmem_rdata [random 32]
    cycle
}
