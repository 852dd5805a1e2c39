#!/bin/sh
# Lays out the demo installation in DEST:
#   DEST/bin/       the given programs, and the Tesmor stand-in (demo/bin/tesmor)
#   DEST/configs/   the configuration (demo/configs), replaced at every call
#   DEST/scripts/   the chips' core scripts (demo/scripts)
#   DEST/project/   the demo project, copied once (later edits are kept); its
#                   project file names the files where they now lie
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
if [ ! -f "$DEST/project/demo.zkprj" ]; then
    cp -r "$SRC/demo/project" "$DEST/project"
    # The project file is written for /opt/terrant/demo; its paths are moved
    # to this installation (the folder's name taken literally by sed).
    PROJECT=$(cd "$DEST/project" && pwd)
    case "$PROJECT" in
        *"
"*) echo "install-demo.sh: a folder name with a line break cannot stand in a project file" >&2; exit 2 ;;
    esac
    ESCAPED=$(printf '%s\n' "$PROJECT" | sed -e 's/[\\&|]/\\&/g')
    if ! sed -e "s|/opt/terrant/demo/project|$ESCAPED|g" "$SRC/demo/project/demo.zkprj" > "$DEST/project/demo.zkprj.new"; then
        # Without its project file the next call copies the project again.
        rm -f "$DEST/project/demo.zkprj" "$DEST/project/demo.zkprj.new"
        exit 1
    fi
    mv "$DEST/project/demo.zkprj.new" "$DEST/project/demo.zkprj"
fi
