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
HARNESSES=${*:-"quilda_netlist quilda_shell config expressions celllib hdl usersettings textfile project"}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for h in $HARNESSES; do
    dir=$WORK/$h
    mkdir -p "$dir/corpus" "$dir/artifacts"
    echo "fuzz_$h: ${SECONDS_EACH}s, log in $dir/log"
    "$BUILD/tests/fuzz/fuzz_$h" "$dir/corpus" "$WORK/seeds/$h" -max_total_time="$SECONDS_EACH" \
        -timeout=20 -rss_limit_mb=4096 -max_len="${MAX_LEN:-65536}" -artifact_prefix="$dir/artifacts/" \
        -print_final_stats=1 > "$dir/log" 2>&1 || echo "fuzz_$h stopped: see $dir/log"
done
