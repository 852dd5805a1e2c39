# One compiled step of 64 copies of a 32 MB value (2.05 GB, under Tcl's 2 GB
# bound of a value, so Tcl tries to allocate it): in a build without
# AddressSanitizer and without a cap on Tcl's allocations it took 4.4-6.1 s
# of CPU time and 30-38 s of wall time.
proc f {} {
    set a [string repeat x 16000000]
    set b $a$a
    set x "$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b$b"
}
f
