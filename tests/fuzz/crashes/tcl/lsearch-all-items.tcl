set l x
for {set i 0} {$i < 23} {incr i} {lappend l {*}$l}
catch {lsearch -all $l x}
catch {lsearch -al -inline $l x}
catch {lsearch -all -exact $l x}
