#!/bin/sh
# Usage: deep_tcl_test.sh VARLO SOURCE_DIR
# Recursion that no check of a text sees, in a library file Varlo loads
# (-l) on a 1 MB and an 8 MB stack: namespaces nested 5,000 deep and their
# delete, a procedure that makes a child interpreter and calls itself in it,
# each with its own levels. Each is refused with a message naming what it
# refused, what stays within the bounds runs, and the program goes on to
# the circuit's script, whose exit ends it.
prog=$1
src=$2
. "$src/tests/varlo/app/demo_root.sh"
mkdir "$root/home" "$root/w" || exit 1
cat >"$root/w/cnt.quilda.lib.tcl" <<'LIB'
set ZkPinInfo(LE) {A:I Y:O}
zk_lib_cell LUT LE {A=A Y=Y} {}
set f [open $::env(DEEP_OUT) w]
puts $f [list [catch {namespace eval [string repeat a:: 5000] {}; namespace delete ::a} m] $m]
puts $f [list [catch {namespace eval [string repeat a:: 1000] {}; namespace delete ::a} m] $m]
puts $f [list [catch {proc r {} {set c [interp create]; $c eval [list proc r {} [info body r]]; $c eval r}; r} m] $m]
puts $f [list [catch {proc r3 {n} {if {$n % 50} {r3 [incr n]} else {set c [interp create]
    $c eval [list proc r3 n [info body r3]]; $c eval r3 [incr n]}}; r3 1} m] $m]
close $f
LIB
printf 'zk_inst _07_ LUT {A=n0 Y=n1}\nafter 500 {exit 7}\n' >"$root/w/cnt.quilda.tcl"
expected='1 {namespace eval: namespaces nested more than 1000 deep; the namespace is not created}
0 {}
1 {interp: interpreters nested more than 100 deep; the interpreter is not created}
1 {too many nested evaluations (infinite loop?)}'
for kb in 1024 8192; do
    rm -f "$root/out"
    out=$(cd "$root/demo" && ulimit -s $kb && DEEP_OUT=$root/out HOME=$root/home QT_QPA_PLATFORM=offscreen \
        timeout 120 ./bin/varlo -c K1C100 -l "$root/w/cnt.quilda.lib.tcl" -i "$root/w/cnt.quilda.tcl" 2>&1)
    status=$?
    [ "$status" = 7 ] || { echo "$kb KB: exit status $status, not 7: $(echo "$out" | tail -n 5)"; exit 1; }
    [ "$(cat "$root/out" 2>/dev/null)" = "$expected" ] || { echo "$kb KB: the library file wrote: $(cat "$root/out")"; exit 1; }
done
echo "ok: namespaces and interpreters nested too deep refused in a library file, on 1 MB and 8 MB stacks"
