# -gl is -glob: a glob of nine stars against 50 letters.
set s [string repeat a 50]
catch {switch -gl $s [string repeat *a 9]b {}}
catch {switch -g -- $s [list [string repeat *a 9]b {}]}
