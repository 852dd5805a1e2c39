#!/bin/sh
# Builds the seed corpora of the harnesses into OUT/<harness>/ from the
# project's demo installation and test fixtures and from the Verilog and
# VHDL sources that yosys and ghdl install.
#   make-seeds.sh OUT
set -e
SRC=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${1:?usage: make-seeds.sh OUT}
mkdir -p "$OUT"
n=0
# prefix "OCTAL..." : the bytes of the octal codes (none for "").
prefix() {
    for b in $1; do printf "\\$b"; done
}
# seed HARNESS PREFIX-BYTES("OCTAL...", or "" for none) FILE...
seed() {
    h=$1; p=$2; shift 2
    mkdir -p "$OUT/$h"
    for f in "$@"; do
        [ -f "$f" ] || continue
        n=$((n + 1))
        case "$f" in
        *.gz) { prefix "$p"; zcat "$f" | head -c 200000; } > "$OUT/$h/seed$n" ;;
        *) { prefix "$p"; head -c 200000 "$f"; } > "$OUT/$h/seed$n" ;;
        esac
    done
}
# crlf FILE: the file with CR LF line ends.
crlf() {
    sed 's/\r*$/\r/' "$1"
}
# join HARNESS NAME FILE... : files separated by "----" lines, each headed
# "== NAME" when NAMED is set.
join() {
    h=$1; name=$2; shift 2
    mkdir -p "$OUT/$h"
    first=1
    for f in "$@"; do
        [ $first = 1 ] || echo "----"
        first=0
        case "$f" in
        "== "*) echo "$f" ;;
        *) cat "$f" ;;
        esac
    done > "$OUT/$h/$name"
}

NL="$SRC/tests/quilda/reader/data"
for p in 000 001 002 005; do
    seed quilda_netlist $p "$NL"/*.v "$NL"/*.v.gz "$SRC/tests/quilda/passes/data/adversarial.v" "$SRC/demo/quilda/cnt.gate.v"
done
seed quilda_netlist 000 /usr/share/yosys/*.v
# The mapping flow in every working mode (flags 021: the flow with a modes
# byte), with added buffers, feedbacks, no joining and the mapping modes.
P2="$SRC/tests/quilda/passes/data"
for m in 001 002 003 004 005 006 007 041 201 105 011 021 045 247; do
    seed quilda_netlist "021 $m" "$SRC/demo/quilda/cnt.gate.v" "$P2/clock_logic.v" "$NL/sqrt_lut4.v.gz"
done
# The NB family maps LUTs of at most three inputs: the counter and a
# flattened hierarchy as yosys writes them with 3-input LUTs (flags 023 also
# take the LUT width from the netlist).
if command -v yosys > /dev/null; then
    T=$(mktemp -d)
    for src in "$SRC/demo/quilda/cnt.v" "$NL/hier_source.v"; do
        yosys -q -p "read_verilog $src; synth -flatten -noabc -auto-top; dfflegalize -cell \$_DFF_?_ 01 \
            -cell \$_DFF_???_ 01 -cell \$_DFFSR_???_ 01 -cell \$_DLATCH_?_ 01; abc -fast -lut 3; opt_clean; \
            write_verilog -noexpr -noattr $T/$(basename "$src" .v)_lut3.v" > /dev/null 2>&1 || true
    done
    for m in 001 005 201 041 045 105; do
        seed quilda_netlist "021 $m" "$T"/*_lut3.v
        seed quilda_netlist "023 $m" "$T"/*_lut3.v
    done
    # With the further settings (flags 061, 063): free joins, the NB
    # resynthesis (which swaps pins of clock logic), no clock-driver joins,
    # global signals into logic.
    for e in 001 002 003 006 017; do
        for m in 000 001 005 201; do
            seed quilda_netlist "061 $m $e" "$T"/*_lut3.v "$SRC/demo/quilda/cnt.gate.v"
        done
        seed quilda_netlist "063 001 $e" "$P2/clock_logic.v"
        seed quilda_netlist "063 005 $e" "$P2/clock_logic.v"
    done
    rm -rf "$T"
fi
# The crash inputs are seeds too, but for those of 16 KB and more (the
# 30,000-digit constant takes 1.6 s a run with ASan, and so would each input
# a campaign made of it): CTest replays them from crashes/ all the same.
find "$SRC/tests/fuzz/crashes/quilda_netlist" -type f -size -16k -exec cp {} "$OUT/quilda_netlist/" \;
# Escaped names, each ended by white space, in every place the reader takes
# a name from: the module header, declarations, cell and library-cell
# instances (names and connections, a tab in a library cell's statement),
# bus selects and assignments.
printf '\000module \\top (\\a , b, \\y , \\z );\n  input \\a ;\n  input b;\n  output \\y ;\n  output \\z ;\n  wire \\n1 ;\n  wire \\n2 ;\n  wire [1:0] \\bus ;\n  \\$lut  #(\n    .LUT(4'"'"'h8),\n    .WIDTH(32'"'"'d2)\n  ) \\u1  (\n    .A({ \\a , b }),\n    .Y(\\n1 )\n  );\n  \\$_DFF_P_  \\r1  (\n    .C(b),\n    .D(\\n1 ),\n    .Q(\\bus [0])\n  );\n  ibuf \\p1  ( .I(\\a ), .O(\\n2 ) );\n  obuf \\p2\t( .I(\\n2\t), .O(\\z\t) );\n  assign \\y  = \\bus [0];\n  assign \\bus [1] = \\a ;\nendmodule\n' \
    > "$OUT/quilda_netlist/escaped-names-everywhere"
# Large seeds (30 KB and more): a wide constant, a long concatenation of
# escaped names, a LUT table of many digits.
{
    printf '\000module top(a, y);\n  input a;\n  output [39999:0] y;\n  assign y = 40000'"'"'h'
    head -c 10000 /dev/zero | tr '\0' 'a'
    printf ';\nendmodule\n'
} > "$OUT/quilda_netlist/large-constant"
{
    printf '\000module top(y);\n  output [3000:0] y;\n  assign y = {'
    i=0
    while [ $i -lt 3000 ]; do printf ' \\n%d,x ,' $i; i=$((i + 1)); done
    printf ' \\end };\nendmodule\n'
} > "$OUT/quilda_netlist/large-concatenation"
{
    printf '\002module top(a, y);\n  input [3:0] a;\n  output y;\n  \\$lut  #(\n    .LUT(131072'"'"'h'
    head -c 32768 /dev/zero | tr '\0' '9'
    printf '),\n    .WIDTH(32'"'"'d17)\n  ) _1_ (\n    .A({ a, a, a, a, a[0] }),\n    .Y(y)\n  );\nendmodule\n'
} > "$OUT/quilda_netlist/large-lut"

seed quilda_shell "" "$SRC/demo/quilda/sketch_lib.tcl" "$SRC/tests/quilda/shell/libraries/cells.tcl" \
    "$SRC"/demo/configs/lib/*.tcl "$SRC"/tests/quilda/shell/*.tcl
join quilda_shell demo "$SRC/demo/quilda/map_sketch.tcl" "$SRC/demo/quilda/cnt.gate.v"
sed '/^zkm_addLib/d; /^zkm_read/d; /^zkm_gen/d; /^zkm_destroy/d' "$SRC/demo/quilda/map_sketch.tcl" > "$OUT/map.tcl"
cat "$OUT/map.tcl" "$SRC/demo/quilda/sketch_lib.tcl" > "$OUT/maplib.tcl"
join quilda_shell demo_with_lib "$OUT/maplib.tcl" "$SRC/demo/quilda/cnt.gate.v"
rm -f "$OUT/map.tcl" "$OUT/maplib.tcl"

C="$SRC/demo/configs"
join config demo "$C/config.ini" "== tools.ini" "$C/tools.ini" "== k1_cells.def" "$C/k1_cells.def" \
    "== lib/k1_le.tcl" "$C/lib/k1_le.tcl" "== lib/k1_io.tcl" "$C/lib/k1_io.tcl" "== lib/k1_ram.tcl" "$C/lib/k1_ram.tcl"
join config tools_only "$C/tools.ini"
seed config "" "$C/config.ini"

mkdir -p "$OUT/expressions"
i=0
grep -ho '=.*' "$C/config.ini" "$C/tools.ini" "$C/k1_cells.def" | sed 's/^= *//' | sort -u | while IFS= read -r line; do
    i=$((i + 1))
    for p in 000 001 002; do printf "\\$p%s" "$line" > "$OUT/expressions/e$i-$p"; done
done
for e in '$bin + "/x"' '(1+2)*3-$chip_param_le' '$tool(gtkwave).root_dir' '$project(K1).core_flows' '16/(2-2)' \
         '$chip(K1C100).chip_pvt(typ).dir' '[0, 100]'; do
    for p in 000 001 002; do printf "\\$p%s" "$e" > "$OUT/expressions/x$(printf '%s' "$e$p" | md5sum | cut -c1-8)"; done
done

join celllib demo "$C/k1_cells.def" "$C/lib/k1_le.tcl" "$C/lib/k1_io.tcl" "$C/lib/k1_ram.tcl"
D="$SRC/tests/core/celllib/data/full"
join celllib full "$D/cells.def" "$D/lib.tcl" "$D/other.tcl"

# Varlo's circuit files: a netlist, its library and a placement; the demo
# core's libraries (an IP entry before its component type's library).
mkdir -p "$OUT/varlo_circuit"
# The modes byte: 1 pin planner, 2 immediate maps, 4 << k part k a placement.
for m in 020 022; do
    { printf "\\$m"; printf 'zk_inst u1 LUT4 {A=n1 Y=n2}\nzk_inst {u\\}2} LUT4 { {A=n2} Y=n3 }\nzk_ip blk ADD2 {A=x B=y S=z}\nzk_inst p ibuf {I=p O=n1} {inp_io=1}\n----\nset ZkPinInfo(LE) {A:I B:I Y:O}\nset ZkPortInfo(IO) {PAD:B}\nzk_lib_cell LUT4 LE {A=A B=B d[3:0]=D<3:0> Y=Y} {INIT=1}\nzk_lib_cell ibuf IO {I=PAD O=O} {} {+f "O = I"}\nzk_lib_ip ADD2 {A=a B=b S=s} {\n zk_inst c1 LUT4 { A=a B=t Y=s }\n zk_inst c2 LUT9 {A=t}\n} {\n zk_pos c1 1 2\n}\n----\nzk_map_inst u1 le_X0_Y0\nzk_map_inst {u\\}2} le_X0_Y0\nzk_map_inst p io_B0\nzk_map_inst c1 le_X1_Y0\nzk_map_inst nobody le_X2_Y0\nzk_map_inst u1 io_B1\n' ; } > "$OUT/varlo_circuit/small$m"
done
# Instance names that the placement writer must quote, placed (also in the
# pin-planner mode, which writes ZK_BUF_ before an IO cell's instance).
for m in 020 021; do
    { printf "\\$m"; cat << 'EOS'
zk_inst {a b} LUT4 {A=n1 Y=n2}
zk_inst {q"x} LUT4 {A=n2 Y=n3}
zk_inst {$v[0]} LUT4 {A=n3 Y=n4}
zk_inst {[exec touch z]} LUT4 {A=n4 Y=n5}
zk_inst \{x LUT4 {A=n5 Y=n6}
zk_inst e\\ LUT4 {A=n6 Y=n7}
zk_inst { lead;} ibuf {I=p O=n1} {inp_io=1}
----
set ZkPinInfo(LE) {A:I Y:O}
set ZkPortInfo(IO) {PAD:B}
zk_lib_cell LUT4 LE {A=A Y=Y} {INIT=1}
zk_lib_cell ibuf IO {I=PAD O=O} {} {+f "O = I"}
----
zk_map_inst {a b} le_X0_Y0
zk_map_inst {q"x} le_X1_Y0
zk_map_inst {$v[0]} le_X2_Y0
zk_map_inst {[exec touch z]} le_X3_Y0
zk_map_inst \{x le_X4_Y0
zk_map_inst e\\ le_X5_Y0
zk_map_inst { lead;} io_B0
EOS
    } > "$OUT/varlo_circuit/names$m"
done
# A placement inside a netlist that fails: its instances let go of their cells.
printf '\000zk_lib_cell LUT4 LE {A=A Y=Y} {}\nzk_inst u1 LUT4 {A=a Y=y}\nzk_map_inst u1 le_X0_Y0\nzk_inst broken\n----\nzk_inst u2 LUT4 {A=a Y=y}\nzk_map_inst u2 le_X0_Y0\n' > "$OUT/varlo_circuit/rollback"
{ printf '\001'; cat "$SRC/tests/core/hdl/data/top.quilda.tcl"; echo "----"; cat "$C/lib/k1_io.tcl"; echo "----"; cat "$C/lib/k1_le.tcl"; } > "$OUT/varlo_circuit/demo"
mkdir -p "$OUT/varlo_pinfiles"
printf '\000set zk(inout) {\n\t{ a P0 }\n\t{ b P0 }\n\t{ {d[0]} P2 }\n\t{ c nowhere }\n}\nset zk(inout_type) {\n\t{ a DIFF P }\n\t{ b DIFF N }\n\t{ {d[0]} OBUF O }\n\t{ c IBUF }\n}\n###END\n' > "$OUT/varlo_pinfiles/inout"
printf '\001set zk(macro) {\n\t{ mem P3 }\n\t{ mem ram0 }\n\t{ nobody P3 }\n}\n' > "$OUT/varlo_pinfiles/macro"
# Names the writers must quote: a names line (modes 2 and 3) gives the nets
# blanks, braces, quotes, "$", brackets, a trailing backslash and blanks at
# either end; the files name them as $net(N) or quoted.
{ printf '\002'; cat << 'EOS'
{a b} \{b c\"d {$d[0]} {m [e] m;}
set zk(inout) [list [list $net(0) P0] [list $net(1) P0] [list $net(3) P2] [list $net(2) P1]]
set zk(inout_type) [list [list $net(0) DIFF P] [list $net(1) DIFF N] [list $net(3) OBUF O] [list $net(2) IBUF]]
###END
EOS
} > "$OUT/varlo_pinfiles/names-by-variable"
{ printf '\002'; cat << 'EOS'
{ lead} {trail } back\\ \#h\} {[exec touch x]}
set zk(inout) {
    { { lead} P0 }
    { {trail } P0 }
    { \#h\} P2 }
    { back\\ P1 }
}
set zk(inout_type) {
    { { lead} DIFF P }
    { {trail } DIFF N }
    { \#h\} OBUF O }
    { back\\ IBUF }
}
###END
EOS
} > "$OUT/varlo_pinfiles/names-quoted"
# Escaped net names: a backslash first, an escaped name's closing blank;
# braced, by variable, and written with backslashes.
{ printf '\002'; cat << 'EOS'
{\esc} {\u.esc } {\bus[1] } {\a\b} mem
set zk(inout) [list [list $net(0) P0] [list $net(1) P0]]
lappend zk(inout) { {\bus[1] } P2 } { \\a\\b P1 }
set zk(inout_type) {
	{ {\esc} DIFF P }
	{ {\u.esc } DIFF N }
}
###END
EOS
} > "$OUT/varlo_pinfiles/escaped-names"
{ printf '\003'; cat << 'EOS'
{m e} x {$y} z \[m\]\\
set zk(macro) [list [list $net(4) P3]]
EOS
} > "$OUT/varlo_pinfiles/macro-names"
{ printf '\000'; cat "$SRC/demo/quilda/sketch_lib.tcl"; echo "----"; cat "$SRC/tests/quilda/passes/data/cnt.quilda.tcl.header"; } > "$OUT/varlo_circuit/quilda"

H="$SRC/tests/core/hdl/data"
seed hdl 000 "$H/mixed.v" "$SRC/demo/quilda/cnt.v" /usr/share/yosys/*.v
seed hdl 001 "$H/mixed.v"
seed hdl 002 "$H/mixed.vhd" /usr/lib/ghdl/src/ieee2008/*.vhdl
seed hdl 003 "$H/top.quilda.tcl" "$SRC/tests/quilda/passes/data/cnt.quilda.tcl.header"

N="$SRC/tests/core/hdlnetlist/data"
P="$SRC/demo/project/src"
seed hdlnetlist 000 "$P/top.v" "$P/counter.v" "$N/banks.v" "$N/params.v" "$SRC/demo/quilda/cnt.gate.v" /usr/share/yosys/simcells.v
seed hdlnetlist 002 "$P/top.v" "$SRC/demo/quilda/cnt.gate.v"
seed hdlnetlist 001 "$P/parity.vhd" "$N/structural.vhd" "$N/generics.vhd"
seed hdlnetlist 003 "$N/structural.vhd"

mkdir -p "$OUT/project"
cp "$SRC/demo/project/demo.zkprj" "$OUT/project/demo"
printf 'project_name=p\nproject_directory=/old\nsubdir_file={hdl, /old/src/top.v, work, inactive}\nsubdir_top={hdl, /old/src/top.v, top}\nchip=K1C100\nflow=LUT\nadditional_run_options=-D W=8\n$project.chip.option(x).value = 1\n$compiler(yosys).exec_path = /bin/echo\n' \
    > "$OUT/project/moved"
# Open tabs, lines of a later version (kept as read) and CR LF line ends.
printf 'project_name=p\nproject_directory=/old\nproject_full_path=/old/p.zkprj\nsubdir_file={hdl, /old/src/top.v, work, active}\nsubdir_top={hdl, /old/src/top.v, top}\ntab_file=/old/src/top.v\ntab_file=/old/src/gone.v\nchip=K1C100\nfuture_key=value with = sign\nsubdir_file={later, /old/x.v}\n$tool(gtkwave).option(-a).value = 1\nno key at all\n' \
    > "$OUT/project/tabs-and-later-lines"
crlf "$OUT/project/tabs-and-later-lines" > "$OUT/project/crlf"
# Text values of several lines: "key+=" lines, an empty one among them.
printf 'project_name=p\nproject_directory=/old\nproject_full_path=/old/p.zkprj\nchip=K1C100\nadditional_run_options=-D A=1\nadditional_run_options+=-D B=2\nadditional_run_options+=\nadditional_run_options+=-D C=3\nivl_additional_options=-g2012\nivl_additional_options+=-Wall\n' \
    > "$OUT/project/several-lines"
{ crlf "$SRC/demo/project/demo.zkprj"; printf 'tab_file=/opt/terrant/demo/project/src/top.v\r\nlater_option_line=1\r\n'; } > "$OUT/project/demo-crlf"
# A folder of more than three files, of several kinds.
printf 'project_name=p\nproject_directory=/old\nproject_full_path=/old/p.zkprj\nchip=K1C100\nsubdir_file={hdl, /old/src/a.v, work, active}\nsubdir_file={hdl, /old/src/b.v, work, active}\nsubdir_file={hdl, /old/src/c.vhd, work, inactive}\nsubdir_file={hdl, /old/src/d.sv, lib2, active}\nsubdir_file={hdl, /old/src/e.v, work, active}\nsubdir_top={hdl, /old/src/a.v, a}\nsubdir_file={sim, /old/sim/tb.v}\n' \
    > "$OUT/project/five-in-a-folder"
# Quoted list fields: braces, ", ", quotes and a line break in folder names,
# an empty field, an unclosed quote.
printf 'project_name=p\nproject_directory=/old/a}b\nproject_full_path=/old/a}b/p.zkprj\nchip=K1C100\nsubdir_file={hdl, "/old/a}b/src/top.v", work, active}\nsubdir_file={hdl, "/old/a}b/x, \\"y\\"\\n.v", "", inactive}\nsubdir_top={hdl, "/old/a}b/src/top.v", top}\nsubdir_file={sim, "/old/a{b/tb.v}\nsubdir_file={"hdl", /old/plain.v}\n' \
    > "$OUT/project/quoted-fields"

mkdir -p "$OUT/usersettings"
printf '\000language=rus\neditorFont=Courier,11,-1,5,50,0,0,0,0,0\napplicationStyle=Dark\n$TOP_LIB="lib\\"x"\nfree=1 # c\n' \
    > "$OUT/usersettings/settings"
printf '\001{"projects":[{"name":"a","lastOpen":"01.02.2024 10:11:12","chip":"K1C100","core":"K1","path":"/p/a.zkprj"},{"path":"/b","chip":"K1C100"}]}' \
    > "$OUT/usersettings/json"
printf '\002#alu#01.02.2024 10:11:12#K1C100#/work/alu.zkprj\n  #only#three#marks\n#cpu#02.02.2024 09:00:00#Z9#/w/cpu.zkprj#extra\n' \
    > "$OUT/usersettings/hst"
# Quoted values with blanks at their ends (kept), and one unclosed.
printf '\000$TOP_LIB=" lib "\n$PAD="  a b\t"\nfree="\\" x " # c\nopen=" y \n' > "$OUT/usersettings/quoted-blanks"
printf '\000language=eng\r\neditorFont=Courier,11,-1,5,50,0,0,0,0,0\r\nlater_setting=1\r\n$TOP_LIB=lib\r\n' > "$OUT/usersettings/crlf"
# The record of what a project in /p lists outside it: an escaped "\" and
# line break, a file of /p itself, a name twice.
printf '\003terrant project listing 1\n/p/demo.zkprj\n/w/lib/a.v\n/w/b\\\\c.v\n/w/line\\nbreak.v\n/p/src/top.v\n/w/lib/a.v\n' \
    > "$OUT/usersettings/listing"

seed textfile "" /usr/share/yosys/simlib.v /usr/lib/ghdl/src/std/v08/standard.vhdl /usr/share/tcltk/tcl8.6/clock.tcl
printf '\357\273\277module m;\r\nendmodule\r\n' > "$OUT/textfile/utf8bom"
printf '\300\341\342\r\n-- \361\341\360\356\361\n' > "$OUT/textfile/cp1251"
printf '\377\376a\000\r\000\n\000' > "$OUT/textfile/utf16"
printf '\357\273\277caf\351\n' > "$OUT/textfile/badmark"

# Script templates and tool output for the flow's text readers.
seed flowtext "" "$SRC/demo/configs/templates/yosys.sc"
printf 'a %%IF_LUT_MODE%% %%IF_CORE_NAME==k1%%\n%%VERILOG_SOURCE_N%% %%CLOCK_N%% %%I%%\nghdl $ghdl_lib %%GHDL_HDL_LIBRARY_N%%\n%%LIBERTY_ALL_DIR_LIST%% %%FOO%% 50%%\r\nlast' \
    > "$OUT/flowtext/template"
printf 'bad.v:2: ERROR: syntax error\n%%Error: bad.v:2:17: x\nWarning: at bad.v:2.3-2.10.\nbad.vhd:5:3:error: y\n:::::a.v:1:2:3\n' \
    > "$OUT/flowtext/messages"
printf '\356\200\200 %%TOP_MODULE%% \356\200\2000\356\200\201 %%VERILOG_SOURCE_N%%\n' > "$OUT/flowtext/markers"
# Placeholders inside the template's own quotes and braces.
printf 'read "%%VERILOG_SOURCE_N%%" {%%OUT_FILE%% {%%CLOCK_N%%}} \\"%%TOP_MODULE%%\n"%%VERILOG_SOURCE_LIST%%\n{"%%GHDL_HDL_LIBRARY_N%%"}\n' \
    > "$OUT/flowtext/contexts"
# Messages about the files the harnesses' project folder holds (top.v,
# bad.v, bad.vhd, a.sv, src/cnt.v, "my file.v"; lib.v in the program
# folder): the real checkers' output on broken files, and hand-made forms.
mkdir -p "$OUT/linter" "$OUT/vhdltranslation"
T=$(mktemp -d)
printf 'module top(input a, output y);\n  assign y = a &;\n  wire w = undefined_x;\nendmodule\n' > "$T/bad.v"
printf 'entity bad is\nend bad;\narchitecture a of bad is\n  signal s : bit;\nbegin\n  s <= q;\nend a;\n' > "$T/bad.vhd"
(
    cd "$T"
    # They report the faults and fail.
    if command -v iverilog > /dev/null; then iverilog -t null bad.v > iverilog.out 2>&1 || true; fi
    if command -v ghdl > /dev/null; then ghdl -s bad.vhd > ghdl.out 2>&1 || true; fi
    if command -v yosys > /dev/null; then yosys -q -p "read_verilog bad.v" > yosys.out 2>&1 || true; fi
)
for tool in iverilog ghdl yosys; do
    if [ -s "$T/$tool.out" ]; then
        cp "$T/$tool.out" "$OUT/flowtext/$tool"
        { printf '\000'; cat "$T/$tool.out"; } > "$OUT/linter/$tool"
        { printf '\001'; cat "$T/$tool.out"; } > "$OUT/linter/$tool-default-error"
    fi
done
printf '\000top.v:12:5: error: undeclared name m\ntop.v:7: syntax error\nbad.vhd:3:9: no declaration for x\ntop.v:4: note: see here\n  continued text\r\nsrc/cnt.v:1:2: warning: w\nmy file.v:3:\nlib.v:9: error: in the program folder\na.sv:-3:x: info\nC:/nowhere/x.v:1: error\n:::\nx\n' \
    > "$OUT/linter/forms"
cp "$OUT/linter/forms" "$OUT/flowtext/checker-forms"
# GHDL's Verilog output of the VHDL fixtures (one run each, the runs after
# each other, some twice).
if command -v ghdl > /dev/null; then
    (
        cd "$T"
        for f in "$SRC/demo/project/src/parity.vhd" "$SRC/tests/core/hdlnetlist/data/structural.vhd"; do
            ghdl -a "$f" > /dev/null 2>&1 || true
        done
        for unit in parity stage chip; do
            ghdl --synth --out=verilog "$unit" > "$unit.v" 2> /dev/null || true
        done
    )
fi
for f in "$T"/parity.v "$T"/stage.v "$T"/chip.v; do
    [ -s "$f" ] && cp "$f" "$OUT/vhdltranslation/$(basename "$f")"
done
# The chip holds its stages: a second run writes them again.
if [ -s "$T/chip.v" ] && [ -s "$T/stage.v" ]; then
    { cat "$T/stage.v"; echo "----"; cat "$T/chip.v"; echo "----"; cat "$T/parity.v" "$T/chip.v"; } > "$OUT/vhdltranslation/runs"
fi
printf 'module a(x);\nendmodule\nmodule b(y);\n  module a\nendmodule // b\nmodule a(z);\nendmodule\n----\nmodule b\n' > "$OUT/vhdltranslation/forms"
rm -rf "$T"

# References that resolve against the demo installation with its project open.
for e in '$project.name' '$project.chip' '$project.chip.le_types.0' '$project.chip.family' '$project.all_files.1' \
         '$project.kel_project' '$project.kel_project.option(-seed).value' '$project.subdir(hdl).name' \
         '$project.synthesis_tool' '$project.flow' '$project.backup_directory' '$project.cell_file' \
         '$config.general_option(-top).value' '$config.general_option(-top).state' '$general_option(-top).signature' \
         '$kel_project(K1).flows.1' '$kel_project(K1).le_tcl' '$config.kel_project(K1).path' '$compiler' \
         '$compiler(yosys).default_path' '$compiler(yosys).option' '$tool(gtkwave).exec' '$tool(iverilog).option(-g).default_value' \
         '$tool.1' '$subdir(hdl).directory' '$sub_directory(hdl).extensions.0' '$program.documents_dir' \
         '$program.program.dir' '$config_dir' '$chip(K1C100).chip_pvt(typ_V1.2_T25).dir' '$project.root + "/x"' \
         '$project.all_files + ";" + $project.name'; do
    for p in 000 001 002; do printf "\\$p%s" "$e" > "$OUT/expressions/r$(printf '%s' "$e$p" | md5sum | cut -c1-8)"; done
done

# Projects' sources for the instance scans and the top search ("== NAME"
# heads; the top search takes a kind byte first in each part instead).
join instancescan demo "== top.v" "$P/top.v" "== counter.v" "$P/counter.v" "== parity.vhd" "$P/parity.vhd"
join instancescan mixed "== mixed.v" "$H/mixed.v" "== mixed.vhd" "$H/mixed.vhd"
join instancescan diamond "$SRC/tests/core/project/data/diamond.v"
join instancescan structural "== banks.v" "$N/banks.v" "== structural.vhd" "$N/structural.vhd"
printf 'function par; input a; par = a; endfunction\nmodule sub(input a); endmodule\n----\nmodule top(input a, output z);\n  assign z = a + par + par(a);\n  sub u(a);\n  `define W 8\n  localparam L = `W;\nendmodule\n' \
    > "$OUT/instancescan/calls"
printf '== p.sv\npackage pk; localparam int W = 4; endpackage\ninterface bus; logic a; endinterface\nmodule top; bus b(); logic [pk::W-1:0] x; endmodule\n' \
    > "$OUT/instancescan/sv"
mkdir -p "$OUT/topsearch"
{ printf '\000'; cat "$P/top.v"; echo "----"; printf '\000'; cat "$P/counter.v"; echo "----"; printf '\002'; cat "$P/parity.vhd"; } \
    > "$OUT/topsearch/demo"
{ printf '\000'; cat "$H/mixed.v"; echo "----"; printf '\002'; cat "$H/mixed.vhd"; } > "$OUT/topsearch/mixed"
{ printf '\000'; cat "$SRC/tests/core/project/data/diamond.v"; } > "$OUT/topsearch/diamond"
printf '\000module a; b u(); endmodule\n----\n\000module b; a u(); endmodule\n----\n\001module c; endmodule // module d\n' \
    > "$OUT/topsearch/cycle"

# Free-text tool options.
mkdir -p "$OUT/callstring"
printf '%s' '-a "x y" -b c' > "$OUT/callstring/quoted"
printf '%s' 'a "b c' > "$OUT/callstring/open"
printf '%s' '-D W=8 -Wall   -I"/p/inc dir"x "" -o top.out' > "$OUT/callstring/mixed"
printf ' \t\r\n\302\240 ' > "$OUT/callstring/blanks"

# User-cell files: the demo library's cell layout and the project reader's
# line rules (a NUL byte in a line, comments, one-line and open blocks).
seed usercells "" "$C/lib/k1_le.tcl" "$C/lib/k1_io.tcl" "$C/lib/k1_ram.tcl"
printf 'zk_lib_cell MY_LUT LE {\n\tA=a # { brace\n\tY=y\n} {\n} {\n}\n  zk_lib_cell INDENTED LE {\n}\nzk_lib_cell ONE LE {D=d} {} {}\nset x 1\nzk_lib_cell NUL LE {\n\tA=a\000 {{{\n}\nzk_lib_cell OPEN LE {\n' \
    > "$OUT/usercells/rules"
# Cells as the block wizard writes them: several inner pins, a bus pin.
printf 'zk_lib_cell fir_UC LE {\n\tCLK=clk\n\tD=d\n} {\n\tMODE<1>=0\n\tMODE<0>=1\n\tINIT=16'"'"'h8001\n} {\n}\n\nzk_lib_cell ram RAM {\n\tWE=we\n\tA[7:0]=A<7:0>\n} {\n\tWIDTH=1\n\tDEPTH=256\n} {\n}\n\n' \
    > "$OUT/usercells/written"
# Line ends as Tcl reads them: CR LF, and a lone CR (a blank).
crlf "$C/lib/k1_le.tcl" > "$OUT/usercells/crlf"
printf 'zk_lib_cel\rl LUT4 LE {\n}\nzk_lib_cell\rSPLIT\rLE {\n\tA=a\r\n}\r\nset x 1\n' > "$OUT/usercells/lone-cr"

# Style sheets: the built-in ones, with CR LF line ends, and rules the
# code editor takes its colours from.
seed stylesheet "" "$SRC"/resources/RC/styles/*.qss
crlf "$SRC/resources/RC/styles/Dark.qss" > "$OUT/stylesheet/dark-crlf"
printf '#SCodeEditor { qproperty-defaultColor: rgb(1, 2, 3); qproperty-keywordColor: rgb(); qproperty-backgroundColor: #123456; }\nQWidget { color: red; } /* open' \
    > "$OUT/stylesheet/editor-rule"
# Recovery copies: an editor tab's, an unnamed tab's with fields and CR LF
# text, a placement's, one cut and one with a key of a later version.
mkdir -p "$OUT/recovery"
# copy FILE HEADER-LINES CONTENT: a copy of CONTENT (printf's escapes).
copy() {
    body=$(printf "$3" | wc -c)
    { printf 'terrant-recovery 1\nprogram terrant\nowner 4242%%0Aterrant%%0Avm%%0Aab12%%0Acd34%%0A777%%0A4026531836%%0A\n'
      printf "$2"; printf 'changed 1714557733123\ncontent %d\n' "$body"; printf "$3"; } > "$OUT/recovery/$1"
}
copy editor 'kind editor\npath /home/u/demo/src/top.v\ntitle \nproject /home/u/demo/demo.zkprj\nbase sha1:da39a3ee5e6b4b0d3255bfef95601890afd80709\n' \
    'module top(input clk);\n// typed\nendmodule\n'
copy unnamed 'kind editor\npath \ntitle %%28%%3F%%29\nproject /home/u/%%D0%%BF%%20x/demo.zkprj\nbase \nfield chip K1C100\nfield netlist.v /home/u/n%%20.v\n' \
    'line one\r\nline two\r\n\000\377'
copy placement 'kind placement\npath /home/u/chip.tcl\nbase unknown\n' 'zk_map_inst {a b} le_X0_Y0\nzk_map_inst c io_L0\n'
copy later 'kind sdc\nlater some%%20value\npath /p/demo.sdc\n' 'create_clock -period 10 [get_ports clk]\n'
head -c 150 "$OUT/recovery/editor" > "$OUT/recovery/cut"
crlf "$OUT/recovery/editor" > "$OUT/recovery/crlf"
: > "$OUT/recovery/empty"

# Varlo's placement work as its recovery copies hold it: names with blanks,
# braces and brackets, a type and pins changed, two ports united on a
# cell, one placed where no cell is, one the circuit lacks; a cut one.
mkdir -p "$OUT/varlo_workcopy"
printf 'varlo-work 1\nname a\nname b\nname m%%5B0%%5D%%20x\nname y\ntyped a DIFF IO P\ntyped y DIFF IO N\nplaced b io0\nplaced m%%5B0%%5D%%20x ram0\nplaced gone io0\nunited io%%201 a DIFF IO P y DIFF IO N\nend 10\n' \
    > "$OUT/varlo_workcopy/united"
printf 'varlo-work 1\nname a\nname y\ntyped y OBUF IO O\nplaced a %%7Bio2%%7D\nplaced y io9\nplaced a io0\nend 6\n' > "$OUT/varlo_workcopy/moved"
head -c 60 "$OUT/varlo_workcopy/united" > "$OUT/varlo_workcopy/cut"
printf 'varlo-work 1\nend 0\n' > "$OUT/varlo_workcopy/empty-work"

# Window states: a saved state of the harness's window (committed) and none.
mkdir -p "$OUT/winstate"
cp "$SRC"/tests/fuzz/seeds/winstate/* "$OUT/winstate/" 2> /dev/null || true
: > "$OUT/winstate/empty"

# Quilda's library files and scripts. Modes byte: bits 0-1 zkm_addLib,
# zkm_readCDL, zkm_script; 4 reads the netlist, 8 writes the outputs.
# Scripts use plain file names: the harness's files are input.tcl,
# netlist.v and lib.tcl.
mkdir -p "$OUT/quilda_library"
Q="$SRC/demo/quilda"
for lib in "$Q/sketch_lib.tcl" "$SRC/tests/quilda/shell/libraries/cells.tcl" "$C"/lib/k1_*.tcl; do
    for m in 000 001 014; do
        { printf "\\$m"; cat "$lib"; echo "----"; cat "$Q/cnt.gate.v"; } > "$OUT/quilda_library/$(basename "$lib" .tcl)-$m"
    done
done
{ printf '\002'; sed -e '/^set here/d' -e 's/\[file join $here sketch_lib.tcl\]/lib.tcl/' -e 's/\[file join $here cnt.gate.v\]/netlist.v/' "$Q/map_sketch.tcl"
  echo "----"; cat "$Q/cnt.gate.v"; echo "----"; cat "$Q/sketch_lib.tcl"; } > "$OUT/quilda_library/map-script"
{ printf '\016'; crlf "$Q/sketch_lib.tcl"; echo "----"; cat "$Q/cnt.gate.v"; } > "$OUT/quilda_library/crlf"
# The whole library written (library mode 1), with an IO cell of a
# bidirectional pin that the netlist does not use.
{ printf '\014zkm_setLibraryMode 1\n'; sed 's/^set ZkPinInfo(IO) {I:I O:O}/set ZkPinInfo(IO) {I:I O:O T:I P:B}/' "$Q/sketch_lib.tcl"
  printf 'zk_lib_cell iobuf IO {\n\tI=DOUT\n\tO=DIN\n\tT=OE\n\tP=PAD\n} {\n} {\n\t+f "O = P"\n}\n----\n'; cat "$Q/cnt.gate.v"; } \
    > "$OUT/quilda_library/inout-pin"

# Command lines, one word a line.
mkdir -p "$OUT/varlo_cmdline" "$OUT/quilda_cmdline"
printf -- '-i\ntop.v\n-p\ntop.place.tcl\n-c\nK1C100\n-l\nlib.tcl\n-top\ntop\n' > "$OUT/varlo_cmdline/full"
printf -- '-pp\n-c\nK1C100\n-i\n-p\n-top\n-pp\n' > "$OUT/varlo_cmdline/planner"
printf -- '--version\n' > "$OUT/varlo_cmdline/version"
printf -- '--help\n-th\nzkm_read\n-v\n-tv\n--bogus\n' > "$OUT/quilda_cmdline/options"
printf -- '-th\n' > "$OUT/quilda_cmdline/tclhelp"
printf -- '--tcl-help\nzkm_setLutTemplate\n-th\n-h\n' > "$OUT/quilda_cmdline/help"

# Constraint files: realistic files, and lines that stress the word rules.
seed sdc "" "$SRC"/tests/core/constraints/data/*.sdc
printf 'create_clock -period 10 [get_ports {d[0]}] \\\n  -name c\nset_false_path -from [list a \\\n b]\nif {1} {\n create_clock -period 1 x\n}\n# c \\\n d\nset_input_delay 1 {a\n' \
    > "$OUT/sdc/groups"
printf '\357\273\277create_clock -period 1\000 a\r\nset_max_delay 2 -from \377 a\r\nset_clock_uncertainty 0.1 -from a;x\nset_input_delay "a b" c d' \
    > "$OUT/sdc/bytes"
# Records and kept lines with CR LF line ends, and line ends mixed.
for f in "$SRC"/tests/core/constraints/data/*.sdc "$SRC/demo/project/demo.sdc"; do
    [ -f "$f" ] && crlf "$f" > "$OUT/sdc/crlf-$(basename "$f")"
done
printf 'create_clock -name clk -period 10 [get_ports clk]\r\nset_input_delay 2 -clock clk [get_ports a]\n# a comment\r\nset_false_path -from [get_ports a] \\\r\n  -to [get_ports b]\r\nputs other\n' \
    > "$OUT/sdc/mixed-ends"

# Varlo's chip files: the demo chip's index and place files with an ext map,
# and a small chip of every cell kind with edge values.
mkdir -p "$OUT/varlo_chip"
{ cat "$C/lib/k1c100.index.tcl"; echo "----"; cat "$C/lib/k1c100.place.tcl"; echo "----"
  printf 'set ZkExtMap(le_X0_Y0) PIN_A1\nset ZkExtMap(io_L0) {PIN B2}\nset ZkExtMap(none) X\n'; } > "$OUT/varlo_chip/demo"
{ cat "$C/lib/k1c100.index.tcl"; echo "----"; cat "$C/lib/k1c100.place.tcl"; echo "----"
  cat "$C/lib/k1c100.ext.tcl"; } > "$OUT/varlo_chip/demo_pins"
# A place file that names an instance the circuit lacks and asks Tcl for
# its frame, both on lines the runner calls on their words.
{ cat "$C/lib/k1c100.index.tcl"; echo "info frame"; echo "----"; cat "$C/lib/k1c100.place.tcl"
  printf 'zk_map_inst nosuch_inst nosuch_cell\ninfo frame\nset f [info frame 1]\n'; } > "$OUT/varlo_chip/missing_instance"
printf 'zk_set_param maxI 2\nzk_set_param maxJ 2\nzk_set_param labMaxI 1\nzk_set_param labMaxJ 1\nzk_box LE 0 0 8 8\nzk_box IO -4 -4 4 4\nzk_box RAM 0 0 2147483647 1\n----\nzk_place le0 0 0 0 0 0 LE\nzk_place_io io0 -10 -10 3 0 0 IO\nzk_place_macro r0 100 100 1 0 0 RAM\nzk_place_internal_macro r1 1e9 0x10 7 -1 -1 RAM\nzk_place {a b} 5 5 0 1 1 UNKNOWN\nzk_place le0 0 0 0 0 0 LE\n----\narray set ZkExtMap {le0 {} io0 a io0 b}\n' \
    > "$OUT/varlo_chip/edges"
printf 'zk_set_param maxI 2\nzk_set_param maxJ 0\nzk_box LE 0 0 8 8\n----\nzk_place_io io0 0 0 0 0 0 IO\nzk_place le0 0 0 0 0 0 LE\n' > "$OUT/varlo_chip/zero-grid"
