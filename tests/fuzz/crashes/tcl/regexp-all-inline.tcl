set s [string repeat x 16000000]
catch {regexp -all -inline -indices {.} $s}
catch {regexp -all -inline {.} $s}
catch {regsub -all {.} $s yy}
