# What one input may leave behind; every later input must not see it.
catch {set ::tcl_platform(leak) 1}
catch {set ::tcl::leak 1}
catch {set ::oo::leak 1}
catch {set ::tcl::string::leak 1}
catch {set ::leakglobal 1}
catch {array set ::leakarray {a 1}}
catch {info script leak.tcl}
catch {proc ::leakproc {} {}}
catch {proc ::tcl::leakproc {} {}}
catch {proc ::tcl::string::leak {} {}}
catch {proc :leakp {} {}}
catch {proc {leak p*[x]} {} {}}
catch {set :leakv 1}
catch {set {leak v*[x]} 1}
# Not offered: each is an error and leaves nothing.
catch {namespace eval ::tcl {variable declared}}
catch {namespace eval ::leakns {}}
catch {package provide leak 1.0}
catch {package prefer latest}
catch {proc leakhandler {cmd args} {return {initialize finalize watch read}}; chan create read leakhandler}
catch {oo::object create :leakobject}
catch {oo::class create ::LeakClass}
catch {oo::object destroy}
catch {[info object namespace ::oo::object]::my destroy}
catch {namespace eval ::tcl {upvar #0 leaktarget leaklink}}
catch {expr {srand(99)}}
catch {interp create leakchild}
catch {trace add variable ::leakglobal write {}}
catch {rename set leakset}
