# A path of 100,000 indices into each of 1,000 items reached ASan's 4 GB.
set idx [string repeat "0 " 100000]
set items [split a[string repeat ,a 999] ,]
catch {lsearch -index $idx $items b}
