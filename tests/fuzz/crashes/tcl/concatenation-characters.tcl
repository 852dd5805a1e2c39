# One compiled step of 120 copies of a 16 MB value (1.92 GB), then a
# character index of it (3.3-3.8 GB): no allocation of more than 256 MB is
# made, and Tcl's panic on the failed one ends the input.
proc f {} {
    set a [string repeat é 8000000]
    set x "$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a$a"
    string index $x 1
    string range $x 1 end
}
f
