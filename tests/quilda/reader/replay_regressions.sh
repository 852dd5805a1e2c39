#!/bin/sh
# Replays the netlist harness's regression inputs through the reader: each
# ends with status 0 or with Quilda's own error (1), never with a crash or a
# sanitizer report.
#   replay_regressions.sh DUMP_TOOL SETUP DIR
set -e
tool=$1
setup=$2
dir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=86"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:exitcode=86"
count=0
for input in "$dir"/*; do
    tail -c +2 "$input" > "$work/netlist.v"
    status=0
    "$tool" --setup "$setup" --summary "$work/netlist.v" > "$work/out.txt" 2>&1 || status=$?
    if [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; then
        echo "$(basename "$input"): status $status"
        tail -20 "$work/out.txt"
        exit 1
    fi
    echo "$(basename "$input"): status $status: $(tail -1 "$work/out.txt" | cut -c1-160)"
    count=$((count + 1))
done
[ "$count" -gt 0 ]
echo "replayed $count inputs"
