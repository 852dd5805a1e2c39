#!/bin/sh
# Installs what is missing, builds the three programs and runs them on the
# bundled demo installation.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
./scripts/install-deps.sh
BUILD=${BUILD_DIR:-build/release}
GEN=""
command -v ninja >/dev/null 2>&1 && GEN="-G Ninja"
cmake -S . -B "$BUILD" $GEN -DCMAKE_BUILD_TYPE=Release -DTERRANT_BUILD_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc)"

"$BUILD/terrant_src/terrant" --version
"$BUILD/varlo/varlo" --version
"$BUILD/quilda/quilda" --version

# Map the demo counter onto the demo cell library and show the netlist written.
"$BUILD/quilda/quilda" demo/quilda/map_sketch.tcl
echo "---- demo/quilda/cnt.quilda.tcl ----"
cat demo/quilda/cnt.quilda.tcl
