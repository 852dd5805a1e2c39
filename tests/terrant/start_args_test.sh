#!/bin/sh
# Usage: start_args_test.sh PROGRAM CONFIGS_DIR PROJECT_DIR
# Only a single --version or -v prints the version: other arguments start the
# program (still running when the time-out ends it), and a project file given
# on the command line is not opened. Without a display the program says so.
prog=$1; configs=$2; project=$3
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin" "$tmp/home"
cp "$prog" "$tmp/bin/terrant"
cp -r "$configs" "$tmp/configs"
cp -r "$project" "$tmp/project"
for args in "-V" "-v extra" "$tmp/project/demo.zkprj"; do
    # shellcheck disable=SC2086
    out=$(HOME="$tmp/home" QT_QPA_PLATFORM=offscreen timeout 6 "$tmp/bin/terrant" $args 2>/dev/null)
    rc=$?
    if [ "$rc" -ne 124 ]; then echo "'$args': ended with status $rc"; exit 1; fi
    case "$out" in *Terrant*) echo "'$args': printed '$out'"; exit 1 ;; esac
done
if grep -q "demo.zkprj" "$tmp/home/TERRANT/history.json" 2>/dev/null; then
    echo "the project of the command line was opened"; exit 1
fi
out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= HOME="$tmp/home" "$tmp/bin/terrant" 2>&1)
rc=$?
if [ "$rc" -ne 1 ]; then echo "no display: status $rc"; exit 1; fi
case "$out" in *"no display"*) ;; *) echo "no display: '$out'"; exit 1 ;; esac
echo ok
