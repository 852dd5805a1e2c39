#!/bin/sh
# Quilda on a file system that refuses locks (the test preloads
# tests/support/NoLocksPreload.c, with or without O_TMPFILE): the demo script
# writes all its files, new and over older ones, as a run without the
# preload library does, each synced before it is named and its folder
# after; 64 leftovers of killed saves per file and the 64 names an earlier
# version took per file stop nothing, and the killed saves' leftovers are
# removed. No other temporary file is left. The last line is the end
# marker the test waits for.
#   nolocks_outputs.sh QUILDA KILLED_SAVES
set -e
quilda=$1
killed=$2
src=$TERRANT_SOURCE_DIR
. "$src/tests/support/demo_quilda.sh"
. "$src/tests/support/nolocks_check.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
nolocks_in_effect "$work"
mkdir "$work/reference" "$work/run"
copy_demo_quilda "$src" "$work/reference"
copy_demo_quilda "$src" "$work/run"
(cd "$work/reference" && env -u LD_PRELOAD "$quilda" map_sketch.tcl > quilda.txt 2>&1) \
    || { cat "$work/reference/quilda.txt"; exit 1; }
files=$(cd "$work/reference" && ls cnt.quilda.*)
[ "$(echo $files | wc -w)" = 6 ] || { echo "the reference run wrote: $files"; exit 1; }

cd "$work/run"
for run in new replacing; do
    if [ $run = replacing ]; then
        for f in $files; do
            echo old > "$f"
            "$killed" "$f" 64 || exit 1
            "$killed" --earlier "$f" || exit 1
        done
        left=$(find . -name '.cnt.quilda.*.tmp' | wc -l)
        [ "$left" = $((6 * (64 + 64))) ] || { echo "$left leftovers made, not $((6 * 128))"; exit 1; }
    fi
    PRELOAD_SYNC_LOG="$work/syncs-$run.log" "$quilda" map_sketch.tcl > quilda.txt 2>&1 || { cat quilda.txt; exit 1; }
    synced_before_named "$work/syncs-$run.log" $files || exit 1
    if [ $run = replacing ]; then
        # The earlier version's names stay: they tell no writer.
        left=$(find . -name '.cnt.quilda.*.tmp' | wc -l)
        [ "$left" = $((6 * 64)) ] || { echo "$left leftovers after the run: $(find . -name '.cnt.quilda.*.tmp' | grep -v '\.[0-9]*\.tmp$' | head -3)"; exit 1; }
        find . \( -name '.cnt.quilda.*.tmp' -o -name '.quilda-*' \) -exec rm {} +
    fi
    for f in $files; do
        same_but_stamps "$f" "$work/reference/$f" || { echo "$f ($run) is not what quilda writes with locks"; exit 1; }
    done
    left=$(temporaries_left "$work")
    [ -z "$left" ] || { echo "left after the $run run: $left"; exit 1; }
    echo "$run: $files (each synced)"
done
echo "quilda without locks: all files written and synced, leftovers of killed saves removed, no temporary left"
