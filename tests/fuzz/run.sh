#!/bin/sh
# Runs the harnesses one after the other (all of harnesses.txt unless some
# are named), each for a bounded time on its seed corpus (start two of these
# at most on a shared machine).
#   [MAX_LEN=N] run.sh BUILD_DIR [SECONDS] [HARNESS...]
# BUILD_DIR is a build configured with clang, -DTERRANT_FUZZ=ON and
# -DTERRANT_SANITIZE=ON. Corpora, logs and crash files go to
# BUILD_DIR/fuzz-work/<harness>/. Each harness runs with TMPDIR and HOME in
# that folder and, where a mount namespace can be made (unshare), with a
# /tmp of its own there too; a harness keeps everything it writes in its
# scratch folder below TMPDIR, removed at its end (also on a finding), so
# that whatever is left in these folders is reported. The last line of each
# run (executions, coverage, corpus) goes to BUILD_DIR/fuzz-work/summary.
set -e
BUILD=$(cd "${1:?usage: run.sh BUILD_DIR [SECONDS] [HARNESS...]}" && pwd)
SECONDS_EACH=${2:-300}
shift $(( $# >= 2 ? 2 : 1 ))
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$BUILD/fuzz-work
[ -d "$WORK/seeds" ] || "$HERE/make-seeds.sh" "$WORK/seeds"
HARNESSES=${*:-$(grep -E '^[a-z_]+$' "$HERE/harnesses.txt")}
# Leaks are checked; Qt's and Tcl's caches kept to the end are not leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$HERE/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A /tmp of the harness's own: as root a mount namespace, else one in a user
# namespace where that is allowed.
NAMESPACE=""
if unshare -m true 2> /dev/null; then
    NAMESPACE="unshare -m"
elif unshare -rm true 2> /dev/null; then
    NAMESPACE="unshare -rm"
fi
[ -n "$NAMESPACE" ] || echo "no mount namespace: /tmp is not watched"
for h in $HARNESSES; do
    dir=$WORK/$h
    program=$BUILD/tests/fuzz/fuzz_$h
    if [ ! -x "$program" ]; then
        echo "fuzz_$h: not built" | tee -a "$WORK/summary"
        continue
    fi
    rm -rf "$dir/tmp" "$dir/home" "$dir/slash-tmp"
    mkdir -p "$dir/corpus" "$dir/artifacts" "$dir/tmp" "$dir/home" "$dir/slash-tmp"
    echo "fuzz_$h: ${SECONDS_EACH}s, log in $dir/log"
    set -- "$program" "$dir/corpus" "$WORK/seeds/$h" -max_total_time="$SECONDS_EACH" \
        -timeout=20 -rss_limit_mb=4096 -max_len="${MAX_LEN:-65536}" -artifact_prefix="$dir/artifacts/" \
        -print_final_stats=1
    if [ -n "$NAMESPACE" ]; then
        # shellcheck disable=SC2016
        set -- $NAMESPACE sh -c 'mount --bind "$0" /tmp && exec "$@"' "$dir/slash-tmp" "$@"
    fi
    (cd "$dir" && TMPDIR="$dir/tmp" HOME="$dir/home" "$@") > "$dir/log" 2>&1 || echo "fuzz_$h stopped: see $dir/log"
    # The watcher that removes a scratch folder after a finding may still run.
    sleep 1
    left=""
    for place in tmp home slash-tmp; do
        [ -z "$(ls -A "$dir/$place")" ] || left="$left $place"
    done
    if [ -n "$left" ]; then
        echo "fuzz_$h left files in:$left"
        for place in $left; do ls -AR "$dir/$place" | head -20; done
    fi
    findings=$(ls "$dir/artifacts" | wc -l)
    echo "fuzz_$h: $(grep -E '^#[0-9]+ +DONE' "$dir/log" | tail -n 1) findings: $findings${left:+ left files in:$left}" \
        | tee -a "$WORK/summary"
done
