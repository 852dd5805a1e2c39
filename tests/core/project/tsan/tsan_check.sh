#!/bin/sh
# Builds the project model with ThreadSanitizer in its own build folder and
# runs the race program there. ThreadSanitizer cannot share a build with
# AddressSanitizer, so this test configures a second tree (only the core
# libraries and the race program are built).
#   tsan_check.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTERRANT_TSAN=ON \
    -DTERRANT_BUILD_TESTS=ON >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target project_race -j"$(nproc)" >"$build.build.log" 2>&1 || { tail -50 "$build.build.log"; exit 1; }
TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" QT_QPA_PLATFORM=offscreen \
    "$build/tests/core/project/tsan/project_race"
echo "ThreadSanitizer: no race reported"
