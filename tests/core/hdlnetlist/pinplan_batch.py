#!/usr/bin/env python3
"""The pin planner places real designs read by the HDL netlist reader.

usage: pinplan_batch.py VARLO GHDL SOURCE_DIR WORK_DIR   (under an X server)

The demo installation is laid out with this build's Varlo; Varlo runs as the
pin-planner launch starts it, unattended ("-batch"), on the parameterised
RTL of data/ (Verilog and VHDL), on the extended identifiers of
data/extended.vhd, and on GHDL's Verilog and VHDL netlists of
the VHDL designs (data/generate.vhd as GHDL's netlists only). Each run must
end with 0 and an inout file that tclsh reads: every port bit of the top on
its own pad of the chip, with a cell type. The port lists are those written
in the designs' top modules.
"""
import os
import re
import subprocess
import sys

from netlist_tools import ghdl_netlist

varlo, ghdl, source, work = sys.argv[1:5]
data = os.path.join(source, "tests", "core", "hdlnetlist", "data")
failures = []
placed = 0


def bits(name, width):
    return ["%s[%d]" % (name, k) for k in range(width)]


# Port bits of each top, from its port list in data/.
PORTS = {
    "ptop": ["clk"] + bits("i", 6) + bits("o", 6) + bits("m", 2),
    "rtop": ["clk", "rst", "we"] + bits("wd", 4) + bits("rd", 4) + bits("ra", 2),
}
PORTS["gtop"] = bits("a", 4) + bits("y", 4) + ["b"] + bits("n", 3) + bits("m", 2)
# data/extended.vhd: extended identifiers, kept as VHDL spells them.
PORTS["\\abc\\"] = ["\\p1\\", "\\p 2\\", "q3"]
PORTS["top"] = (["clk", "\\my in\\"] + bits("\\Q\\", 4) + bits("\\q\\", 4) + bits("\\r  3\\", 2)
                + ["\\is; (--)\\"])
PORTS["vptop"] = PORTS["ptop"]
PORTS["vrtop"] = PORTS["rtop"]


def tcl_entries(path, name):
    """The entries of the Tcl list variable `name` as tclsh reads the file."""
    out = subprocess.run(["tclsh"], input="source {%s}\nforeach e $%s { puts [join $e \"\\t\"] }\n" % (path, name),
                         capture_output=True, text=True)
    if out.returncode != 0:
        failures.append("tclsh cannot read %s: %s" % (path, out.stderr.strip()))
        return []
    return [line.split("\t") for line in out.stdout.splitlines()]


def place(tag, files, top):
    global placed
    folder = os.path.join(work, "out", tag)
    os.makedirs(folder, exist_ok=True)
    args = [os.path.join(work, "inst", "bin", "varlo"), "-pp"]
    for f in files:
        args += ["-i", f]
    args += ["-top", top, "-c", "K1C100", "-batch", folder]
    run = subprocess.run(args, capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        failures.append("%s: varlo ended with %d: %s" % (tag, run.returncode, run.stderr.strip()))
        return
    stem = os.path.splitext(os.path.basename(files[-1]))[0]
    inout = os.path.join(folder, stem + ".inout.tcl")
    pads = tcl_entries(inout, "zk(inout)")
    ports = sorted(entry[0] for entry in pads)
    if ports != sorted(PORTS[top]):
        failures.append("%s: ports on pads %s, the design has %s" % (tag, ports, sorted(PORTS[top])))
    pins = [entry[1] for entry in pads if len(entry) > 1]
    if len(set(pins)) != len(pads) or not all(re.match(r"^PIN_([1-9]|1[0-6])$", p) for p in pins):
        failures.append("%s: pads %s" % (tag, pins))
    types = tcl_entries(inout, "zk(inout_type)")
    if sorted(entry[0] for entry in types) != sorted(PORTS[top]) or not all(len(e) == 3 for e in types):
        failures.append("%s: cell types %s" % (tag, types))
    placed += 1


subprocess.run(["rm", "-rf", os.path.join(work, "inst"), os.path.join(work, "out")], check=True)
subprocess.run(["sh", os.path.join(source, "scripts", "install-demo.sh"), os.path.join(work, "inst")],
               stdout=subprocess.DEVNULL, check=True)
# The installation is the parent of the program's folder: a link puts this
# build's Varlo into it without a copy.
os.link(varlo, os.path.join(work, "inst", "bin", "varlo"))

params = os.path.join(data, "params.v")
vhdl = [os.path.join(data, "vconsts.vhd"), os.path.join(data, "generics.vhd")]
for top in ("ptop", "rtop"):
    place("params-" + top, [params], top)
for top in ("vptop", "vrtop"):
    place("generics-" + top, vhdl, top)
    place(top + "-ghdl-verilog", [ghdl_netlist(ghdl, vhdl, top, "verilog", work)], top)
    place(top + "-ghdl-vhdl", [vhdl[0], ghdl_netlist(ghdl, vhdl, top, "vhdl", work)], top)
extended = [os.path.join(data, "extended.vhd")]
place("extended-abc", extended, "\\abc\\")
place("extended-top", extended, "top")
generate = [os.path.join(data, "generate.vhd")]
place("gtop-ghdl-verilog", [ghdl_netlist(ghdl, generate, "gtop", "verilog", work)], "gtop")
place("gtop-ghdl-vhdl", [ghdl_netlist(ghdl, generate, "gtop", "vhdl", work)], "gtop")

for f in failures:
    print("FAIL", f)
print("%d designs placed, %d failures" % (placed, len(failures)))
sys.exit(1 if failures else 0)
