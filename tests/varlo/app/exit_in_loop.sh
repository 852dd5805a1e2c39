#!/bin/sh
# Usage: exit_in_loop.sh VARLO SOURCE_DIR
# Varlo with a user, its event loop running: a script that a timer runs
# there calls a granted exit (nothing unsaved, so nothing is asked) inside
# catch, or has a later timer call it while it waits in vwait for a
# variable that a third timer would set. The program ends with the exit's
# status, at once, and nothing after the exit runs: the file the script
# would write next is never made.
prog=$1
src=$2
. "$src/tests/varlo/app/demo_root.sh"
mkdir "$root/home" "$root/w" || exit 1
cat >"$root/w/cnt.quilda.lib.tcl" <<'LIB'
set ZkPinInfo(LE) {A:I Y:O}
zk_lib_cell LUT LE {A=A Y=Y} {}
LIB
marker=$root/w/after-exit
# The first timer fires once the event loop runs, after the opening.
run() {
    status=$1
    script=$2
    printf 'zk_inst _07_ LUT {A=n0 Y=n1}\nafter 500 {%s; close [open {%s} w]}\n' "$script" "$marker" \
        >"$root/w/cnt.quilda.tcl"
    out=$(cd "$root/demo" && HOME=$root/home QT_QPA_PLATFORM=offscreen timeout 60 ./bin/varlo -c K1C100 \
        -l "$root/w/cnt.quilda.lib.tcl" -i "$root/w/cnt.quilda.tcl" 2>&1)
    got=$?
    [ "$got" = "$status" ] || { echo "$script: exit status $got, not $status: $out"; exit 1; }
    [ ! -e "$marker" ] || { echo "$script: the script went on after its exit"; exit 1; }
}
run 3 'catch {exit 3}'
run 4 'after 200 {exit 4}; after 400 {set ::done 1}; catch {vwait ::done}'
echo ok
