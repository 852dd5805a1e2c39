# What one input may leave behind; every later input must not see it.
catch {set ::tcl_platform(leak) 1}
catch {namespace eval ::tcl {variable leak 1}}
catch {set ::oo::leak 1}
catch {set ::tcl::clock::leak 1}
catch {set ::leakglobal 1}
catch {namespace eval ::tcl {variable declared}}
catch {package provide leak 1.0}
catch {package ifneeded leakneeded 2.0 {set x 1}}
catch {package ifneeded Tcl 9.9 {set x 1}}
catch {package unknown leakunknown}
catch {proc leakhandler {cmd args} {return {initialize finalize watch read}}; chan create read leakhandler}
catch {info script leak.tcl}
catch {proc ::leakproc {} {}}
catch {proc ::tcl::leakproc {} {}}
catch {namespace eval ::leakns {}}
catch {namespace eval :leakcolon {namespace eval :inner {}}}
catch {namespace eval {leak ns*[x]} {}}
catch {proc :leakp {} {}}
catch {namespace eval ::tcl {proc :leakp {} {}; variable :leakv 1}}
catch {set :leakv 1}
catch {oo::object create :leakobject}
catch {namespace eval ::tcl {namespace export leak*}}
catch {expr {srand(99)}}
catch {namespace eval ::tcl {upvar #0 leaktarget leaklink}}
catch {oo::class create ::LeakClass}
catch {oo::object destroy}
