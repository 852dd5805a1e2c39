#!/bin/sh
# Usage: console_stack_test.sh PROGRAM terrant|varlo SOURCE_DIR PLUGIN_DIR
# The real program, driven by the test plugin's console driver
# (terrantconsole, tests/terrant/driver/ConsoleDriver.cpp): under `ulimit -s
# 1024` and then 8 MB, a list nested 40,000 deep by a loop and printed,
# typed into its Tcl console, prints its 80,000 characters, and the program
# goes on (the next command's result; Terrant keeps the unsaved tab typed
# before); the window runs on Qt's main thread, which is not the process's
# first thread and has the large stack; Qt says nothing of threads. Then
# once more under Xvfb on the xcb platform, with a short command.
prog=$1; kind=$2; src=$3; plugins=$4
tmp=$(mktemp -d) || exit 1
pid=
trap '[ -z "$pid" ] || { kill -9 "$pid"; wait "$pid"; } 2>/dev/null; rm -rf "$tmp"' EXIT
trap 'exit 1' HUP INT TERM
fail() {
    printf 'FAIL (%s): %s\n' "$run" "$*"
    sed 's/^/  out: /' "$tmp/out"; tail -n 20 "$tmp/err" | sed 's/^/  err: /'
    exit 1
}
mkdir -p "$tmp/home" || exit 1
if [ "$kind" = terrant ]; then
    mkdir -p "$tmp/bin" "$tmp/home/TERRANT" && cp -r "$src/demo/configs" "$tmp/configs" \
        && cp -r "$src/demo/project" "$tmp/project" || exit 1
    ln "$prog" "$tmp/bin/terrant" 2>/dev/null || cp "$prog" "$tmp/bin/terrant" || exit 1
    sed -i "s|/opt/terrant/demo/project|$tmp/project|g" "$tmp/project/demo.zkprj" || exit 1
    printf '{"projects": [{"name": "demo", "lastOpen": "01.01.2024 10:00:00", "chip": "K1C100", "core": "K1", "path": "%s"}]}\n' \
        "$tmp/project/demo.zkprj" > "$tmp/home/TERRANT/history.json"
    bin=$tmp/bin/terrant
else
    sh "$src/scripts/install-demo.sh" "$tmp/demo" >/dev/null || { echo "the demo installation failed"; exit 1; }
    ln "$prog" "$tmp/demo/bin/varlo" 2>/dev/null || cp "$prog" "$tmp/demo/bin/varlo" || exit 1
    bin=$tmp/demo/bin/varlo
fi

loop='set l {}; for {set i 0} {$i < 40000} {incr i} {set l [list $l]}; puts $l'
# start STACK_KB PLATFORM COMMAND: runs the program to its driver's end.
# The driver ends the program as a kill would, so each run gets a state
# folder of its own: the recovery copies of the last one are not offered.
start() {
    : > "$tmp/out"; : > "$tmp/err"
    rm -rf "$tmp/state" && mkdir "$tmp/state" || exit 1
    (
        ulimit -s "$1" || exit 1
        if [ "$2" = xcb ]; then
            exec xvfb-run -a -s "-screen 0 1280x1024x24" env HOME="$tmp/home" XDG_STATE_HOME="$tmp/state" \
                QT_QPA_PLATFORM=xcb QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=terrantconsole \
                CONSOLE_COMMAND="$3" "$bin"
        fi
        HOME="$tmp/home" XDG_STATE_HOME="$tmp/state" QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" \
            QT_QPA_GENERIC_PLUGINS=terrantconsole CONSOLE_COMMAND="$3" exec "$bin"
    ) > "$tmp/out" 2> "$tmp/err" &
    pid=$!
    wait "$pid"
    status=$?
    pid=
    [ "$status" = 0 ] || fail "exit status $status"
    grep -q "^done$" "$tmp/out" || fail "the driver did not finish"
    if grep -q "^other-box" "$tmp/out"; then fail "a box was shown"; fi
    if grep -qi "thread" "$tmp/err"; then fail "Qt spoke of threads"; fi
    grep -q "^thread: main=1 stack-mb=1024$" "$tmp/out" || fail "the window is not on the large stack's thread"
    if [ "$kind" = terrant ]; then
        grep -q "^tab: modified=1 kept=1$" "$tmp/out" || fail "the unsaved tab did not stay"
    fi
}
for stack in 1024 8192; do
    run="$stack KB stack"
    start "$stack" offscreen "$loop
expr {6 * 7}"
    grep -q "^longest: 80000$" "$tmp/out" || fail "the nested list was not printed whole"
    grep -q "^last: 42$" "$tmp/out" || fail "the next command did not run"
done
run="xcb"
start 1024 xcb "expr {6 * 7}"
grep -q "^last: 42$" "$tmp/out" || fail "the command did not run"
echo "ok: $kind printed the 40,000-deep list on 1 MB and 8 MB stacks, its window on Qt's main thread (offscreen and xcb)"
