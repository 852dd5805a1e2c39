#!/bin/sh
# Runs each replay program over its seeds and COUNT changed inputs, four at a
# time (the next starts when one ends; they start in the order given), each
# from a current folder of its own, with TMPDIR and HOME below WORK and a
# watched folder beside them that the changed inputs name; where a mount
# namespace can be made (unshare), /tmp is a watched folder of WORK too.
# Fails when a harness fails or leaves a file in the watched folder, its
# current folder, TMPDIR, HOME or /tmp. A harness named HARNESS:N takes N
# changed inputs instead.
#   contained.sh WORK SEEDS COUNT HARNESS[:N]=PROGRAM...
set -u
# One harness (started by the pool below):
#   contained.sh --one WORK SEEDS COUNT NAMESPACE HARNESS[:N]=PROGRAM
if [ "${1:-}" = --one ]; then
    WORK=$2 SEEDS=$3 count=$4 NAMESPACE=$5 pair=$6
    h=${pair%%=*}
    program=${pair#*=}
    case "$h" in *:*) count=${h#*:}; h=${h%%:*} ;; esac
    mkdir "$WORK/run/$h"
    cd "$WORK/run/$h" || exit 1
    set -- "$program" -mutate="$count" -seed=7 -watch="$WORK/watched" -watch=/tmp "$SEEDS/$h"
    if [ -n "$NAMESPACE" ]; then
        # shellcheck disable=SC2016
        set -- $NAMESPACE sh -c 'mount --bind "$0" /tmp && exec "$@"' "$WORK/slash-tmp" "$@"
    fi
    start=$(date +%s)
    if "$@" > "$WORK/logs/$h" 2>&1; then
        echo "ok $(($(date +%s) - start)) s" > "$WORK/logs/$h.status"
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
NAMESPACE=""
under_tmp=""
for path in "$WORK" "$SEEDS" "$@"; do
    case "${path#*=}" in /tmp/*) under_tmp=1 ;; esac
done
if [ -n "$under_tmp" ]; then
    : # a /tmp of their own would hide the programs or their folders
elif unshare -m true 2> /dev/null; then
    NAMESPACE="unshare -m"
elif unshare -rm true 2> /dev/null; then
    NAMESPACE="unshare -rm"
fi
watched="watched tmp home"
if [ -n "$NAMESPACE" ]; then
    watched="$watched slash-tmp"
else
    echo "no mount namespace (or the programs lie in /tmp): /tmp is not watched"
fi
# Qt's runtime folder is not the harnesses' doing.
export XDG_RUNTIME_DIR="$WORK/xdg"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
printf '%s\n' "$@" | xargs -d '\n' -n 1 -P 4 sh "$0" --one "$WORK" "$SEEDS" "$COUNT" "$NAMESPACE"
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
        status=1
    elif [ -n "$(ls -A "$WORK/run/$h")" ]; then
        echo "$h: wrote into its current folder:"
        ls -AR "$WORK/run/$h" | head -20
        status=1
    else
        echo "$h: $(grep '^replayed' "$WORK/logs/$h"), ${result#ok }"
    fi
done
for dir in $watched; do
    if [ -n "$(ls -A "$WORK/$dir")" ]; then
        echo "files left in $dir:"
        ls -AR "$WORK/$dir" | head -20
        status=1
    fi
done
[ $status = 0 ] && echo "contained: $n harnesses"
exit $status
