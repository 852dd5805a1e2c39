#!/bin/sh
# Usage: batch_stopped_save.sh VARLO SOURCE_DIR KILLED_SAVES
# A pin-planner run without a user ("-batch") on the demo project, whose
# counter.v a save through another name of it (a bare name, in another
# folder) stopped in the middle of writing: the run puts the old content
# back before it reads it, says so, naming the copy of the cut file, writes
# both files and ends with status 1, which its last line explains. Told
# too when the netlist load then fails (a top module that does not exist).
prog=$1
src=$2
killed=$3
root=$(mktemp -d) || exit 1
trap 'rm -rf "$root"' EXIT
fail() { echo "$1"; echo "$out"; exit 1; }
sh "$src/scripts/install-demo.sh" "$root" >/dev/null || fail "the demo installation failed"
ln "$prog" "$root/bin/varlo" 2>/dev/null || cp "$prog" "$root/bin/varlo" || exit 1
mkdir "$root/elsewhere" || exit 1
counter=$root/project/src/counter.v
cp "$counter" "$root/before.v"
ln "$counter" "$root/elsewhere/c.v" || exit 1
real=$(cd "$root/elsewhere" && pwd -P)
for top in top nosuch; do
    rm -rf "$root/out" "$real/c.v.after-stopped-save" && mkdir "$root/out" || exit 1
    (cd "$root/elsewhere" && "$killed" --cut c.v "module counter(input clk, output reg [3:0] q);
  always @(posedge clk) q <= q + 1;
endmodule
") || fail "no cut file made"
    cmp -s "$counter" "$root/before.v" && fail "the file was not cut"
    cp "$counter" "$root/cut.v"
    out=$(cd "$root" && QT_QPA_PLATFORM=offscreen "$root/bin/varlo" -i "$root/project/src/top.v" -i "$counter" \
        -i "$root/project/src/parity.vhd" -top $top -c K1C100 -pp -batch "$root/out" 2>&1)
    status=$?
    [ "$status" = 1 ] || fail "-top $top: exit status $status, not 1"
    cmp -s "$counter" "$root/before.v" || fail "-top $top: counter.v is not as before the stopped save"
    cmp -s "$real/c.v.after-stopped-save" "$root/cut.v" || fail "-top $top: the cut file is not kept"
    case "$out" in
        *"A save of $real/c.v stopped before it was done and left the file cut; its content before that save has been put back, and what the file held is kept in $real/c.v.after-stopped-save"*) ;;
        *) fail "-top $top: no warning names the file put back and the copy" ;;
    esac
    if [ $top = top ]; then
        case "$out" in
            *"varlo: -batch: both files were written, but "*" told of a problem (above): the run ends with status 1."*) ;;
            *) fail "the last line does not say why the status is 1" ;;
        esac
        [ -s "$root/out/top.inout.tcl" ] && [ -s "$root/out/top.macro.tcl" ] || fail "files missing"
    else
        case "$out" in
            *"Top module nosuch not found"*) ;;
            *) fail "the failed load is not told" ;;
        esac
        [ -z "$(ls "$root/out")" ] || fail "files written after a failed load"
    fi
    left=$(find "$root/project/src" "$root/elsewhere" -name '.*')
    [ -z "$left" ] || fail "-top $top: left beside the files: $left"
done
echo ok
