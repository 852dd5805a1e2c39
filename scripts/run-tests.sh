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
cmake -S . -B "$BUILD" $GEN -DCMAKE_BUILD_TYPE=Debug -DTERRANT_SANITIZE=ON -DTERRANT_BUILD_TESTS=ON
cmake --build "$BUILD" -j "$(nproc)"
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" "$@"
