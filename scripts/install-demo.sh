#!/bin/sh
# Lays out the demo installation in DEST:
#   DEST/bin/       the given programs, and the Tesmor stand-in (demo/bin/tesmor)
#   DEST/configs/   the configuration (demo/configs), replaced at every call
#   DEST/scripts/   the chips' core scripts (demo/scripts)
#   DEST/project/   the demo project, copied once (later edits are kept)
# The programs are copies, not links: a program's installation is the
# parent of its folder.
#
#   install-demo.sh DEST [PROGRAM...]
set -e
[ $# -ge 1 ] || { echo "usage: install-demo.sh DEST [PROGRAM...]" >&2; exit 2; }
SRC=$(cd "$(dirname "$0")/.." && pwd)
DEST=$1
shift
mkdir -p "$DEST/bin"
for program in "$@"; do
    cp "$program" "$DEST/bin/"
done
cp "$SRC/demo/bin/tesmor" "$DEST/bin/tesmor"
chmod +x "$DEST/bin/tesmor"
rm -rf "$DEST/configs" "$DEST/scripts"
cp -r "$SRC/demo/configs" "$DEST/configs"
cp -r "$SRC/demo/scripts" "$DEST/scripts"
[ -f "$DEST/project/demo.zkprj" ] || cp -r "$SRC/demo/project" "$DEST/project"
