proc h {args} {return {initialize finalize watch read}}
for {set i 0} {$i < 50000} {incr i} {catch {chan create read h}}
