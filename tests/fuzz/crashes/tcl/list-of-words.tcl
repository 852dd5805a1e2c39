# A 16 MB text of 8 million words read as a list (2.7 s and 960 MB; 9.1 s and
# 2.6 GB as a path of indices).
set l [string repeat "x " 8000000]
catch {llength $l}
catch {lindex a $l}
catch {lindex $l 0}
catch {lrange $l 0 1}
catch {foreach x $l {}}
catch {expr {"y" in $l}}
catch {array set q $l}
catch {string is list $l}
catch {proc p $l {}}
catch {join $l}
catch {string map $l x}
catch {switch -glob x $l}
catch {lsearch $l y}
set m $l
catch {lappend m y}
