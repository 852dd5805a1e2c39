#!/bin/sh
# Proves with yosys's equivalence checker that the Verilog model that the
# demo script writes for the counter is equivalent to the counter's RTL
# (demo/quilda/cnt.v), and that a model with one leaf of one LUT's table
# lookup changed is not.
# The last line is the end marker the test waits for.
#   formal_counter.sh QUILDA
set -e
quilda=$1
src=$TERRANT_SOURCE_DIR
. "$src/tests/support/demo_quilda.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy_demo_quilda "$src" "$work"
cd "$work"
"$quilda" map_sketch.tcl > quilda.txt || { cat quilda.txt; exit 1; }

prove() {
    yosys -q -p "read_verilog cnt.v; prep -top cnt; async2sync; rename cnt gold; design -stash gold;
        read_verilog cnt.quilda.v $1 $src/tests/quilda/writers/data/sketch_models.v; hierarchy -top cnt;
        proc; flatten; async2sync; opt_clean; rename cnt gate; design -stash gate;
        design -copy-from gold -as gold gold; design -copy-from gate -as gate gate;
        equiv_make gold gate equiv; hierarchy -top equiv;
        equiv_simple -seq 5; equiv_induct; equiv_status -assert" > "yosys-$1.txt" 2>&1
}

prove cnt.quilda.glib.v || { cat yosys-cnt.quilda.glib.v.txt; exit 1; }
echo "RTL and model equivalent"
sed "0,/? 1'b0/s//? 1'b1/" cnt.quilda.glib.v > mutated.glib.v
if cmp -s cnt.quilda.glib.v mutated.glib.v; then
    echo "no LUT to change"
    exit 1
fi
if prove mutated.glib.v; then
    echo "a changed LUT was proved equivalent"
    exit 1
fi
grep "unproven" yosys-mutated.glib.v.txt
echo "formal: model proved equivalent to the RTL, changed model refused"
