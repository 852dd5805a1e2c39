#!/bin/sh
# Quilda and a save that stopped while it wrote a file in place (what
# terrant_killed_saves --cut leaves: the file cut, its old and new content
# beside it, named after a process that has ended). The library it reads is
# put back whole before it is read, with a warning naming it and the copy
# that keeps the cut file, and no mark is left beside it, and so is the
# netlist zkm_read parses; a cut file that cannot be proven whole (no new content
# beside the old) is not read, and the message names the copy; an output
# file with a second link is written in place, so the link shows the new
# file; a script another program wrote after the stopped save keeps that
# content, in the file or in the copy the warning names; a save through
# another name of the netlist given a bare name (and its mark in the
# spelling earlier versions wrote), or one whose name was replaced by
# `sed -i` since, is found through the name read; a read beside a writer
# that still writes in place waits for it and reads the whole result. The
# last line is the end marker the test waits for.
#   stopped_save.sh QUILDA KILLED_SAVES HELD_WRITER
set -e
quilda=$1
killed=$2
held=$3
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
cp sketch_lib.tcl cut.lib
echo old > cnt.quilda.v
ln cnt.quilda.v linked.v
"$quilda" map_sketch.tcl > out.txt 2>&1 || fail "the run failed"
grep -q "^Warning: A save of .*/sketch_lib.tcl stopped before it was done and left the file cut; its content before that save has been put back, and what the file held is kept in .*/sketch_lib.tcl.after-stopped-save: check that copy" out.txt \
    || fail "no warning names the library put back and the copy of the cut file"
cmp -s sketch_lib.tcl before.lib || fail "the library is not as before"
cmp -s sketch_lib.tcl.after-stopped-save cut.lib || fail "the cut library is not kept"
rm sketch_lib.tcl.after-stopped-save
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

# The netlist zkm_read opens: put back whole before it is parsed, with the
# warning; one that cannot be proven whole is not parsed.
rm .sketch_lib.tcl.*.old
cp before.lib sketch_lib.tcl
cp cnt.gate.v before.gate.v
"$killed" --cut cnt.gate.v "module other(input x, output y);
  assign y = x;
endmodule
" || fail "no cut netlist made"
cmp -s cnt.gate.v before.gate.v && fail "the netlist was not cut"
"$quilda" map_sketch.tcl > out.txt 2>&1 || fail "the run on the cut netlist failed"
grep -q "^Warning: A save of .*/cnt.gate.v stopped before it was done and left the file cut; its content before that save has been put back, and what the file held is kept in .*/cnt.gate.v.after-stopped-save: check that copy" out.txt \
    || fail "no warning names the netlist put back"
cmp -s cnt.gate.v before.gate.v || fail "the netlist is not as before"
rm cnt.gate.v.after-stopped-save
grep -q 'Parsing ---> \[OK\]' out.txt || fail "the netlist was not parsed"
"$killed" --cut cnt.gate.v "module other(input x, output y);
endmodule
" || fail "no cut netlist made"
rm .cnt.gate.v.*.new
"$quilda" map_sketch.tcl > out.txt 2>&1 || true
grep -q 'Parsing ---> \[OK\]' out.txt && fail "a netlist that may be cut was parsed"
grep -q "^Error: zkm_read: '.*/cnt.gate.v' is not read: it may be cut by a save that stopped before it was done; its content before that save is kept in .*/\.cnt\.gate\.v\..*\.old: check the file" out.txt \
    || fail "the netlist's refusal does not name the copy"
rm .cnt.gate.v.*.old
cp before.gate.v cnt.gate.v

# Another program writes the script after a save of it stopped: its content
# is in the file or in the copy the warning names. "shape" is a prefix of
# the old content, of the new one, the cut file shortened, or the save's
# head written again whole over the old end, which looks like the save's cut.
lines() { i=1; while [ $i -le "$1" ]; do echo "puts \"line $i\""; i=$((i + 1)); done; }
words() { for w in "$@"; do echo "puts $w"; done; }
for shape in old new shortened redone; do
    rm -f s.tcl*
    lines 4 > s.tcl
    cp s.tcl old.tcl
    case $shape in
    old) "$killed" --cut s.tcl "$(lines 2)
" && lines 3 > s.tcl ;;
    new) "$killed" --cut s.tcl "$(lines 6)
" && lines 5 > s.tcl ;;
    shortened) "$killed" --cut s.tcl "puts \"other 1\"
" && head -c 28 s.tcl > cut.tcl && cat cut.tcl > s.tcl ;;
    redone) words a1 a2 a3 a4 x > s.tcl && cp s.tcl old.tcl && "$killed" --cut s.tcl "$(words b1 a2 a3 b4 z)
" && words b1 a2 a3 b4 x > s.tcl ;;
    esac || fail "no cut file made ($shape)"
    cp s.tcl third.tcl
    "$quilda" s.tcl > out.txt 2>&1 || fail "the run failed ($shape)"
    if [ $shape = redone ] || [ $shape = new ]; then
        # The old content back, what the file held in the copy named.
        copy=s.tcl.after-stopped-save
        if [ $shape = redone ]; then
            told="left the file cut"; ran='^x$'; dropped='^b1$'
        else
            told="may have left the file cut, or another program wrote the file since"; ran='^line 4$'; dropped='^line 5$'
        fi
        grep -q "^Warning: A save of s.tcl stopped before it was done and $told; its content before that save has been put back, and what the file held is kept in $copy: check" out.txt \
            || fail "no warning names the copy of what the file held ($shape)"
        cmp -s s.tcl old.tcl && cmp -s $copy third.tcl || fail "the contents are not kept ($shape)"
        grep -q "$ran" out.txt && ! grep -q "$dropped" out.txt || fail "not the old script run ($shape)"
    else
        copy=s.tcl.before-stopped-save
        grep -q "^Warning: A save of s.tcl stopped before it was done, and the file has changed since: it keeps its content. Its content before that save is kept in $copy: check" out.txt \
            || fail "no warning names the old content's copy ($shape)"
        cmp -s s.tcl third.tcl && cmp -s $copy old.tcl || fail "the contents are not kept ($shape)"
    fi
    left=$(find . -name '.s.tcl.*')
    [ -z "$left" ] || fail "left beside the files: $left"
    # Told once: the copy is no mark.
    "$quilda" s.tcl > out.txt 2>&1 && ! grep -q "A save of" out.txt || fail "told again ($shape)"
done
# A save through another name of the script, in another folder, stopped:
# a run through this name finds the copies through the mark on the file
# (where its file system keeps one) and puts the old content back.
rm -f s.tcl*
lines 4 > s.tcl
cp s.tcl old.tcl
mkdir other
ln s.tcl other/linked.tcl
"$killed" --cut other/linked.tcl "$(lines 6)
" || fail "no cut file made (another name)"
cp s.tcl third.tcl
"$quilda" s.tcl > out.txt 2>&1 || fail "the run failed (another name)"
if "$killed" --marks-kept s.tcl; then
    grep -q "^Warning: A save of .*/other/linked.tcl stopped before it was done and left the file cut; its content before that save has been put back, and what the file held is kept in .*/other/linked.tcl.after-stopped-save: check" out.txt \
        || fail "no warning names the name written through"
    cmp -s s.tcl old.tcl && cmp -s other/linked.tcl.after-stopped-save third.tcl || fail "the contents are not kept (another name)"
    grep -q '^line 4$' out.txt && ! grep -q '^line 5$' out.txt || fail "not the old script run (another name)"
    left=$(find . -name '.s.tcl.*' -o -name '.linked.tcl.*')
    [ -z "$left" ] || fail "left beside the files: $left"
else
    echo "no marks on files here: the name written through alone leads to the copies"
fi

# The netlist saved in place through another name in another folder, given
# as a bare name (and that mark as earlier versions spelt it), or that name
# replaced by sed -i since: zkm_read of cnt.gate.v puts the old content back.
if "$killed" --marks-kept cnt.gate.v; then
    for how in bare as-before sed; do
        rm -rf other .cnt.gate.v.* cnt.gate.v.*
        cp before.gate.v cnt.gate.v
        mkdir other
        ln cnt.gate.v other/net.v
        case $how in
        bare) (cd other && "$killed" --cut net.v "module other(input x, output y);
  assign y = x;
endmodule
") ;;
        as-before) (cd other && "$killed" --cut-as-before net.v "module other(input x, output y);
  assign y = x;
endmodule
") ;;
        sed) (cd other && "$killed" --cut net.v "module other(input x, output y);
  assign y = x;
endmodule
" && sed -i -e 's/^module/module/' net.v) ;;
        esac || fail "no cut netlist made ($how)"
        cmp -s cnt.gate.v before.gate.v && fail "the netlist was not cut ($how)"
        cp cnt.gate.v cut.gate.v
        "$quilda" map_sketch.tcl > out.txt 2>&1 || fail "the run on the netlist cut through another name failed ($how)"
        # The repair goes by the name written through while it leads to the
        # file, else by the name read.
        by=other/net.v
        [ $how = sed ] && by=cnt.gate.v
        grep -q "^Warning: A save of .*/$by stopped before it was done and left the file cut; its content before that save has been put back, and what the file held is kept in .*/$by.after-stopped-save: check" out.txt \
            || fail "no warning names the netlist put back ($how)"
        cmp -s cnt.gate.v before.gate.v || fail "the netlist is not as before ($how)"
        cmp -s $by.after-stopped-save cut.gate.v || fail "the cut netlist is not kept ($how)"
        grep -q 'Parsing ---> \[OK\]' out.txt || fail "the netlist was not parsed ($how)"
        left=$(find . -name '.cnt.gate.v.*' -o -name '.net.v.*')
        [ -z "$left" ] || fail "left beside the files ($how): $left"
    done
    rm -rf other cnt.gate.v.* cut.gate.v
    cp before.gate.v cnt.gate.v
fi

# A writer that still writes the script in place through another name
# (held at its first block): the run waits for it and runs the whole new
# script.
rm -rf s.tcl* other
lines 4 > s.tcl
mkdir other
ln s.tcl other/linked.tcl
big=$(i=1; while [ $i -le 5000 ]; do echo "set v$i $i"; i=$((i + 1)); done; echo 'puts "new script ran"')
mkfifo go
"$held" inplace other/linked.tcl "$big" < go > held.out 2>&1 &
writer=$!
exec 3> go
i=0
until grep -q '^writing' held.out; do
    i=$((i + 1)); [ $i -le 300 ] || fail "the writer never wrote"; sleep 0.1
done
"$quilda" s.tcl > out.txt 2>&1 &
reader=$!
sleep 0.5
kill -0 $reader 2>/dev/null || fail "the run did not wait for the writer"
echo go >&3
exec 3>&-
wait $writer
wait $reader || fail "the run beside the writer failed"
grep -q '^saved' held.out || fail "the held save failed: $(cat held.out)"
grep -q '^new script ran$' out.txt || fail "the run did not read the whole new script"
rm -f go held.out
echo "quilda and a stopped save: the library and the netlist put back and named, a file not proven whole refused, links kept, another's write kept"
