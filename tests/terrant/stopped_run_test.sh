#!/bin/sh
# Usage: stopped_run_test.sh PROGRAM CONFIGS_DIR PROJECT_DIR PLUGIN_DIR
# The real program runs the flow on the demo project, its start page and
# main window driven by the test's plugin (tests/terrant/driver, as
# terrantrun), with a stand-in synthesis tool whose two children write into
# the project in a loop: one in a session of its own (setsid), one leading
# a group of its own. After Stop (once the log holds "Synthesis --
# [STOPPED]"), after the main window's close and after Quit during the run,
# no process of the run is left and nothing more is written into the
# project; so is none after every helper of the run (its guard) is killed
# (SIGKILL, as `pkill -9 -f terrant-run` does) mid-run, the session's writer
# ignoring SIGTERM then, which ends the run as an error. Stop disables Run and itself; Run comes
# back only once the report is in the log, and runs again (stopped again). A process of the
# run is one whose environment holds the run's STANDIN_DIR (the program's
# own excepted); the test ends those it finds.
prog=$1; configs=$2; project=$3; plugins=$4
tmp=$(mktemp -d) || exit 1
pid=

# ofRun RUN: the processes of the run RUN.
ofRun() {
    grep -lzxF "STANDIN_DIR=$1" /proc/[0-9]*/environ 2>/dev/null | sed 's|^/proc/||; s|/environ$||' |
        grep -vx "${pid:-none}"
}

cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    for run in "$tmp"/run-*; do
        [ -d "$run" ] || continue
        # shellcheck disable=SC2046
        kill -9 $(ofRun "$run") 2>/dev/null
    done
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM
fail() {
    echo "FAIL ($mode): $*"
    # shellcheck disable=SC2046
    ps -o pid,ppid,pgid,sid,stat,wchan:24,args -p "${pid:-1}" $(ofRun "$run" | tr '\n' ' ') 2>/dev/null | sed 's/^/  ps: /'
    sed 's/^/  out: /' "$tmp/out" 2>/dev/null
    tail -n 20 "$tmp/err" 2>/dev/null | sed 's/^/  err: /'
    exit 1
}

mkdir -p "$tmp/bin" "$tmp/home" "$tmp/tools" || exit 1
ln "$prog" "$tmp/bin/terrant" 2>/dev/null || cp "$prog" "$tmp/bin/terrant" || exit 1
cp -r "$configs" "$tmp/configs" || exit 1
sed -i "s|^\( *exec_path = \)/usr/bin/yosys\$|\1$tmp/tools/synth|" "$tmp/configs/config.ini"
grep -qF "exec_path = $tmp/tools/synth" "$tmp/configs/config.ini" || { echo "FAIL: no synthesis tool to replace"; exit 1; }
cat > "$tmp/tools/synth" <<'EOF'
#!/bin/sh
# The stand-in synthesis tool: two children that write into its working
# folder, in the project, until they are ended; it waits for them.
setsid sh -c '[ -e "$STANDIN_DIR/deaf" ] && trap "" TERM; while :; do echo "$$" >> setsid.out; sleep 0.05; done' &
perl -e 'setpgrp(0, 0); exec @ARGV or die' sh -c 'while :; do echo "$$" >> group.out; sleep 0.05; done' &
while [ ! -s setsid.out ] || [ ! -s group.out ]; do sleep 0.05; done
: > "$STANDIN_DIR/ready"
wait
EOF
chmod 755 "$tmp/tools/synth"

# waitfor WORDS SECONDS: until a line of the program's output starts with
# one of WORDS (an extended regular expression).
waitfor() {
    n=0
    while ! grep -qE "^($1)" "$tmp/out" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before '$1'"
        n=$((n + 1))
        [ "$n" -gt $(($2 * 10)) ] && fail "no '$1' within $2 s"
        sleep 0.1
    done
}

# says LINE: the program's output holds LINE.
says() {
    grep -qxF "$1" "$tmp/out" || fail "no line '$1'"
}

# ended SECONDS: the program has ended by itself within SECONDS, with 0.
ended() {
    n=0
    while kill -0 "$pid" 2>/dev/null; do
        n=$((n + 1))
        [ "$n" -gt $(($1 * 10)) ] && fail "the program did not end within $1 s"
        sleep 0.1
    done
    wait "$pid"
    status=$?
    pid=
    [ "$status" -eq 0 ] || fail "the program ended with $status"
}

# reports N: the log holds N STOPPED reports within 30 s.
reports() {
    n=0
    until [ "$(grep -cxF "Synthesis -- [STOPPED]" "$folder/demo.log" 2>/dev/null)" = "$1" ]; do
        n=$((n + 1))
        [ "$n" -gt 300 ] && fail "no STOPPED report $1 in the log within 30 s"
        sleep 0.1
    done
}

# nothingLeft: no process of the run is left, and its files stay as they are.
nothingLeft() {
    left=$(ofRun "$run")
    [ -z "$left" ] || fail "processes of the run are left: $(for p in $left; do cat /proc/$p/cmdline 2>/dev/null | tr '\0' ' '; echo; done)"
    before=$(cat "$out/setsid.out" "$out/group.out" | wc -l)
    sleep 1
    after=$(cat "$out/setsid.out" "$out/group.out" | wc -l)
    [ "$before" -eq "$after" ] || fail "the project's files were written after the end ($before, then $after lines)"
}

for mode in stop close quit killed; do
    run="$tmp/run-$mode"
    folder="$tmp/project-$mode"
    out="$folder/synth_out"
    mkdir -p "$run" && cp -r "$project" "$folder" || exit 1
    rm -rf "$folder/Backup"
    rm -rf "$tmp/home/TERRANT"
    mkdir -p "$tmp/home/TERRANT"
    [ $mode = killed ] && : > "$run/deaf"
    printf '{"projects": [{"name": "demo", "lastOpen": "01.01.2024 10:00:00", "chip": "K1C100", "core": "K1", "path": "%s"}]}\n' \
        "$folder/demo.zkprj" > "$tmp/home/TERRANT/history.json"
    : > "$tmp/out"
    HOME="$tmp/home" STANDIN_DIR="$run" STANDIN_LOG="$folder/demo.log" QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" \
        QT_QPA_GENERIC_PLUGINS="terrantrun:$mode" "$tmp/bin/terrant" > "$tmp/out" 2> "$tmp/err" &
    pid=$!

    waitfor main-window 120
    says "main-window run=1 stop=0"
    waitfor running 120
    says "running run=0 stop=1"
    # The writers really left the tool's session and group.
    for writer in setsid group; do
        w=$(head -n 1 "$out/$writer.out")
        # state, parent, group, session
        set -- $(sed 's/.*) //' "/proc/$w/stat")
        case $writer in
            setsid) [ "$4" = "$w" ] || fail "the setsid writer $w is in session $4" ;;
            group) [ "$3" = "$w" ] && [ "$4" != "$w" ] || fail "the group writer $w is in group $3, session $4" ;;
        esac
    done
    if [ $mode = killed ]; then
        helpers=
        for p in $(ofRun "$run"); do
            # A process may end between the listing and this read.
            case "$(cat "/proc/$p/cmdline" 2>/dev/null | tr '\0' '\n' | head -n 1)" in
                terrant-run*) helpers="$helpers $p" ;;
            esac
        done
        [ -n "$helpers" ] || fail "the run has no guard"
        # shellcheck disable=SC2086
        kill -9 $helpers
    fi
    : > "$run/go"
    case $mode in
        stop)
            waitfor stop-clicked 30
            says "stop-clicked run=0 stop=0"
            reports 1
            waitfor run-back 30
            says "run-back reports=1 run=1 stop=0"
            nothingLeft
            if grep -q "could not end" "$folder/demo.log"; then fail "the report names processes not ended"; fi
            # A run's log holds that run alone.
            rm -f "$run/ready" "$folder/demo.log"
            : > "$run/again"
            waitfor running-again 60
            says "running-again run=0 stop=1"
            says "stop-clicked-again run=0 stop=0"
            reports 1
            nothingLeft
            : > "$run/quit"
            waitfor quitting 30
            says "quitting run=1 stop=0"
            ended 60
            ;;
        killed)
            waitfor error-box 30
            waitfor "run-back reports=0 run=1" 30
            nothingLeft
            grep -qxF "Synthesis -- [ERROR]" "$folder/demo.log" || fail "the log holds no error of the run"
            : > "$run/quit"
            waitfor quitting 30
            says "quitting run=1 stop=0"
            ended 60
            ;;
        *)
            waitfor asked: 30
            ended 60
            nothingLeft
            ;;
    esac
    if grep -q "^other-box" "$tmp/out"; then fail "another box was shown"; fi
done
echo "ok: after Stop, the window's close, Quit and the kill of the run's helpers, nothing of the run is left or writes"
