#!/bin/sh
# Usage: batch_top_test.sh VARLO SOURCE_DIR
# A pin-planner run without a user ("-batch") on the demo project: a "-top"
# that names no module is an error on the error output and a non-zero exit,
# with no file written; the top module named right writes both files. A
# file of the run that moves ports and calls exit ends it with its status,
# asking nothing.
prog=$1
src=$2
root=$(mktemp -d) || exit 1
trap 'rm -rf "$root"' EXIT
sh "$src/scripts/install-demo.sh" "$root" >/dev/null || { echo "the demo installation failed"; exit 1; }
ln "$prog" "$root/bin/varlo" 2>/dev/null || cp "$prog" "$root/bin/varlo" || exit 1
mkdir "$root/out" || exit 1
run() {
    top=$1
    shift
    QT_QPA_PLATFORM=offscreen "$root/bin/varlo" -i "$root/project/src/top.v" -i "$root/project/src/counter.v" \
        -i "$root/project/src/parity.vhd" -top "$top" -c K1C100 -pp "$@" -batch "$root/out"
}
err=$(run nosuchtop 2>&1 >/dev/null)
status=$?
[ "$status" != 0 ] || { echo "exit status 0 for a top module that does not exist"; exit 1; }
case "$err" in
    *"Error: Top module nosuchtop not found."*) ;;
    *) echo "unexpected error output: $err"; exit 1 ;;
esac
[ ! -e "$root/out/nosuchtop.inout.tcl" ] && [ ! -e "$root/out/top.inout.tcl" ] || { echo "a file was written"; exit 1; }
out=$(run top 2>&1)
status=$?
[ "$status" = 0 ] || { echo "exit status $status for the top module: $out"; exit 1; }
[ -s "$root/out/top.inout.tcl" ] && [ -s "$root/out/top.macro.tcl" ] || { echo "files missing: $out"; exit 1; }
printf 'zk_map_inst clk io_B0\nzk_map_inst rst io_B1\nexit 7\n' >"$root/exit.inout.tcl"
err=$(run top -p "$root/exit.inout.tcl" 2>&1 >/dev/null)
status=$?
[ "$status" = 7 ] || { echo "exit status $status for a file calling exit 7: $err"; exit 1; }
case "$err" in
    *Question*) echo "a run without a user asked: $err"; exit 1 ;;
esac
echo ok
