#!/bin/sh
# Every input of a Tcl-evaluating harness starts from the same interpreter:
# state/leave.tcl leaves what an input can leave (array elements, variables
# of existing namespaces, packages, a channel, `info script`, commands, ...),
# and each state/sees-*.tcl loops when that state is there. Each must run
# after leave.tcl as it runs alone: not stopped by the time limit (which
# FUZZ_VERBOSE reports). state/loops.tcl shows that the report is seen;
# state/sees-bounds-misplaced.tcl loops when a builtin the sandbox bounds
# answers otherwise than Tcl below its bound, or does not refuse past it.
#   fresh-state.sh WORK HARNESS=REPLAY...
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=${1:?usage: fresh-state.sh WORK HARNESS=REPLAY...}
shift
rm -rf "$work"
mkdir -p "$work"
# as HARNESS FILE: the Tcl text as that harness's input.
as() {
    case "$1" in
    varlo_pinfiles | varlo_circuit) printf '\000'; cat "$2" ;;
    quilda_library) printf '\002'; cat "$2" ;;
    celllib) echo "----"; cat "$2" ;;
    config) printf 'project K1 {\n    core_library_dir = lib\n    core_le_tcl = k1_le.tcl\n    core_cell_defines = k1_cells.def\n}\n----\n== k1_cells.def\ncell_group LE {\n    cell LUT4 {\n    }\n}\n----\n== lib/k1_le.tcl\n'; cat "$2" ;;
    *) cat "$2" ;;
    esac
}
# stopped REPLAY INPUT...: the inputs that the time limit stopped.
stopped() {
    replay=$1
    shift
    FUZZ_VERBOSE=1 "$replay" "$@" 2>&1 > /dev/null | awk '
        /^replay: / { input = $2 }
        /the Tcl time limit stopped the evaluation/ { if (!(input in seen)) print input; seen[input] = 1 }'
}
failed=0
count=0
for pair in "$@"; do
    h=${pair%%=*}
    replay=${pair#*=}
    dir="$work/$h"
    mkdir -p "$dir"
    as "$h" "$here/state/leave.tcl" > "$dir/leave"
    as "$h" "$here/state/loops.tcl" > "$dir/loops"
    sees=""
    for f in "$here"/state/sees-*.tcl; do
        as "$h" "$f" > "$dir/$(basename "$f" .tcl)"
        sees="$sees $dir/$(basename "$f" .tcl)"
    done
    if [ -z "$(stopped "$replay" "$dir/loops")" ]; then
        echo "$h: the time limit report of a loop was not seen"
        failed=1
    fi
    # shellcheck disable=SC2086
    alone=$(stopped "$replay" $sees)
    # shellcheck disable=SC2086
    after=$(stopped "$replay" "$dir/leave" $sees)
    for input in $alone; do
        echo "$h: $(basename "$input") loops even alone"
        failed=1
    done
    for input in $after; do
        echo "$h: $(basename "$input") loops after leave.tcl: the state of an input reached the next"
        failed=1
    done
    count=$((count + 1))
done
rm -rf "$work"
[ "$failed" = 0 ] || exit 1
echo "fresh-state: $count harnesses"
