#!/bin/sh
# Runs the harnesses one after the other, each for a bounded time on its seed
# corpus (start two of these at most on a shared machine).
#   [MAX_LEN=N] run.sh BUILD_DIR [SECONDS] [HARNESS...]
# BUILD_DIR is a build configured with clang, -DTERRANT_FUZZ=ON and
# -DTERRANT_SANITIZE=ON. Corpora, logs and crash files go to
# BUILD_DIR/fuzz-work/<harness>/.
set -e
BUILD=$(cd "${1:?usage: run.sh BUILD_DIR [SECONDS] [HARNESS...]}" && pwd)
SECONDS_EACH=${2:-300}
shift $(( $# >= 2 ? 2 : 1 ))
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$BUILD/fuzz-work
[ -d "$WORK/seeds" ] || "$HERE/make-seeds.sh" "$WORK/seeds"
# Every harness but flowtext, whose template filler is fuzzed by its own test.
HARNESSES=${*:-"quilda_netlist quilda_shell quilda_cmdline config expressions celllib hdl hdlnetlist usersettings
    textfile project sdc instancescan topsearch callstring usercells varlo_cmdline"}
# Leaks are checked; Qt's and Tcl's caches kept to the end are not leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$HERE/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for h in $HARNESSES; do
    dir=$WORK/$h
    mkdir -p "$dir/corpus" "$dir/artifacts"
    echo "fuzz_$h: ${SECONDS_EACH}s, log in $dir/log"
    "$BUILD/tests/fuzz/fuzz_$h" "$dir/corpus" "$WORK/seeds/$h" -max_total_time="$SECONDS_EACH" \
        -timeout=20 -rss_limit_mb=4096 -max_len="${MAX_LEN:-65536}" -artifact_prefix="$dir/artifacts/" \
        -print_final_stats=1 > "$dir/log" 2>&1 || echo "fuzz_$h stopped: see $dir/log"
done
