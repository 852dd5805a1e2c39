#!/bin/sh
# Runs the harnesses one after the other (all of harnesses.txt unless some
# are named), each for a bounded time on its seed corpus (start two of these
# at most on a shared machine).
#   [MAX_LEN=N] [FUZZ_FLAGS=...] run.sh BUILD_DIR [SECONDS] [HARNESS...]
# FUZZ_FLAGS are further libFuzzer flags, e.g. "-fork=2" for two jobs at a
# time. A campaign runs in fork mode (-fork=1 unless FUZZ_FLAGS name
# -fork=N), which goes on past an input that ends its process (the Tcl value
# bound's stop ends a process with status 0); with -fork=0 such an input ends
# the harness's run, which its summary line says.
# BUILD_DIR is a build configured with clang, -DTERRANT_FUZZ=ON and
# -DTERRANT_SANITIZE=ON. Corpora, logs and crash files go to
# BUILD_DIR/fuzz-work/<harness>/. Each harness runs with a TMPDIR of its own
# (on /dev/shm when there is one), HOME in its folder and, where a mount
# namespace can be made (unshare), with a /tmp of its own there too; a
# harness keeps everything it writes in its scratch folder below TMPDIR,
# removed at its end (also on a finding), so that whatever is left in these
# folders is reported. A line per run (inputs, speed, coverage, corpus,
# findings) goes to BUILD_DIR/fuzz-work/summary.
set -e
BUILD=$(cd "${1:?usage: run.sh BUILD_DIR [SECONDS] [HARNESS...]}" && pwd)
SECONDS_EACH=${2:-300}
shift $(( $# >= 2 ? 2 : 1 ))
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$BUILD/fuzz-work
[ -d "$WORK/seeds" ] || "$HERE/make-seeds.sh" "$WORK/seeds"
HARNESSES=${*:-$(grep -E '^[a-z_]+$' "$HERE/harnesses.txt")}
FORK=-fork=1
case " ${FUZZ_FLAGS:-} " in *" -fork="*) FORK="" ;; esac
# Leaks are checked; Qt's and Tcl's caches kept to the end are not leaks.
# An allocation of more than 256 MB fails (fuzz::tclAllocationCap: Tcl's
# panic on it ends the input as its value bound does).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=256}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$HERE/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A /tmp of the harness's own: as root a mount namespace, else one in a user
# namespace where that is allowed (private-tmp.sh keeps the build and the
# checkout reachable when they lie in /tmp).
if ! NAMESPACE=$(sh "$HERE/private-tmp.sh" --namespace); then
    echo "no mount namespace ($NAMESPACE): /tmp is not watched"
    NAMESPACE=""
fi
# The harnesses' scratch folders on a memory file system where there is one:
# the savers sync every file they write.
SCRATCH=$WORK
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    SCRATCH=$(mktemp -d /dev/shm/terrant-fuzz-run-XXXXXX)
    trap 'rm -rf "$SCRATCH"' EXIT
fi
for h in $HARNESSES; do
    dir=$WORK/$h
    program=$BUILD/tests/fuzz/fuzz_$h
    if [ ! -x "$program" ]; then
        echo "fuzz_$h: not built" | tee -a "$WORK/summary"
        continue
    fi
    tmp=$SCRATCH/$h/tmp
    rm -rf "$tmp" "$dir/tmp" "$dir/home" "$dir/slash-tmp"
    mkdir -p "$dir/corpus" "$dir/artifacts" "$tmp" "$dir/home" "$dir/slash-tmp"
    echo "fuzz_$h: ${SECONDS_EACH}s, log in $dir/log"
    # -timeout is wall-clock time: three times the 10 s of CPU time a replay
    # program gives an input, so that a legitimate input (up to about 4 s of
    # CPU time) is no timeout on a machine shared a few ways.
    set -- "$program" "$dir/corpus" "$WORK/seeds/$h" -max_total_time="$SECONDS_EACH" \
        -timeout=30 -rss_limit_mb=4096 -max_len="${MAX_LEN:-65536}" -artifact_prefix="$dir/artifacts/" \
        -print_final_stats=1 $FORK ${FUZZ_FLAGS:-}
    if [ -n "$NAMESPACE" ]; then
        set -- $NAMESPACE sh "$HERE/private-tmp.sh" "$dir/slash-tmp" "$BUILD" "$HERE" -- "$@"
    fi
    (cd "$dir" && TMPDIR="$tmp" HOME="$dir/home" "$@") > "$dir/log" 2>&1 || echo "fuzz_$h stopped: see $dir/log"
    # The watcher that removes a scratch folder after a finding may still run.
    sleep 1
    for top in $(sh "$HERE/private-tmp.sh" --kept "$BUILD" "$HERE"); do
        rmdir "$dir/slash-tmp/$top" 2> /dev/null || true
    done
    left=""
    for place in "$tmp" "$dir/home" "$dir/slash-tmp"; do
        if [ -n "$(ls -A "$place")" ]; then
            left="$left $place"
            ls -AR "$place" | head -20
        fi
    done
    rmdir "$tmp" "$SCRATCH/$h" 2> /dev/null || true
    # The final statistics: inputs run, their speed, coverage and corpus. A
    # harness that died on a seed wrote none of them (nor a status line).
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log")
    status=$(grep -E '^#[0-9]+' "$dir/log" | tail -n 1)
    last=$(echo "$status" | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+(/[0-9A-Za-z]+)?' || true)
    # Fork mode prints no final statistics: its last status line has them.
    [ -n "$runs" ] || runs=$(echo "$status" | sed -n 's/^#\([0-9]*\).*/\1/p')
    [ -n "$speed" ] || speed=$(echo "$status" | sed -n 's/.*exec\/s:* \([0-9]*\).*/\1/p')
    # Outside fork mode the value bound's stop ends the run early, unreported
    # by libFuzzer.
    ended=""
    if grep -q '^the Tcl value bound stopped the evaluation' "$dir/log" \
        && ! grep -q 'fuzzing in separate process' "$dir/log"; then
        ended=", ended early by the Tcl value bound (not in fork mode)"
    fi
    echo "fuzz_$h: ${runs:-?} inputs, ${speed:-?}/s, ${last:-no status line}, findings: $(ls "$dir/artifacts" | wc -l)${left:+, left files in:$left}$ended" \
        | tee -a "$WORK/summary"
done
