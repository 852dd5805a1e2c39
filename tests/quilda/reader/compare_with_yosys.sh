#!/bin/sh
# Reads a yosys LUT netlist, writes the model back as Verilog and simulates
# it against the netlist itself over random vectors: flip-flops from yosys's
# simcells.v; $lut from yosys's simlib.v for the square root, and for DES
# from a one-line stand-in (simlib's $lut takes minutes to elaborate 4500
# times), which the square-root run also checks against simlib. hier is a
# flattened hierarchy whose LUTs take part-selects of escaped bus names.
#   compare_with_yosys.sh DUMP_TOOL DATA_DIR des|sqrt|hier
set -e
tool=$1
data=$2
design=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
zcat "$data/${design}_lut4.v.gz" > "$work/ref.v"
reset=""
cycles=250
if [ "$design" = sqrt ]; then
    reset="--reset reset"
    cycles=400
elif [ "$design" = hier ]; then
    reset="--reset rst"
    cycles=300
fi
"$tool" --setup "$data/lut4_sketch.setup" --summary --verilog "$work/model.v" \
    --testbench "$work/tb.v" --clock clk $reset --cycles $cycles --warmup 40 "$work/ref.v"
expected="compared $((cycles - 40)) unknown 0 mismatches 0"

simulate() {
    iverilog -g2005 -o "$work/sim" "$work/tb.v" "$work/ref.v" "$work/model.v" \
        /usr/share/yosys/simcells.v "$1" 2>"$work/iverilog.txt" || { cat "$work/iverilog.txt"; exit 1; }
    vvp -n "$work/sim" > "$work/sim.txt"
    cat "$work/sim.txt"
    grep -q "^$expected\$" "$work/sim.txt"
}

if [ "$design" = sqrt ]; then
    simulate /usr/share/yosys/simlib.v
fi
simulate "$data/lut_model.v"
