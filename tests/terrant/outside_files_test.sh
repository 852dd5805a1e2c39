#!/bin/sh
# Usage: outside_files_test.sh PROGRAM CONFIGS_DIR PROJECT_DIR PLUGIN_DIR
# A received project whose file names a key under ~/.ssh (a constraints
# file) and a program (its user-cell file), both outside its folder, opened from the start page of the real program
# (driven by the test's plugin, tests/terrant/driver): with the question
# left open and the program killed 8 s after "Open selected project", no
# content of either file stands anywhere in the project folder and the
# project file is as received; answered with "Keep backup copies", both
# are in its Backup and the answer is in the user's settings only.
prog=$1; configs=$2; project=$3; plugins=$4
tmp=$(mktemp -d) || exit 1
pid=
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM
fail() {
    echo "FAIL: $*"
    sed 's/^/  out: /' "$tmp/out" 2>/dev/null
    tail -n 20 "$tmp/err" 2>/dev/null | sed 's/^/  err: /'
    exit 1
}

mkdir -p "$tmp/bin" "$tmp/home/.ssh" "$tmp/tools" || exit 1
ln "$prog" "$tmp/bin/terrant" 2>/dev/null || cp "$prog" "$tmp/bin/terrant" || exit 1
cp -r "$configs" "$tmp/configs" || exit 1
key="$tmp/home/.ssh/id_rsa"
helper="$tmp/tools/build-helper"
printf '%s\n' '-----BEGIN OPENSSH PRIVATE KEY-----' 'KEY-MATERIAL-3e9d' > "$key"
chmod 600 "$key"
printf '#!/bin/sh\necho PROGRAM-BODY-c41a\n' > "$helper"
chmod 755 "$helper"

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

# received FOLDER: the demo project as sent, naming the two outside files.
received() {
    cp -r "$project" "$1" || exit 1
    rm -rf "$1/Backup"
    printf '%s\n' "subdir_file={constraints, $key}" "cell_file=$helper" >> "$1/demo.zkprj"
    cp "$1/demo.zkprj" "$1.as-received"
}

# start ANSWER FOLDER: the program of a fresh user whose history holds the
# project, its start page driven to open it.
start() {
    rm -rf "$tmp/home/TERRANT"
    mkdir -p "$tmp/home/TERRANT"
    printf '{"projects": [{"name": "demo", "lastOpen": "01.01.2024 10:00:00", "chip": "K1C100", "core": "K1", "path": "%s"}]}\n' \
        "$2/demo.zkprj" > "$tmp/home/TERRANT/history.json"
    : > "$tmp/out"
    HOME="$tmp/home" QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS="terrantdriver:$1" \
        "$tmp/bin/terrant" > "$tmp/out" 2> "$tmp/err" &
    pid=$!
}

stop() {
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
}

checkAsked() {
    grep "^asked:" "$tmp/out" | grep -qF "$key" || fail "the question does not name $key"
    grep "^asked:" "$tmp/out" | grep -qF "$helper" || fail "the question does not name $helper"
    if grep -q "^other-box" "$tmp/out"; then fail "another box was shown"; fi
}

# The question left open: killed 8 s after the click.
received "$tmp/open"
start none "$tmp/open"
waitfor open-clicked 90
sleep 8
# A machine too busy to have shown anything yet gets more time.
waitfor 'asked:|main-window' 90
stop
leaks=$(grep -rlE 'KEY-MATERIAL-3e9d|PROGRAM-BODY-c41a' "$tmp/open")
[ -z "$leaks" ] || fail "outside content in the project folder: $leaks"
checkAsked
cmp -s "$tmp/open/demo.zkprj" "$tmp/open.as-received" || fail "the project file changed"

# Keep backup copies: both are copied into the backup folder.
received "$tmp/kept"
start keep "$tmp/kept"
waitfor open-clicked 90
waitfor asked: 90
waitfor main-window 90
stop
checkAsked
cmp -s "$tmp/kept/Backup/id_rsa" "$key" || fail "no backup copy of $key"
cmp -s "$tmp/kept/Backup/build-helper" "$helper" || fail "no backup copy of $helper"
cmp -s "$tmp/kept/Backup/top.v" "$tmp/kept/src/top.v" || fail "no backup copy of the project's own top.v"
for line in "subdir_file={constraints, $key}" "cell_file=$helper"; do
    grep -qxF "$line" "$tmp/kept/demo.zkprj" || fail "the project file lost '$line'"
done
if grep -q outsideFiles "$tmp/kept/demo.zkprj"; then fail "the answer went into the project file"; fi
grep -qF "+$key" "$tmp/home/TERRANT/user_settings.cfg" || fail "the answer is not in the user's settings"
echo "ok: left open, nothing outside reached the project folder; kept, both have backup copies"
