# Compiling a regular expression: nested and many groups, bounded
# repetitions expanded, the arms of a switch together (the CPU-time limit,
# 5-6 s, 2.3 s and 400 MB before).
catch {regexp [string repeat ( 2000]a[string repeat ) 2000] a}
catch {regexp [string repeat (a) 1000] a}
catch {regexp -about [string repeat (a) 1500]}
catch {switch -regexp a [string repeat ( 2000]a[string repeat ) 2000] {}}
catch {regexp [string repeat {a{0,255}} 80] a}
catch {regexp [string repeat {(a{0,120})} 32] a}
catch {switch -regexp a {*}[string repeat "[string repeat {a{0,255}} 15] {} " 20]}
