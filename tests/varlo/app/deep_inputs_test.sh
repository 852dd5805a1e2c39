#!/bin/sh
# Usage: deep_inputs_test.sh VARLO SOURCE_DIR
# On a 1 MB stack (ulimit -s 1024) the pin planner runs unattended
# ("-batch") in the demo installation, whose configuration it reaches
# through a chain of 2,000 includes (the last file includes the demo's own,
# which holds the one core, and the first file again, a cycle), on a netlist
# whose modules form a chain 10,000 deep (tests/support/deep_inputs.sh): it
# ends with 0, and the inout file (read by tclsh) puts the top's two ports on
# pads.
prog=$1
src=$2
. "$src/tests/support/deep_inputs.sh" || exit 1
root=$(mktemp -d) || exit 1
trap 'rm -rf "$root"' EXIT
sh "$src/scripts/install-demo.sh" "$root" >/dev/null || { echo "the demo installation failed"; exit 1; }
ln "$prog" "$root/bin/varlo" 2>/dev/null || cp "$prog" "$root/bin/varlo" || exit 1
mkdir "$root/out" "$root/home" || exit 1
include_chain "$root/configs" || exit 1
module_chain "$root/chain.v" || exit 1
out=$(
    ulimit -s 1024 || exit 1
    HOME="$root/home" QT_QPA_PLATFORM=offscreen "$root/bin/varlo" -i "$root/chain.v" -top m0 -c K1C100 -pp \
        -batch "$root/out" 2>&1
)
status=$?
[ "$status" = 0 ] || { echo "exit status $status: $(echo "$out" | tail -n 5)"; exit 1; }
ports=$(printf 'source {%s}\nforeach e $zk(inout) { puts [lindex $e 0] }\n' "$root/out/chain.inout.tcl" | tclsh | sort | tr '\n' ' ')
[ "$ports" = "a y " ] || { echo "ports on pads: '$ports'; $out"; exit 1; }
echo "ok: 2,000 chained includes and a chain of 10,000 modules placed on a 1 MB stack"
