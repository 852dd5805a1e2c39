#!/bin/sh
# Every input of a Tcl-evaluating harness starts from the same interpreter:
# state/leave.tcl leaves what an input can leave (array elements, variables
# of existing namespaces, procedures, `info script`, ...), and each
# state/sees-*.tcl spends the command budget (`while 1 {incr n}`) when that
# state is there. Each must run after leave.tcl as it runs alone: not stopped
# by the budget (which FUZZ_VERBOSE reports). The budget is a count, so a
# busy machine cannot spend it; an input that the time limit (CPU time,
# 3 s here: the sanitizers' build on a busy machine) stopped is reported as
# that. state/loops.tcl and state/spends.tcl show
# that both reports are seen; state/sees-bounds-*.tcl spend the budget when
# a command the sandbox bounds answers otherwise than Tcl below its bound,
# or is not refused past it; state/sees-hidden.tcl when a command the
# sandbox hides is there.
#   fresh-state.sh WORK HARNESS=REPLAY...
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=${1:?usage: fresh-state.sh WORK HARNESS=REPLAY...}
shift
rm -rf "$work"
mkdir -p "$work"
# as HARNESS FILE: the Tcl text as that harness's input (Quilda's run as a
# script).
. "$here/frame.sh"
as() {
    frame "$1" "$2" 002
}
# ended REPLAY INPUT...: a line "budget INPUT" or "time INPUT" for each input
# that the command budget or the time limit stopped.
ended() {
    replay=$1
    shift
    FUZZ_VERBOSE=1 FUZZ_TCL_MS=3000 "$replay" "$@" 2>&1 > /dev/null | awk '
        /^replay: / { input = $2 }
        /the Tcl command budget stopped the evaluation/ { if (!(("budget " input) in seen)) print "budget " input; seen["budget " input] = 1 }
        /the Tcl time limit stopped the evaluation/ { if (!(("time " input) in seen)) print "time " input; seen["time " input] = 1 }'
}
# report WHEN: the lines of `ended`, each a failure.
report() {
    while read -r bound input; do
        [ -n "$input" ] || continue
        name=$(basename "$input")
        case "$bound $1" in
        "budget alone") echo "$h: $name spends the budget even alone" ;;
        "budget after"*) echo "$h: $name spends the budget after leave.tcl: the state of an input reached the next" ;;
        time*) echo "$h: $name was ended by the time limit ($1): it needs more time than the limit, or loops" ;;
        esac
        failed=1
    done
}
failed=0
count=0
for pair in "$@"; do
    h=${pair%%=*}
    replay=${pair#*=}
    dir="$work/$h"
    mkdir -p "$dir"
    for f in leave loops spends; do
        as "$h" "$here/state/$f.tcl" > "$dir/$f"
    done
    sees=""
    for f in "$here"/state/sees-*.tcl; do
        as "$h" "$f" > "$dir/$(basename "$f" .tcl)"
        sees="$sees $dir/$(basename "$f" .tcl)"
    done
    shown=$(ended "$replay" "$dir/loops" "$dir/spends")
    for want in "time $dir/loops" "budget $dir/spends"; do
        if ! printf '%s\n' "$shown" | grep -qxF "$want"; then
            echo "$h: the report of a bound was not seen ($want)"
            failed=1
        fi
    done
    # shellcheck disable=SC2086
    alone=$(ended "$replay" $sees)
    # shellcheck disable=SC2086
    after=$(ended "$replay" "$dir/leave" $sees)
    report alone << EOF
$alone
EOF
    report "after leave.tcl" << EOF
$after
EOF
    count=$((count + 1))
done
rm -rf "$work"
[ "$failed" = 0 ] || exit 1
echo "fresh-state: $count harnesses"
