#!/bin/sh
# Usage: chip_file_lines.sh VARLO SOURCE_DIR
# Varlo started on the demo chip whose index file asks Tcl for its frame
# and whose place file does so too and maps an instance that the circuit
# lacks (a line that a netlist change leaves behind): the pin planner runs
# unattended to its end, and the warning names the place file and its line.
prog=$1
src=$2
. "$src/tests/varlo/app/demo_root.sh"
lib=$root/demo/configs/lib
printf 'info frame\n' >>"$lib/k1c100.index.tcl" || exit 1
printf 'zk_map_inst nosuch_inst nosuch_cell\ninfo frame\n' >>"$lib/k1c100.place.tcl" || exit 1
line=$(($(wc -l <"$lib/k1c100.place.tcl") - 1))
mkdir "$root/home" "$root/out" || exit 1
err=$(cd "$root/demo" && HOME=$root/home QT_QPA_PLATFORM=offscreen ./bin/varlo -i project/src/top.v \
    -i project/src/counter.v -i project/src/parity.vhd -top top -c K1C100 -pp -batch "$root/out" 2>&1 >/dev/null)
status=$?
[ "$status" = 0 ] || { echo "exit status $status: $err"; exit 1; }
[ -s "$root/out/top.inout.tcl" ] || { echo "no inout file: $err"; exit 1; }
expected="varlo: Warning: Instance nosuch_inst not found!
varlo:     (file \"$lib/k1c100.place.tcl\" line $line)"
case "$err" in
    *"$expected"*) ;;
    *) echo "no warning naming the place file's line $line: $err"; exit 1 ;;
esac
echo "ok: the chip files ran, the missing instance named with its line"
