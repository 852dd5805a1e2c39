#!/bin/sh
# Varlo's pin planner without a user ("-batch") on a file system that
# refuses locks (the test preloads tests/support/NoLocksPreload.c, with or
# without O_TMPFILE): it writes the inout and macro files, new and over
# older ones, as a run without the preload library does, and its user
# settings; 64 leftovers of killed saves per file and the 64 names an
# earlier version took per file stop nothing, and the killed saves'
# leftovers are removed; no other temporary or lock file is left and no
# lock warning printed. With the output folder's sync failing, both files
# are written all the same, each named in a warning that its folder could
# not be synced, and the run fails; so it does at a first start whose
# settings folder cannot be synced, which names each settings file.
#   nolocks_batch.sh VARLO SOURCE_DIR KILLED_SAVES
prog=$1
src=$2
killed=$3
. "$src/tests/support/nolocks_check.sh"
root=$(mktemp -d) || exit 1
trap 'rm -rf "$root"' EXIT
nolocks_in_effect "$root"
sh "$src/scripts/install-demo.sh" "$root/demo" >/dev/null || { echo "the demo installation failed"; exit 1; }
cp "$prog" "$root/demo/bin/varlo" || exit 1
mkdir "$root/reference" "$root/out" "$root/home" "$root/referenceHome" || exit 1
run() {
    (cd "$root/demo" && QT_QPA_PLATFORM=offscreen "$@" ./bin/varlo -pp -c K1C100 -i project/src/top.v -top top -batch "$out")
}
out=$root/reference
run env -u LD_PRELOAD HOME="$root/referenceHome" > "$root/log" 2>&1 || { cat "$root/log"; exit 1; }
out=$root/out
for pass in new replacing; do
    if [ $pass = replacing ]; then
        for f in top.inout.tcl top.macro.tcl; do
            echo old > "$out/$f"
            "$killed" "$out/$f" 64 || exit 1
            "$killed" --earlier "$out/$f" || exit 1
        done
        left=$(find "$out" -name '.top.*.tmp' | wc -l)
        [ "$left" = $((2 * (64 + 64))) ] || { echo "$left leftovers made, not 256"; exit 1; }
    fi
    run env HOME="$root/home" > "$root/log" 2>&1 || { cat "$root/log"; echo "varlo failed ($pass)"; exit 1; }
    if [ $pass = replacing ]; then
        # The earlier version's names stay: they tell no writer.
        left=$(find "$out" -name '.top.*.tmp' | wc -l)
        [ "$left" = 128 ] || { echo "$left leftovers after the run"; exit 1; }
        find "$out" \( -name '.top.*.tmp' -o -name '.quilda-*' \) -exec rm {} +
    fi
    if grep -E "setNativeLocks|Unable to|locks available" "$root/log"; then
        echo "a save was refused or warned about ($pass)"
        exit 1
    fi
    for f in top.inout.tcl top.macro.tcl; do
        same_but_stamps "$out/$f" "$root/reference/$f" || { echo "$f ($pass) is not what varlo writes with locks"; exit 1; }
    done
    grep -q '^language=' "$root/home/TERRANT/user_settings_p.cfg" || { echo "no user settings written ($pass)"; exit 1; }
    left=$(temporaries_left "$root")
    [ -z "$left" ] || { echo "left after the $pass run: $left"; exit 1; }
    echo "$pass: top.inout.tcl top.macro.tcl user_settings_p.cfg"
done
for f in top.inout.tcl top.macro.tcl; do echo old > "$out/$f"; done
if run env HOME="$root/home" PRELOAD_DIR_SYNC_ERRNO=5 PRELOAD_DIR_SYNC_PATH="$out" > "$root/log" 2>&1; then
    cat "$root/log"; echo "varlo succeeded though its folder could not be synced"; exit 1
fi
if grep -F "Can't open file" "$root/log"; then
    echo "a written file was reported not opened"
    exit 1
fi
for f in top.inout.tcl top.macro.tcl; do
    grep -qxF "varlo: Warning: The file was saved, with a warning: $out/$f; its folder could not be synced (Input/output error): the file was written, but may not survive a power cut" "$root/log" \
        || { cat "$root/log"; echo "no warning that $f was written but its folder not synced"; exit 1; }
    same_but_stamps "$out/$f" "$root/reference/$f" || { echo "$f (folder not synced) is not the new one"; exit 1; }
done
left=$(temporaries_left "$root")
[ -z "$left" ] || { echo "left after the unsynced run: $left"; exit 1; }
echo "unsynced folder: top.inout.tcl top.macro.tcl written, each named in a warning"
# The first start, its settings folder's sync failing: the settings files
# are made, each named in a warning with the reason, in plain text; the
# batch's files are written all the same, and the run fails.
fresh=$root/freshHome
mkdir "$fresh" || exit 1
rm -f "$out/top.inout.tcl" "$out/top.macro.tcl"
if run env HOME="$fresh" PRELOAD_DIR_SYNC_ERRNO=5 PRELOAD_DIR_SYNC_PATH="$fresh/TERRANT" > "$root/log" 2>&1; then
    cat "$root/log"; echo "varlo succeeded though its settings folder could not be synced"; exit 1
fi
for f in history.hst user_settings_p.cfg; do
    [ -f "$fresh/TERRANT/$f" ] || { cat "$root/log"; echo "$f was not made"; exit 1; }
    grep -qxF "varlo: Warning: The file was saved, with a warning: $fresh/TERRANT/$f; its folder could not be synced (Input/output error): the file was written, but may not survive a power cut" "$root/log" \
        || { cat "$root/log"; echo "no warning that $f was written but its folder not synced"; exit 1; }
done
if grep -E '<br>|<b>|</b>|Unable to' "$root/log"; then
    echo "markup or a refused save on the terminal (first start)"
    exit 1
fi
for f in top.inout.tcl top.macro.tcl; do
    same_but_stamps "$out/$f" "$root/reference/$f" || { cat "$root/log"; echo "$f (first start) was not written"; exit 1; }
done
left=$(temporaries_left "$root")
[ -z "$left" ] || { echo "left after the first start: $left"; exit 1; }
echo "first start, settings folder not synced: settings named in warnings, top.inout.tcl top.macro.tcl written"
echo "varlo without locks: files and user settings written, leftovers of killed saves removed, no temporary left"
