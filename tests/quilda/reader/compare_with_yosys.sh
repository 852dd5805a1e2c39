#!/bin/sh
# Reads a yosys LUT netlist, writes the model back as Verilog and simulates
# it against the netlist itself over random vectors: flip-flops from yosys's
# simcells.v; $lut from yosys's simlib.v for the square root, and for DES
# from a one-line stand-in (simlib's $lut takes minutes to elaborate 4500
# times), which the square-root run also checks against simlib. hier is a
# flattened hierarchy whose LUTs take part-selects of escaped bus names.
# DES is a 16-stage pipeline: 17 cycles fill it, the next 64 are compared
# (each cycle fresh random text and key through every LUT). With "mutated"
# one LUT of the model loses one product term (one truth-table entry wrong)
# and the run must see mismatches: the short run still catches a wrong LUT.
#   compare_with_yosys.sh DUMP_TOOL DATA_DIR des|sqrt|hier [mutated]
set -e
tool=$1
data=$2
design=$3
mutated=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
zcat "$data/${design}_lut4.v.gz" > "$work/ref.v"
reset=""
cycles=81
warmup=17
if [ "$design" = sqrt ]; then
    reset="--reset reset"
    cycles=400
    warmup=40
elif [ "$design" = hier ]; then
    reset="--reset rst"
    cycles=300
    warmup=40
fi
"$tool" --setup "$data/lut4_sketch.setup" --summary --verilog "$work/model.v" \
    --testbench "$work/tb.v" --clock clk $reset --cycles $cycles --warmup $warmup "$work/ref.v"
expected="compared $((cycles - warmup)) unknown 0 mismatches 0"

if [ -n "$mutated" ]; then
    # The 501st LUT function of more than one term drops its first term.
    awk '/^  assign n.* \| / && ++n == 501 { sub(/\( [^)]*\) \| /, "") } { print }' "$work/model.v" > "$work/mutant.v"
    if cmp -s "$work/model.v" "$work/mutant.v"; then
        echo "no LUT was mutated"; exit 1
    fi
    mv "$work/mutant.v" "$work/model.v"
fi

simulate() {
    iverilog -g2005 -o "$work/sim" "$work/tb.v" "$work/ref.v" "$work/model.v" \
        /usr/share/yosys/simcells.v "$1" 2>"$work/iverilog.txt" || { cat "$work/iverilog.txt"; exit 1; }
    vvp -n "$work/sim" > "$work/sim.txt"
    cat "$work/sim.txt"
    grep -q "^$expected\$" "$work/sim.txt"
}

if [ -n "$mutated" ]; then
    if simulate "$data/lut_model.v"; then
        echo "the mutated LUT went unnoticed"; exit 1
    fi
    grep -q "^compared $((cycles - warmup)) unknown 0 mismatches [1-9]" "$work/sim.txt"
    echo "mutated LUT caught"
    exit 0
fi
if [ "$design" = sqrt ]; then
    simulate /usr/share/yosys/simlib.v
fi
simulate "$data/lut_model.v"
echo "simulation matches"
