#!/bin/sh
# Runs each replay program over its seeds and COUNT changed inputs, as many
# at a time as the cores this process may run on (the next starts when one
# ends; they start in the order given), each from a current folder of its
# own, with TMPDIR and HOME below WORK and a watched folder beside them that
# the changed inputs name, and /tmp a watched folder of WORK in a mount
# namespace of its own (unshare; private-tmp.sh keeps the build's folder
# there when it lies in /tmp). Fails when a harness fails or leaves a file in
# the watched folder, its current folder, TMPDIR, HOME or /tmp; where no
# mount namespace can be made, it counts as skipped (tests/support/skip.sh)
# at once, with unshare's message. A harness named HARNESS:N takes N changed inputs
# instead. Each changed input is written to WORK/logs/HARNESS.input before it
# runs (-keep): a failing one stays there.
#   contained.sh WORK SEEDS COUNT HARNESS[:N]=PROGRAM...
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
# One harness (started by the pool below):
#   contained.sh --one WORK SEEDS COUNT NAMESPACE KEPT HARNESS[:N]=PROGRAM
if [ "${1:-}" = --one ]; then
    WORK=$2 SEEDS=$3 count=$4 NAMESPACE=$5 KEPT=$6 pair=$7
    h=${pair%%=*}
    program=${pair#*=}
    case "$h" in *:*) count=${h#*:}; h=${h%%:*} ;; esac
    mkdir "$WORK/run/$h"
    cd "$WORK/run/$h" || exit 1
    set -- "$program" -mutate="$count" -seed=7 -watch="$WORK/watched" -watch=/tmp -keep="$WORK/logs/$h.input" "$SEEDS/$h"
    # shellcheck disable=SC2086
    set -- $NAMESPACE sh "$HERE/private-tmp.sh" "$WORK/slash-tmp" $KEPT -- "$@"
    start=$(date +%s)
    if "$@" > "$WORK/logs/$h" 2>&1; then
        echo "ok $(($(date +%s) - start)) s" > "$WORK/logs/$h.status"
        rm -f "$WORK/logs/$h.input"
    else
        echo "failed ($?)" > "$WORK/logs/$h.status"
    fi
    exit 0
fi
WORK=$1 SEEDS=$2 COUNT=$3
shift 3
rm -rf "$WORK"
mkdir -p "$WORK/run" "$WORK/watched" "$WORK/tmp" "$WORK/home" "$WORK/slash-tmp" "$WORK/logs"
export TMPDIR="$WORK/tmp"
export HOME="$WORK/home"
if ! NAMESPACE=$(sh "$HERE/private-tmp.sh" --namespace); then
    . "$HERE/../support/skip.sh"
    skip_test "no mount namespace can be made here ($NAMESPACE): /tmp would not be watched"
fi
watched="watched tmp home slash-tmp"
programs=""
for pair in "$@"; do
    programs="$programs ${pair#*=}"
done
kept="$WORK $SEEDS $programs $HERE ${TERRANT_SOURCE_DIR:-}"
# The watch works: a file made in /tmp appears in slash-tmp, not in /tmp.
probe=terrant-contained-probe-$$
# shellcheck disable=SC2086
$NAMESPACE sh "$HERE/private-tmp.sh" "$WORK/slash-tmp" $kept -- sh -c ": > /tmp/$probe"
if [ ! -f "$WORK/slash-tmp/$probe" ] || [ -e "/tmp/$probe" ]; then
    echo "the private /tmp does not work: /tmp/$probe did not land in $WORK/slash-tmp"
    rm -f "/tmp/$probe"
    exit 1
fi
rm "$WORK/slash-tmp/$probe"
# Qt's runtime folder is not the harnesses' doing.
export XDG_RUNTIME_DIR="$WORK/xdg"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
printf '%s\n' "$@" | xargs -d '\n' -n 1 -P "$(nproc)" sh "$0" --one "$WORK" "$SEEDS" "$COUNT" "$NAMESPACE" "$kept"
status=0
n=0
for pair in "$@"; do
    h=${pair%%=*}
    h=${h%%:*}
    n=$((n + 1))
    result="did not run"
    [ -f "$WORK/logs/$h.status" ] && result=$(cat "$WORK/logs/$h.status")
    case "$result" in ok*) ran=1 ;; *) ran="" ;; esac
    if [ -z "$ran" ] || ! grep -q '^replayed [0-9]* inputs' "$WORK/logs/$h"; then
        echo "$h: $result; the end of its log:"
        tail -n 30 "$WORK/logs/$h"
        if [ -f "$WORK/logs/$h.input" ]; then
            echo "$h: the last changed input it began is kept in $WORK/logs/$h.input"
        fi
        status=1
    elif [ -n "$(ls -A "$WORK/run/$h")" ]; then
        echo "$h: wrote into its current folder:"
        ls -AR "$WORK/run/$h" | head -20
        status=1
    else
        echo "$h: $(grep '^replayed' "$WORK/logs/$h"), ${result#ok }"
    fi
done
# The entries private-tmp.sh made for the kept folders, left empty.
# shellcheck disable=SC2086
for top in $(sh "$HERE/private-tmp.sh" --kept $kept); do
    rmdir "$WORK/slash-tmp/$top" 2> /dev/null || true
done
for dir in $watched; do
    if [ -n "$(ls -A "$WORK/$dir")" ]; then
        echo "files left in $dir:"
        ls -AR "$WORK/$dir" | head -20
        status=1
    fi
done
[ $status = 0 ] || exit 1
echo "contained: $n harnesses, /tmp watched"
