#!/bin/sh
# Runs hdl_dump on the fixtures and compares its output with the expected
# dump. Usage: dump_check.sh HDL_DUMP DATA_DIR
set -e
tool=$1
cd "$2"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
"$tool" --reparse mixed.v mixed.vhd top.quilda.tcl missing.v notes.txt > "$out" || status=$?
if [ "$status" != 1 ]; then
    echo "hdl_dump exited with $status, expected 1 (the refused notes.txt)"
    exit 1
fi
diff -u dump.expected "$out"
