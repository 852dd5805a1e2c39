# Patterns deeper than Tcl's matchers take, built while the input runs:
# 30,000 nested groups, 30,000 runs of "*".
catch {regexp [string repeat ( 30000]a[string repeat ) 30000] a}
catch {regsub [string repeat ( 30000]a[string repeat ) 30000] a b}
catch {lsearch -regexp {a} [string repeat ( 30000]a[string repeat ) 30000]}
catch {switch -regexp a [string repeat ( 30000]a[string repeat ) 30000] {}}
catch {string match [string repeat *a 30000] [string repeat a 30000]}
catch {lsearch [list [string repeat a 30000]] [string repeat *a 30000]}
