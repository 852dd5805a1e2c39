set d [list [string repeat a 50] 1]
catch {dict keys $d [string repeat *a 9]b}
