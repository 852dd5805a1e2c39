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

if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
    echo "No display (DISPLAY is not set): Terrant is not started; running the headless demo steps."
fi

# Map the demo counter onto the demo cell library and show the netlist written.
"$BUILD/quilda/quilda" demo/quilda/map_sketch.tcl
echo "---- demo/quilda/cnt.quilda.tcl ----"
cat demo/quilda/cnt.quilda.tcl

[ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ] && exit 0

# Terrant on the demo installation: the program is copied into an
# installation tree beside the demo configuration, the demo project is
# copied there once, and the per-user files live in the build folder, with
# the demo project in the recent projects of the start page.
case "$BUILD" in
    /*) BUILD_ABS="$BUILD" ;;
    *) BUILD_ABS="$ROOT/$BUILD" ;;
esac
INSTALL="$BUILD_ABS/demo-install"
DEMO_HOME="$BUILD_ABS/demo-home"
mkdir -p "$INSTALL/bin" "$DEMO_HOME/TERRANT"
cp "$BUILD/terrant_src/terrant" "$INSTALL/bin/terrant"
rm -rf "$INSTALL/configs"
cp -r demo/configs "$INSTALL/configs"
[ -f "$INSTALL/project/demo.zkprj" ] || cp -r demo/project "$INSTALL/project"
if [ ! -f "$DEMO_HOME/TERRANT/history.json" ]; then
    cat > "$DEMO_HOME/TERRANT/history.json" <<JSON
{"projects": [{"name": "demo", "lastOpen": "$(date '+%d.%m.%Y %H:%M:%S')", "chip": "K1C100", "core": "K1",
               "path": "$INSTALL/project/demo.zkprj"}]}
JSON
fi
echo "Starting Terrant: open the demo project from the start page (Open selected project)."
HOME="$DEMO_HOME" "$INSTALL/bin/terrant"
