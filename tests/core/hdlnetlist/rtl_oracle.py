#!/usr/bin/env python3
"""Compares what the HDL netlist reader makes of parameterised RTL and of
GHDL's own netlists with yosys's JSON elaboration of the same design.

usage: rtl_oracle.py HDL_NETLIST_DUMP YOSYS GHDL SOURCE_DIR WORK_DIR

Verilog RTL (data/params.v, and data/exprparams.v: parameters built from
expressions of earlier ones): yosys elaborates it (hierarchy -top, one
module per set of parameter values). VHDL RTL (data/generics.vhd): GHDL
synthesises it to a Verilog netlist (--out=verilog), which yosys reads; the
reader reads the RTL, the Verilog netlist and GHDL's VHDL netlist
(--out=vhdl) of it. data/generate.vhd (a for-generate) is read only as
GHDL's two netlists. For every design the instance tree from the top must be
the same, instance by instance: the module's ports with their directions
and widths, and every connection bit by bit (a parent signal yosys gives
that bit, or VDD/GND for a constant).
"""
import json
import os
import subprocess
import sys

from netlist_tools import bit_names, ghdl_netlist, names_of_bits

dump, yosys, ghdl, source, work = sys.argv[1:6]
data = os.path.join(source, "tests", "core", "hdlnetlist", "data")
failures = []
compared = {"designs": 0, "instances": 0, "bits": 0}


def check(ok, what):
    if not ok:
        failures.append(what)


def yosys_json(verilog, top, name):
    out = os.path.join(work, name + ".json")
    # Every instance is kept (an instance whose outputs nobody reads is
    # still placed); opt_clean gives the bits of nets joined by assignments
    # all their names.
    subprocess.run([yosys, "-q", "-p", "read_verilog %s; hierarchy -top %s; proc; setattr -set keep 1 */c:*; "
                    "opt_clean; write_json %s" % (verilog, top, out)], check=True)
    with open(out) as f:
        return json.load(f)


def read_tree(files, top):
    out = subprocess.run([dump] + files + ["-top", top, "-tree"], capture_output=True, text=True,
                         check=True).stdout
    nodes, node, log, end = {}, None, [], False
    for line in out.splitlines():
        parts = line.split()
        if parts[0] == "node":
            node = nodes.setdefault(parts[1], {"module": parts[2], "ports": {}, "conns": {}})
        elif parts[0] == "port":
            node["ports"][parts[1]] = (parts[2], int(parts[3]))
        elif parts[0] == "conn":
            node["conns"][parts[1]] = parts[2]
        elif parts[0] == "log":
            log.append(line)
        elif parts[0] == "end":
            end = True
    return nodes, log, end


def unwrapped(name):
    """GHDL's VHDL netlist (not its Verilog one) reads the top's ports
    through signals wrap_<port> assigned from them."""
    return name[len("wrap_"):] if name.startswith("wrap_") else name


def plain_module(name):
    """yosys's $paramod\\sub\\W=... and $paramod$<hash>\\sub are the module sub."""
    return name.split("\\")[1] if name.startswith("$paramod") else name


def compare(tag, design, top, files, same_names, alias=lambda name: name):
    compared["designs"] += 1
    nodes, log, end = read_tree(files, top)
    check(end, tag + ": dump did not finish")
    check(not [l for l in log if l.startswith("log Error")], tag + ": errors %s" % log)
    mods = design["modules"]
    expected = {}

    def walk(module, path, cell):
        d = mods[module]
        expected[path] = (module, cell)
        for name, c in d["cells"].items():
            if c["type"] in mods:
                walk(c["type"], path + "." + name, (c, d))

    walk(top, top, None)
    check(set(nodes) == set(expected), tag + ": instances %s, yosys %s" % (sorted(nodes), sorted(expected)))
    for path, (module, made) in expected.items():
        got = nodes.get(path)
        if got is None:
            continue
        compared["instances"] += 1
        d = mods[module]
        if same_names:
            check(got["module"] == plain_module(module), tag + ": %s is %s, yosys %s" % (path, got["module"], module))
        ports = {p: ({"input": "input", "output": "output"}.get(v["direction"], "inout"), len(v["bits"]))
                 for p, v in d["ports"].items()}
        check(got["ports"] == ports, tag + ": ports of %s %s, yosys %s" % (path, got["ports"], ports))
        if made is None:
            continue
        cell, parent = made
        bits = names_of_bits(parent)
        want = {}
        for port, connected in cell["connections"].items():
            for formal, bit in zip(bit_names(d["ports"][port], port), connected):
                want[formal] = bits.get(bit, set())
        check(set(got["conns"]) == set(want),
              tag + ": %s formals %s, yosys %s" % (path, sorted(got["conns"]), sorted(want)))
        for formal, actual in got["conns"].items():
            compared["bits"] += 1
            check(alias(actual) in want.get(formal, ()),
                  tag + ": %s %s -> %s, yosys %s" % (path, formal, actual, sorted(want.get(formal, ()))))


os.makedirs(work, exist_ok=True)
params = os.path.join(data, "params.v")
for top in ("ptop", "rtop"):
    compare("params.v/" + top, yosys_json(params, top, top), top, [params], True)
exprparams = os.path.join(data, "exprparams.v")
compare("exprparams.v/etop", yosys_json(exprparams, "etop", "etop"), "etop", [exprparams], True)

vhdl = [os.path.join(data, "vconsts.vhd"), os.path.join(data, "generics.vhd")]
for top in ("vptop", "vrtop"):
    netlist = ghdl_netlist(ghdl, vhdl, top, "verilog", work)
    design = yosys_json(netlist, top, top + "_ghdl")
    compare("generics.vhd/" + top, design, top, vhdl, False)
    compare(os.path.basename(netlist), design, top, [netlist], True)
    # GHDL's VHDL netlist uses the package, which it does not write.
    compare(top + "_ghdl.vhd", design, top, [vhdl[0], ghdl_netlist(ghdl, vhdl, top, "vhdl", work)], True,
            unwrapped)

# A design only GHDL elaborates (a for-generate): its two netlists.
generate = [os.path.join(data, "generate.vhd")]
netlist = ghdl_netlist(ghdl, generate, "gtop", "verilog", work)
design = yosys_json(netlist, "gtop", "gtop_ghdl")
compare(os.path.basename(netlist), design, "gtop", [netlist], True)
compare("gtop_ghdl.vhd", design, "gtop", [ghdl_netlist(ghdl, generate, "gtop", "vhdl", work)], True, unwrapped)

for f in failures:
    print("FAIL", f)
print("compared %(designs)d designs, %(instances)d instances, %(bits)d connection bits" % compared)
print("%d passed, %d failed" % (0 if failures else compared["designs"], len(failures)))
sys.exit(1 if failures else 0)
