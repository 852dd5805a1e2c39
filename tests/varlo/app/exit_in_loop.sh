#!/bin/sh
# Usage: exit_in_loop.sh VARLO SOURCE_DIR
# Varlo with a user, its event loop running: a script that a timer runs
# there calls a granted exit (nothing unsaved, so nothing is asked) inside
# catch. The program ends with that status and nothing after the exit runs:
# the file the script would write next is never made.
prog=$1
src=$2
. "$src/tests/varlo/app/demo_root.sh"
mkdir "$root/home" "$root/w" || exit 1
cat >"$root/w/cnt.quilda.lib.tcl" <<'LIB'
set ZkPinInfo(LE) {A:I Y:O}
zk_lib_cell LUT LE {A=A Y=Y} {}
LIB
# The timer fires once the event loop runs, after the opening.
cat >"$root/w/cnt.quilda.tcl" <<NET
zk_inst _07_ LUT {A=n0 Y=n1}
after 500 {catch {exit 3}; close [open {$root/w/after-exit} w]}
NET
out=$(cd "$root/demo" && HOME=$root/home QT_QPA_PLATFORM=offscreen timeout 120 ./bin/varlo -c K1C100 \
    -l "$root/w/cnt.quilda.lib.tcl" -i "$root/w/cnt.quilda.tcl" 2>&1)
status=$?
[ "$status" = 3 ] || { echo "exit status $status, not 3: $out"; exit 1; }
[ ! -e "$root/w/after-exit" ] || { echo "the script went on after its exit"; exit 1; }
echo ok
