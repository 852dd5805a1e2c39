#!/bin/sh
# The time limits count CPU time, not the wall clock: a replay program
# stopped (SIGSTOP) for longer than a limit while it evaluates an input that
# the command budget ends (state/spends.tcl, well under both) must still
# see the budget end it. The first stop, as soon as the replay names the
# input (it has begun it then), lasts 12 s, past the replay's own limit of
# 10 s of CPU time an input; the others, each after a tenth of a second of
# CPU time until the replay ends, 1.2 s, past the Tcl time limit of 1 s, so
# that some fall inside the evaluation (about 0.3 s of CPU time in every
# build) however busy the machine; one at least must, or the run proves
# nothing.
#   cpu-time.sh WORK HARNESS REPLAY
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/frame.sh"
work=$1 h=$2 replay=$3
rm -rf "$work"
mkdir -p "$work"
frame "$h" "$here/state/spends.tcl" 002 > "$work/spends"
FUZZ_VERBOSE=1 "$replay" "$work/spends" > /dev/null 2> "$work/log" &
pid=$!
# The replay names the input just before it runs it.
tries=0
until grep -q "^replay: $work/spends" "$work/log"; do
    tries=$((tries + 1))
    if [ $tries -gt 6000 ] || ! kill -0 $pid 2> /dev/null; then
        kill $pid 2> /dev/null
        wait $pid
        echo "cpu-time: the replay did not begin the input"
        cat "$work/log"
        exit 1
    fi
    sleep 0.01
done
# running: the replay has not ended (an ended one stays a zombie until
# waited for, and takes signals).
running() {
    state=$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' /proc/$pid/status 2> /dev/null)
    [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}
# The replay's CPU time so far, in clock ticks.
cpu() {
    awk '{ print $14 + $15 }' /proc/$pid/stat 2> /dev/null
}
tick=$(getconf CLK_TCK)
stops=0
inside=0
while running && [ $stops -lt 30 ] && kill -STOP $pid 2> /dev/null; do
    stops=$((stops + 1))
    if [ $stops = 1 ]; then
        sleep 12
    else
        sleep 1.2
    fi
    # Stopped before the evaluation ended: no limit has told its end yet.
    if ! grep -q 'stopped the evaluation' "$work/log"; then
        inside=$((inside + 1))
    fi
    from=$(cpu)
    kill -CONT $pid 2> /dev/null
    # On until it has had a tenth of a second more of CPU time, however
    # busy the machine.
    while running && [ $(($(cpu) - from)) -lt $((tick / 10)) ]; do
        sleep 0.01
    done
done
wait $pid
status=$?
failed=0
if grep -q 'the CPU-time limit .* ended the input' "$work/log"; then
    echo "cpu-time: the replay's own limit ended the input, stopped for 12 s: it counts the wall clock"
    failed=1
elif [ $status != 0 ] || ! grep -q '^replayed 1 inputs' "$work/log"; then
    echo "cpu-time: the replay ended with status $status"
    failed=1
elif grep -q 'the Tcl time limit stopped the evaluation' "$work/log"; then
    echo "cpu-time: the time limit ended the input, stopped $stops times for 1.2 s or more: it counts the wall clock"
    failed=1
elif ! grep -q 'the Tcl command budget stopped the evaluation' "$work/log"; then
    echo "cpu-time: the command budget did not end the input"
    failed=1
elif [ $inside = 0 ]; then
    echo "cpu-time: none of the $stops stops fell inside the evaluation"
    failed=1
fi
if [ $failed = 1 ]; then
    cat "$work/log"
    exit 1
fi
rm -rf "$work"
echo "cpu-time: $h ended by the command budget, stopped once for 12 s and $((stops - 1)) times for 1.2 s ($inside inside the evaluation)"
