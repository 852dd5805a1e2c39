#!/bin/sh
# Usage: deep_inputs_test.sh PROGRAM CONFIGS_DIR PLUGIN_DIR SUPPORT_DIR
# On a 1 MB stack (ulimit -s 1024, which the hierarchy's worker threads
# take too) the real program starts on the demo configuration reached
# through a chain of 2,000 includes (the last file of the chain includes the
# demo's file, which holds the one core, and the first file of the chain
# again, a cycle), and opens from its start page (driven by the test's plugin,
# tests/terrant/driver, as terranthierarchy) a project whose one source is
# a chain of 10,000 modules (tests/support/deep_inputs.sh): the hierarchy
# panel shows it down to its deepest level with the note below, and no box
# is shown.
prog=$1; configs=$2; plugins=$3
. "$4/deep_inputs.sh" || exit 1
tmp=$(mktemp -d) || exit 1
pid=
trap '[ -z "$pid" ] || { kill -9 "$pid"; wait "$pid"; } 2>/dev/null; rm -rf "$tmp"' EXIT
trap 'exit 1' HUP INT TERM
fail() {
    printf 'FAIL: %s\n' "$*"
    sed 's/^/  out: /' "$tmp/out"; tail -n 20 "$tmp/err" | sed 's/^/  err: /'
    exit 1
}
mkdir -p "$tmp/bin" "$tmp/home/TERRANT" "$tmp/deep/src" && cp -r "$configs" "$tmp/configs" || exit 1
ln "$prog" "$tmp/bin/terrant" 2>/dev/null || cp "$prog" "$tmp/bin/terrant" || exit 1
include_chain "$tmp/configs" || exit 1
module_chain "$tmp/deep/src/chain.v" || exit 1
cat > "$tmp/deep/deep.zkprj" <<EOF2 || exit 1
project_name=deep
project_directory=$tmp/deep
project_full_path=$tmp/deep/deep.zkprj
creation_date=12/17/26
creation_time=2:00:00 AM UTC
last_change_date=12/17/26
last_change_time=2:00:00 AM UTC
subdir_file={hdl, $tmp/deep/src/chain.v, work, active}
subdir_top={hdl, $tmp/deep/src/chain.v, m0}
synthesis_tool=yosys
flow=LIB
chip=K1C100
pvt=typ_V1.2_T25
EOF2
printf '{"projects": [{"name": "deep", "lastOpen": "01.01.2024 10:00:00", "chip": "K1C100", "core": "K1", "path": "%s"}]}\n' \
    "$tmp/deep/deep.zkprj" > "$tmp/home/TERRANT/history.json"

: > "$tmp/out"
(
    ulimit -s 1024 || exit 1
    HOME="$tmp/home" QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=terranthierarchy \
        exec "$tmp/bin/terrant" > "$tmp/out" 2> "$tmp/err"
) &
pid=$!
n=0
while ! grep -q "^hierarchy:" "$tmp/out" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before the hierarchy was shown"
    n=$((n + 1))
    [ "$n" -gt 2000 ] && fail "no hierarchy within 200 s"
    sleep 0.1
done
if grep -q "^other-box" "$tmp/out"; then fail "a box was shown"; fi
line=$(grep "^hierarchy:" "$tmp/out")
[ "$line" = "hierarchy: 1001 ... deeper than 1000 levels, not shown" ] || fail "the hierarchy shows: $line"
kill -0 "$pid" 2>/dev/null || fail "the program ended"
echo "ok: started on 2,000 chained includes, the 10,000-deep hierarchy shown to its deepest level, on a 1 MB stack"
