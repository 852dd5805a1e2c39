if {"leak*" in [namespace eval ::tcl {namespace export}]} {while 1 {}}
