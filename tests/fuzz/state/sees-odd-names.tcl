# Commands and variables whose names Tcl's full names misread (`:x` is
# `:::x`, read as `::x`) or that hold blanks and glob characters.
if {[llength [info procs :leak*]] || [llength [info procs leak*]] || [info exists :leakv]
    || [info exists {leak v*[x]}]} {
    while 1 {incr n}
}
