# Register traffic for the AES core (aes.v), for the equivalence harness's
# --stimulus: random keys of both lengths loaded and expanded, then blocks
# enciphered and deciphered under each, the status polled while the core
# works and every result word read back. Every register is read once more
# at the end. Variables (--set): blocks, the blocks each way under each key
# (4), and keylens, the key lengths (0 for 128 bits, 1 for 256: both).
if {![info exists blocks]} {
    set blocks 4
}
if {![info exists keylens]} {
    set keylens {0 1}
}
proc write {address data} {
    drive cs 1 we 1 address $address write_data $data
    cycle
    drive cs 0 we 0 write_data 0
}
proc read {address} {
    drive cs 1 we 0 address $address
    cycle
}
# Reads the status while the core works: init takes 11 or 15 clocks, a block
# 10 or 14.
proc poll {count} {
    for {set i 0} {$i < $count} {incr i} {
        read 0x09
    }
    drive cs 0
}
proc block {encipher keylen blocks} {
    write 0x0a [expr {$encipher | $keylen << 1}]
    for {set b 0} {$b < $blocks} {incr b} {
        for {set w 0} {$w < 4} {incr w} {
            write [expr {0x20 + $w}] [random 32]
        }
        write 0x08 2
        poll 16
        for {set w 0} {$w < 4} {incr w} {
            read [expr {0x30 + $w}]
        }
    }
}

drive reset_n 0
cycle 2
drive reset_n 1
cycle
foreach keylen $keylens {
    foreach encipher {1 0} {
        for {set w 0} {$w < 8} {incr w} {
            write [expr {0x10 + $w}] [random 32]
        }
        write 0x0a [expr {$encipher | $keylen << 1}]
        write 0x08 1
        poll 18
        block $encipher $keylen $blocks
        # A write while the core works is ignored.
        write 0x20 [random 32]
        write 0x08 2
        write 0x21 [random 32]
        poll 16
        block [expr {!$encipher}] $keylen $blocks
    }
}
foreach address {0x00 0x01 0x08 0x09 0x0a 0x10 0x20 0x30 0x31 0x32 0x33 0xff} {
    read $address
}
