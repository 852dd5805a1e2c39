# Internal forms of a harness's variable outlived the input where its text
# stayed (eight inputs of this took 1.77 GB): each input starts from new
# values.
catch {lindex $::tcl_platform(platform) [string repeat "0 " 1000000]}
set x $::tcl_platform(platform)
for {set i 0} {$i < 50000} {incr i} {set x [lindex $x 0]}
