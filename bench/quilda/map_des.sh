#!/bin/sh
# Time and peak memory of Quilda mapping the DES LUT4 netlist in SKETCH
# mode (zkm_read, then zkm_genZkFiles), next to the time yosys takes to read
# and write the same netlist. The join pass is the difference of zkm_read
# with the demo's join mode and with joining off.
#
#   bench/quilda/map_des.sh [quilda program] [netlist, .v or .v.gz]
#
# The program defaults to build/release/quilda/quilda (scripts/run-demo.sh
# builds it), the netlist to the DES fixture of the netlist tests.
set -e
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
QUILDA=${1:-$ROOT/build/release/quilda/quilda}
NETLIST=${2:-$ROOT/tests/quilda/reader/data/des_lut4.v.gz}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

case "$NETLIST" in
*.gz) gzip -dc "$NETLIST" > "$WORK/des_lut4.v" ;;
*) cp "$NETLIST" "$WORK/des_lut4.v" ;;
esac
cp "$ROOT/demo/quilda/sketch_lib.tcl" "$WORK/"

# The settings of the demo script; the mapping steps are timed in the run.
sed -e '/^zkm_read/,$d' "$ROOT/demo/quilda/map_sketch.tcl" > "$WORK/map.tcl"
cat >> "$WORK/map.tcl" <<'TCL'
set start [clock microseconds]
zkm_read [file join $here des_lut4.v]
set read [clock microseconds]
zkm_genZkFiles
set written [clock microseconds]
proc peak {} {
    set f [open /proc/self/status]
    set text [read $f]
    close $f
    regexp {VmHWM:\s+(\d+) kB} $text -> kb
    return $kb
}
puts [format "quilda zkm_read:       %8.3f s" [expr {($read - $start) / 1e6}]]
puts [format "quilda zkm_genZkFiles: %8.3f s" [expr {($written - $read) / 1e6}]]
puts [format "quilda peak memory:    %8.1f MiB" [expr {[peak] / 1024.0}]]
TCL

echo "netlist: $NETLIST ($(wc -c < "$WORK/des_lut4.v") bytes)"
"$QUILDA" "$WORK/map.tcl" | grep -E '^quilda|Error|FAILED' | tee "$WORK/joined.txt"
grep -c '^zk_inst' "$WORK/des.quilda.tcl" | sed 's/^/zk_inst lines:         /'
sed -e 's/^zkm_setJoinMode .*/zkm_setJoinMode 0/' "$WORK/map.tcl" > "$WORK/nojoin.tcl"
"$QUILDA" "$WORK/nojoin.tcl" | grep 'zkm_read' > "$WORK/plain.txt"
awk '/zkm_read/ { t[FILENAME] = $(NF - 1) } END {
    printf "quilda join pass:      %8.3f s (zkm_read without joins %.3f s)\n", t[ARGV[1]] - t[ARGV[2]], t[ARGV[2]] }' \
    "$WORK/joined.txt" "$WORK/plain.txt"

start=$(date +%s.%N)
yosys -q -p "read_verilog $WORK/des_lut4.v; write_verilog -noattr $WORK/x.v"
end=$(date +%s.%N)
awk "BEGIN { printf \"yosys read+write:      %8.3f s\\n\", $end - $start }"
