#!/bin/sh
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest. apt's own
# output goes to a log in the build folder; what the set-up script says
# comes to the terminal.
set -e
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build/test}
mkdir -p "$BUILD"
LOG="$BUILD/install-deps.log"
if ! INSTALL_DEPS_NOTES_FD3=1 ./scripts/install-deps.sh 3>&1 >"$LOG" 2>&1; then
    echo "  failed: scripts/install-deps.sh; last lines of $LOG:" >&2
    tail -n 20 "$LOG" | sed 's/^/    /' >&2
    exit 1
fi
GEN=""
command -v ninja >/dev/null 2>&1 && GEN="-G Ninja"
# Debug information of lines and functions only (-g1): what the sanitizers'
# reports name (file:line of each frame), at a fraction of the size.
cmake -S . -B "$BUILD" $GEN -DCMAKE_BUILD_TYPE=Debug -DTERRANT_SANITIZE=ON -DTERRANT_BUILD_TESTS=ON \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
cmake --build "$BUILD" -j "$(nproc)"
# The whole suite (no arguments) also replays the fuzz harnesses that
# evaluate Tcl as the hand build makes them (RelWithDebInfo's -O2, no
# sanitizers), where no sanitizer bound stops a step the sandbox let
# through: only their programs are built there (label tcl_replay), without
# debug information (a fifth less time, 73 MB instead of 1.3 GB).
REPLAY=""
if [ $# = 0 ]; then
    REPLAY=${REPLAY_BUILD_DIR:-build/replay}
    cmake -S . -B "$REPLAY" $GEN -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTERRANT_SANITIZE=OFF -DTERRANT_BUILD_TESTS=ON \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
    cmake --build "$REPLAY" -j "$(nproc)" --target fuzz_tcl_replays
fi
status=0
(cd "$BUILD" && ctest --output-on-failure -j "$(nproc)" "$@") || status=$?
if [ -n "$REPLAY" ]; then
    (cd "$REPLAY" && ctest --output-on-failure -j "$(nproc)" -L tcl_replay) || status=$?
fi
exit $status
