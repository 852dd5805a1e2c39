# A value held only as characters (`string range` of a value that was
# indexed) is weighed by its characters: 7.9 s and 2.4 GB, the CPU-time
# limit, 1.9 GB, 2.2 GB before.
set s [string repeat é 8000000]
string index $s 0
set u [string range $s 1 end]
catch {llength [regexp -all -inline -indices {.} $u]}
catch {string repeat $u 100}
catch {join [list $u $u] x}
set s [string repeat a 4000000]é
string index $s 0
set u [string range $s 0 end-1]
catch {string match [string repeat *a 5]b $u}
