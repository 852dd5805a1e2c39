#!/bin/sh
# Runs the documented yosys recipe (docs/quilda-netlists.md) on the DES
# example of Icarus Verilog and reads the result: every $lut and the 512
# flip-flops arrive. Skipped (tests/support/skip.sh) when the example is
# not installed.
#   yosys_recipe.sh DUMP_TOOL SETUP
set -e
tool=$1
setup=$2
des=/usr/share/doc/iverilog/examples/des.v
if [ ! -r "$des" ]; then
    . "$(dirname "$0")/../../support/skip.sh"
    skip_test "the example $des of iverilog's documentation is not installed"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$des" des.v
yosys -q -p "read_verilog des.v; synth -top des -flatten -noabc; dfflegalize -cell \$_DFF_?_ 01 -cell \$_DFF_???_ 01 -cell \$_DFFSR_???_ 01 -cell \$_DLATCH_?_ 01; abc -fast -lut 4; opt_clean; write_verilog -noexpr -noattr des_lut4.v" 2>/dev/null
luts=$(grep -c '\$lut' des_lut4.v)
"$tool" --setup "$setup" --summary des_lut4.v > summary.txt
cat summary.txt
grep -q "^luts $luts registers 512 " summary.txt
grep -q "^inputs 129 outputs 64 inouts 0$" summary.txt
echo "recipe ok"
