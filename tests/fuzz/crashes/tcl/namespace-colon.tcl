namespace eval :x {}
