#!/bin/sh
# Replays a Tcl harness's seeds, its crash inputs and the Tcl texts of
# crashes/tcl/ in one process, each text framed as that harness's input
# (frame.sh) unless the harness's crash folder holds an input of its name
# (framed otherwise, or in another mode), so that each runs after the others.
#   replay-tcl.sh WORK HARNESS REPLAY SEEDS [CRASHES]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/frame.sh"
work=$1 h=$2 replay=$3 seeds=$4 crashes=${5:-}
rm -rf "$work"
mkdir -p "$work"
for f in "$here"/crashes/tcl/*.tcl; do
    name=$(basename "$f" .tcl)
    [ -n "$crashes" ] && [ -e "$crashes/$name" ] && continue
    frame "$h" "$f" > "$work/$name"
done
status=0
# shellcheck disable=SC2086
"$replay" "$seeds" $crashes "$work" || status=$?
rm -rf "$work"
exit $status
