set s [string repeat x 500000]
set c [string repeat y 40000]x
catch {string trim $s $c}
catch {string trimleft $s $c}
catch {string trimright $s $c}
