#!/bin/sh
# Quilda's demo script where every sync of a folder fails with EIO (the test
# preloads tests/support/NoLocksPreload.c): each generator call's files are
# all renamed before their folder's one sync, so they are all in place, the
# same as a run without the fault writes them; the command fails with a
# message that they were written but their folder could not be synced, and
# names them; the script stops there. One run per generator, the earlier
# generators taken out of the script. The last line is the end marker.
#   folder_sync_outputs.sh QUILDA
set -e
quilda=$1
src=$TERRANT_SOURCE_DIR
. "$src/tests/support/demo_quilda.sh"
. "$src/tests/support/nolocks_check.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "$LD_PRELOAD" ] || { echo "the preload library is not in effect"; exit 1; }
mkdir "$work/reference" "$work/run"
copy_demo_quilda "$src" "$work/reference"
copy_demo_quilda "$src" "$work/run"
(cd "$work/reference" && env -u LD_PRELOAD "$quilda" map_sketch.tcl > quilda.txt 2>&1) \
    || { cat "$work/reference/quilda.txt"; exit 1; }
cd "$work/run"
all="cnt.quilda.lib.tcl cnt.quilda.tcl cnt.quilda.v cnt.quilda.glib.v cnt.quilda.tb.v cnt.quilda.gv"
removed=""
for step in "zkm_genZkFiles:cnt.quilda.lib.tcl cnt.quilda.tcl" \
            "zkm_genVerilog:cnt.quilda.v cnt.quilda.glib.v cnt.quilda.tb.v" \
            "zkm_genDot:cnt.quilda.gv"; do
    command=${step%%:*}
    files=${step#*:}
    for f in $all; do echo old > "$f"; done
    sed "$removed" map_sketch.tcl > run.tcl
    rm -f "$work/syncs.log"
    status=0
    PRELOAD_DIR_SYNC_ERRNO=5 PRELOAD_SYNC_LOG="$work/syncs.log" "$quilda" run.tcl > quilda.txt 2>&1 || status=$?
    [ $status -ne 0 ] || { cat quilda.txt; echo "$command: the run did not fail"; exit 1; }
    grep -q 'Unable to write' quilda.txt && { cat quilda.txt; echo "$command: a write was reported failed"; exit 1; }
    names=""
    for f in $files; do names="$names${names:+, }./$f"; done
    grep -q "^Error: $names w[a-z]* written, but \(its\|their\) folder $work/run could not be synced (Input/output error): " quilda.txt \
        || { cat quilda.txt; echo "$command: no message naming the folder sync and $names"; exit 1; }
    for f in $all; do
        case " $files " in
        *" $f "*)
            same_but_stamps "$f" "$work/reference/$f" || { echo "$command: $f is not the new one"; exit 1; }
            ;;
        *) [ "$(cat "$f")" = old ] || { echo "$command: $f was written after the failed command"; exit 1; } ;;
        esac
    done
    set_named_then_synced "$work/syncs.log" $files || { cat "$work/syncs.log"; exit 1; }
    left=$(temporaries_left "$work")
    [ -z "$left" ] || { echo "left after $command: $left"; exit 1; }
    echo "$command: $files written, folder sync failure reported"
    removed="$removed/^$command/d;"
done
echo "quilda with a failing folder sync: each set written whole, reported as written but not synced"
