# A bounded command at its bound ends well inside the time limit: its check
# costs no more than the work it weighs. Counting the pieces of a 16 MB
# split one character at a time in a set took 0.9 s here and 3.5-4.6 s on a
# busy machine, so that the time limit ended this input.
set a [string repeat x 16000000]
catch {split $a a\u00e9}
