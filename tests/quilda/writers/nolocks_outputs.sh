#!/bin/sh
# Quilda on a file system that refuses locks (the test preloads
# tests/support/NoLocksPreload.c, with or without O_TMPFILE): the demo script
# writes all its files, new and over older ones, as a run without the
# preload library does, and leaves no temporary file. The last line is the
# end marker the test waits for.
#   nolocks_outputs.sh QUILDA
set -e
quilda=$1
src=$TERRANT_SOURCE_DIR
. "$src/tests/support/nolocks_check.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
nolocks_in_effect "$work"
mkdir "$work/reference" "$work/run"
cp "$src/demo/quilda/"* "$work/reference"
cp "$src/demo/quilda/"* "$work/run"
(cd "$work/reference" && env -u LD_PRELOAD "$quilda" map_sketch.tcl > quilda.txt 2>&1) \
    || { cat "$work/reference/quilda.txt"; exit 1; }
files=$(cd "$work/reference" && ls cnt.quilda.*)
[ "$(echo $files | wc -w)" = 6 ] || { echo "the reference run wrote: $files"; exit 1; }

cd "$work/run"
for run in new replacing; do
    if [ $run = replacing ]; then
        for f in $files; do echo old > "$f"; done
    fi
    "$quilda" map_sketch.tcl > quilda.txt 2>&1 || { cat quilda.txt; exit 1; }
    for f in $files; do
        grep -v 'Date/Time' "$f" > "$work/written" || true
        grep -v 'Date/Time' "$work/reference/$f" > "$work/expected"
        cmp -s "$work/written" "$work/expected" || { echo "$f ($run) is not what quilda writes with locks"; exit 1; }
    done
    left=$(temporaries_left "$work")
    [ -z "$left" ] || { echo "left after the $run run: $left"; exit 1; }
    echo "$run: $files"
done
echo "quilda without locks: all files written, no temporary left"
