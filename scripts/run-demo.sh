#!/bin/sh
# Installs what is missing, builds the three programs, maps the Quilda demo,
# lays out the demo installation and starts Terrant on it. The tools' own
# output goes to a log file; this script says what it is doing.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${BUILD_DIR:-build/release}
case "$BUILD" in
    /*) BUILD_ABS="$BUILD" ;;
    *) BUILD_ABS="$ROOT/$BUILD" ;;
esac
mkdir -p "$BUILD_ABS"
LOG="$BUILD_ABS/run-demo.log"
: > "$LOG"

# Shows the log's end on the terminal.
log_tail() {
    echo "  last lines of $LOG:" >&2
    tail -n 20 "$LOG" | sed 's/^/    /' >&2
}

# Runs a step with its output in the log; on failure shows the log's end.
step() {
    if ! "$@" >>"$LOG" 2>&1; then
        echo "  failed: $*" >&2
        log_tail
        exit 1
    fi
}

echo "Terrant demo (tool output: $LOG)"
echo "1. Debian packages (scripts/install-deps.sh)"
INSTALL_DEPS_NOTES_FD3=1 step ./scripts/install-deps.sh 3>&1

GEN=""
command -v ninja >/dev/null 2>&1 && GEN="-G Ninja"
step cmake -S . -B "$BUILD" $GEN -DCMAKE_BUILD_TYPE=Release -DTERRANT_BUILD_TESTS=OFF
echo "2. Building Terrant, Varlo and Quilda in $BUILD (minutes the first time)"
step cmake --build "$BUILD" -j "$(nproc)"
STEPS=$(grep -E '^\[[0-9]+/[0-9]+\] (Building|Linking|Automatic)' "$LOG" | tail -n 1 | sed 's/^\[[0-9]*\/\([0-9]*\)\].*/\1/')
TERRANT_V=$("$BUILD/terrant_src/terrant" --version)
VARLO_V=$("$BUILD/varlo/varlo" --version)
QUILDA_V=$("$BUILD/quilda/quilda" --version)
echo "   built${STEPS:+ in $STEPS steps}: $TERRANT_V, $VARLO_V, $QUILDA_V"

echo "3. Quilda: mapping the demo counter (demo/quilda/cnt.gate.v) onto demo/quilda/sketch_lib.tcl"
step "$BUILD/quilda/quilda" demo/quilda/map_sketch.tcl
echo "   wrote demo/quilda/cnt.quilda.tcl (netlist), cnt.quilda.lib.tcl (library),"
echo "   cnt.quilda.v (Verilog model, with .glib.v and .tb.v) and cnt.quilda.gv (graph)"

# The programs are copied into an installation tree beside the demo
# configuration; the per-user files live in the build folder, with the demo
# project in the recent projects of the start page.
INSTALL="$BUILD_ABS/demo-install"
DEMO_HOME="$BUILD_ABS/demo-home"
echo "4. Demo installation in $INSTALL"
step ./scripts/install-demo.sh "$INSTALL" "$BUILD/terrant_src/terrant" "$BUILD/varlo/varlo"
echo "   bin/terrant, bin/varlo, bin/tesmor (a stand-in for Tesmor: it reports the netlist and"
echo "   places nothing), configs/, scripts/, project/ (the demo project: Verilog and VHDL)"
mkdir -p "$DEMO_HOME/TERRANT"
if [ ! -f "$DEMO_HOME/TERRANT/history.json" ]; then
    cat > "$DEMO_HOME/TERRANT/history.json" <<JSON
{"projects": [{"name": "demo", "lastOpen": "$(date '+%d.%m.%Y %H:%M:%S')", "chip": "K1C100", "core": "K1",
               "path": "$INSTALL/project/demo.zkprj"}]}
JSON
fi
echo "   Varlo, the placement editor: HOME=$DEMO_HOME $INSTALL/bin/varlo"

if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
    echo "5. No display (DISPLAY is not set): Terrant is not started. With a display:"
    echo "   HOME=$DEMO_HOME $INSTALL/bin/terrant"
    exit 0
fi
echo "5. Starting Terrant: open the demo project from the start page (Open selected project),"
echo "   then Run (F5): yosys with GHDL for the VHDL block, then the Tesmor stand-in."
status=0
HOME="$DEMO_HOME" "$INSTALL/bin/terrant" >>"$LOG" 2>&1 || status=$?
if [ $status -ne 0 ]; then
    echo "  failed: Terrant ended with exit code $status" >&2
    log_tail
    if tail -n 20 "$LOG" | grep -q -i -e 'display' -e 'platform plugin'; then
        echo "  Terrant could not open the display (DISPLAY=${DISPLAY:-}${WAYLAND_DISPLAY:+, WAYLAND_DISPLAY=$WAYLAND_DISPLAY})." >&2
        echo "  Point DISPLAY at a running X server, or run without it to build only:" >&2
        echo "    env -u DISPLAY -u WAYLAND_DISPLAY ./scripts/run-demo.sh" >&2
    fi
    exit 1
fi
