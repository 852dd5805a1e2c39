set a([string repeat a 50]) 1
catch {array names a -glob [string repeat *a 9]b}
catch {array names a -g [string repeat *a 9]b}
catch {array names a [string repeat *a 9]b}
catch {array get a [string repeat *a 9]b}
catch {array unset a [string repeat *a 9]b}
catch {array names a -regexp {(a*)*b}}
