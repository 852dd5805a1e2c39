# Values nested deeper than Tcl's parser takes, built while the input runs
# (30,000 and 100,000 levels): each form that evaluates one is refused.
set a(x) 1
catch {catch [string repeat {[} 30000]}
catch {eval [string repeat {[} 100000]}
catch {subst [string repeat {[} 30000]}
catch {uplevel #0 [string repeat {[} 30000]}
catch {if 1 [string repeat {[} 30000]}
catch {if [string repeat {[} 30000] {}}
catch {while 1 [string repeat {[} 30000]}
catch {while [string repeat {[} 30000] {}}
catch {proc p {} [string repeat {[} 30000]; p}
catch {apply [list {} [string repeat {[} 30000]]}
catch {namespace eval n [string repeat {[} 30000]}
catch {expr [string repeat {[expr } 30000]1[string repeat {]} 30000]}
catch {catch [string repeat {$a(} 30000]x[string repeat ) 30000]}
catch {catch [string repeat {"[} 30000]}
catch {info complete [string repeat {[} 30000]}
catch {interp eval {} [string repeat {[} 30000]}
catch {foreach x {1} [string repeat {[} 30000]}
catch {switch a a [string repeat {[} 30000]}
