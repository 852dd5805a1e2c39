#!/bin/sh
# Builds the wire-line worker test alone with ThreadSanitizer in its own
# build folder and runs it; any reported race fails the run.
set -e
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build/tsan}
GEN=""
command -v ninja >/dev/null 2>&1 && GEN="-G Ninja"
cmake -S . -B "$BUILD" $GEN -DCMAKE_BUILD_TYPE=Debug -DTERRANT_TSAN=ON -DTERRANT_SANITIZE=OFF -DTERRANT_BUILD_TESTS=ON
cmake --build "$BUILD" -j "$(nproc)" --target varlo_scene_test_wireWorkers
TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" QT_QPA_PLATFORM=offscreen \
    "$BUILD/tests/varlo/scene/varlo_scene_test_wireWorkers"
