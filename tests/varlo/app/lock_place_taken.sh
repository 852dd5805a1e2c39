#!/bin/sh
# Usage: lock_place_taken.sh VARLO SOURCE_DIR
# Varlo's first start without a user ("-batch") saves its user settings
# under their lock. Where the lock file belongs stands something that is no
# lock file (a folder, a FIFO, a link to a file, a dangling link): the error
# says what stands there, names it and says to remove or rename it; the
# pin planner's files are written, and what stands there is left as it was.
prog=$1
src=$2
. "$src/tests/varlo/app/demo_root.sh"
for kind in folder fifo link dangling; do
    rm -rf "$root/home" "$root/out"
    mkdir -p "$root/home/TERRANT" "$root/out" || exit 1
    lock=$root/home/TERRANT/user_settings_p.cfg.lock
    echo theirs > "$root/home/theirs.txt"
    case $kind in
        folder) mkdir "$lock" && touch "$lock/kept"; text="a folder" ;;
        fifo) mkfifo "$lock"; text="a FIFO (named pipe)" ;;
        link) ln -s ../theirs.txt "$lock"; text="a symbolic link" ;;
        dangling) ln -s missing.txt "$lock"; text="a dangling symbolic link (its target does not exist)" ;;
    esac
    before=$(ls -ldi "$lock"; ls -A "$lock" 2>/dev/null)
    err=$(cd "$root/demo" && HOME=$root/home QT_QPA_PLATFORM=offscreen ./bin/varlo -pp -c K1C100 \
        -i project/src/top.v -top top -batch "$root/out" 2>&1 >/dev/null)
    case "$err" in
        *"In place of the lock file stands $text, not a lock file: $lock. The file can't be saved while it is there. Remove or rename it."*) ;;
        *) echo "$kind: unexpected error output: $err"; exit 1 ;;
    esac
    [ "$(ls -ldi "$lock"; ls -A "$lock" 2>/dev/null)" = "$before" ] || { echo "$kind: the lock's place changed"; exit 1; }
    [ "$(cat "$root/home/theirs.txt")" = theirs ] || { echo "$kind: the link's file changed"; exit 1; }
    [ -s "$root/out/top.inout.tcl" ] && [ -s "$root/out/top.macro.tcl" ] || { echo "$kind: files missing"; exit 1; }
    echo "$kind: told"
done
echo "varlo: every kind of non-file lock is named"
