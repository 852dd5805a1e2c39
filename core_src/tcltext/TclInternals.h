#pragma once
// Tcl's own records of a command and of an interpreter (tclInt.h of the
// installed Tcl), for the few things Tcl offers no interface for: a
// command's compile and NRE procedures (the guard keeps them and puts its
// check before them), the compiler's state (tclCompile.h: the bytecode of
// a command with its gate), an interpreter's levels, a class's methods
// (oo::object's eval), and the script file and evaluation flag that Tcl's
// `source` sets. Included by the sources of this module only.

#include <tcl.h>

// tclInt.h takes the system's unistd.h only when told it exists.
#ifndef HAVE_UNISTD_H
#define HAVE_UNISTD_H 1
#endif
extern "C" {
#include <tclInt.h>
#include <tclCompile.h>
#include <tclOOInt.h>
}
