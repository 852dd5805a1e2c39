#!/bin/sh
# Quilda and a save that stopped while it wrote a file in place (what
# terrant_killed_saves --cut leaves: the file cut, its old and new content
# beside it, named after a process that has ended). The library it reads is
# put back whole before it is read, with a warning naming it, and nothing
# is left beside it; a cut file that cannot be proven whole (no new content
# beside the old) is not read, and the message names the copy; an output
# file with a second link is written in place, so the link shows the new
# file. The last line is the end marker the test waits for.
#   stopped_save.sh QUILDA KILLED_SAVES
set -e
quilda=$1
killed=$2
src=$TERRANT_SOURCE_DIR
. "$src/tests/support/demo_quilda.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy_demo_quilda "$src" "$work"
cd "$work"
cp sketch_lib.tcl before.lib
fail() { echo "$1"; cat out.txt; exit 1; }

"$killed" --cut sketch_lib.tcl "zk_libCell broken {a b c} {d e f} {g h i} {j k l} {m n o}
" || fail "no cut file made"
cmp -s sketch_lib.tcl before.lib && fail "the library was not cut"
echo old > cnt.quilda.v
ln cnt.quilda.v linked.v
"$quilda" map_sketch.tcl > out.txt 2>&1 || fail "the run failed"
grep -q "^Warning: A save of .*/sketch_lib.tcl stopped before it was done and left the file cut; its content before that save has been put back.$" out.txt \
    || fail "no warning names the library put back"
cmp -s sketch_lib.tcl before.lib || fail "the library is not as before"
grep -q 'TCL Lib ---> \[OK\]' out.txt || fail "the library was not read"
left=$(find . -name '.*.old' -o -name '.*.new' -o -name '.*.tmp')
[ -z "$left" ] || fail "left beside the files: $left"
[ "$(stat -c %h cnt.quilda.v)" = 2 ] && cmp -s cnt.quilda.v linked.v && grep -q '^module' linked.v \
    || fail "the model's second link does not show the new file"

# The copy an earlier version left, beside a file that differs from it.
"$killed" --cut sketch_lib.tcl "zk_libCell broken {a b c}
" || fail "no cut file made"
rm .sketch_lib.tcl.*.new
if "$quilda" map_sketch.tcl > out.txt 2>&1; then
    grep -q 'TCL Lib ---> \[OK\]' out.txt && fail "a file that may be cut was read"
fi
grep -q "^Error: zkm_addLib: '.*/sketch_lib.tcl' is not read: it may be cut by a save that stopped before it was done; its content before that save is kept in .*/\.sketch_lib\.tcl\..*\.old: check the file" out.txt \
    || fail "the refusal does not name the copy"
echo "quilda and a stopped save: the library put back and named, a file not proven whole refused, links kept"
