# Namespaces, commands and variables whose names Tcl's full names misread
# (`:x` is `:::x`, read as `::x`) or that hold blanks and glob characters.
if {[llength [namespace children :: *leak*]] || [llength [info commands :leak*]]
    || [llength [namespace eval ::tcl {info commands :leak*}]] || [llength [info vars :leak*]]
    || [llength [namespace eval ::tcl {info vars :leak*}]]} {
    while 1 {}
}
