# Back-references backtrack: 8.6 s at 2,001 letters, 67 s at 3,001.
catch {regexp {^(a*)\1\1z$} [string repeat a 2001]}
catch {regexp {^(a*)\1\1z$} [string repeat a 3001]}
catch {regexp {(a*)*b} [string repeat a 30]}
catch {regexp -all {a.*b|a} [string repeat a 40000]}
catch {regexp -all {a(.*b)?} [string repeat a 40000]}
catch {regexp -expanded {(a*) * b} [string repeat a 30]}
catch {switch -regexp [string repeat a 2001] {^(a*)\1\1z$} {}}
catch {lsearch -regexp [list [string repeat a 2001]] {^(a*)\1\1z$}}
