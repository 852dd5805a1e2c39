#!/usr/bin/env python3
"""Compares what the HDL netlist reader makes of yosys netlists with yosys's
own JSON description of the same designs.

usage: yosys_oracle.py HDL_NETLIST_DUMP YOSYS SOURCE_DIR WORK_DIR

Each design is synthesised by yosys (hierarchy kept, top ports buffered by
the demo chip's IBUF/OBUF cells), written with write_verilog with and
without attributes, and as JSON. The reader reads the Verilog netlist (plus
the design's VHDL units) with the demo chip; then the modules, their ports
with directions and widths, the library cells under the top and every
instantiation's connections must match the JSON bit for bit.
"""
import json
import os
import re
import subprocess
import sys

from netlist_tools import bit_names, names_of_bits

dump, yosys, source, work = sys.argv[1:5]
demo = os.path.join(source, "demo")
config = os.path.join(demo, "configs", "config.ini")
CELLS = "module IBUF (input I, output O); endmodule\n" \
        "module OBUF (input I, output O); endmodule\n" \
        "module RAM256X8 (input CLK, input WE, output DO); endmodule\n" \
        "module ADD2 (input A, input B, output S); endmodule\n"
IO, MACRO, IP = {"IBUF", "OBUF"}, {"RAM256X8"}, {"ADD2"}
PAD_PIN = {"IBUF": "I", "OBUF": "O"}  # the pin on the chip's pad
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def normalised(design):
    """yosys keeps the backslash of a public name that starts with "$"
    (\\$paramod...); the netlist's escaped name \\$paramod... means $paramod...."""
    def n(name):
        return name[1:] if name.startswith("\\$") else name
    mods = {}
    for m, d in design["modules"].items():
        d["netnames"] = {n(k): v for k, v in d.get("netnames", {}).items()}
        d["cells"] = {n(k): dict(v, type=n(v["type"])) for k, v in d.get("cells", {}).items()}
        mods[n(m)] = d
    design["modules"] = mods
    return design


def synthesise(name, sources, top, stubs=""):
    cells = os.path.join(work, name + "_cells.v")
    with open(cells, "w") as f:
        f.write(CELLS + stubs)
    base = os.path.join(work, name)
    script = ("read_verilog %s; read_verilog -lib %s; synth -top %s; "
              "iopadmap -bits -inpad IBUF O:I -outpad OBUF I:O %s; opt_clean; "
              "write_verilog %s_attr.v; write_verilog -noattr %s_noattr.v") % (
        " ".join(sources), cells, top, top, base, base)
    subprocess.run([yosys, "-q", "-p", script], check=True)
    # yosys's own reading of each written netlist (names as written).
    result = []
    for netlist in (base + "_attr.v", base + "_noattr.v"):
        subprocess.run([yosys, "-q", "-p", "read_verilog %s; read_verilog -lib %s; hierarchy -top %s; proc; write_json %s.json"
                        % (netlist, cells, top, netlist)], check=True)
        with open(netlist + ".json") as f:
            result.append((normalised(json.load(f)), netlist))
    return result


def read_dump(files):
    out = subprocess.run([dump] + files + ["-chip", config, "K1C100"], capture_output=True, text=True,
                         check=True).stdout
    modules, current, inst = {}, None, None
    result = {"modules": modules, "top": None, "macro": set(), "ip": set(), "io": {}, "log": [], "end": False}
    for line in out.splitlines():
        parts = line.split()
        if parts[0] == "module":
            current = modules.setdefault(parts[1], {"file": parts[2], "ports": {}, "insts": {}})
        elif parts[0] == "port":
            current["ports"][parts[1]] = (parts[2], int(parts[3]))
        elif parts[0] == "inst":
            inst = current["insts"].setdefault(parts[2], {"type": parts[1], "conns": {}})
        elif parts[0] == "conn":
            inst["conns"][parts[1]] = parts[2]
        elif parts[0] == "top":
            result["top"] = parts[1]
        elif parts[:2] == ["flat", "macro"]:
            result["macro"].add((parts[2], parts[3]))
        elif parts[:2] == ["flat", "ip"]:
            result["ip"].add((parts[2], parts[3]))
        elif parts[:2] == ["flat", "port"] and len(parts) > 4:
            result["io"][parts[2]] = (parts[5], parts[6])
        elif parts[0] == "log":
            result["log"].append(line)
        elif parts[0] == "end":
            result["end"] = True
    return result


def compare(name, designs, vhdl_ports):
  for design, netlist in designs:
    mods = design["modules"]
    real = {m: d for m, d in mods.items() if not d.get("attributes", {}).get("blackbox")}
    top = next(m for m, d in real.items() if int(str(d.get("attributes", {}).get("top", "0")), 2) == 1)
    if True:
        tag = "%s/%s" % (name, os.path.basename(netlist))
        got = read_dump([netlist] + vhdl_ports)
        check(got["end"], tag + ": dump did not finish")
        check(not [l for l in got["log"] if l.startswith("log Error")], tag + ": errors %s" % got["log"])
        check(got["top"] == top, tag + ": top %s, yosys %s" % (got["top"], top))
        verilog_modules = {m for m, d in got["modules"].items() if d["file"].endswith(".v")}
        check(verilog_modules == set(real), tag + ": modules %s, yosys %s" % (sorted(verilog_modules), sorted(real)))
        for m, d in real.items():
            ports = {p: ("inout" if v["direction"] == "inout" else v["direction"] + "put" if v["direction"] in ("in", "out") else v["direction"], len(v["bits"]))
                     for p, v in d["ports"].items()}
            ports = {p: (v[0].replace("inputput", "input").replace("outputput", "output"), v[1]) for p, v in ports.items()}
            check(got["modules"].get(m, {}).get("ports") == ports,
                  tag + ": ports of %s %s, yosys %s" % (m, got["modules"].get(m, {}).get("ports"), ports))
        # Library cells under the top, by hierarchical name; connections of
        # every module instance, bit by bit.
        macro, ip, io = set(), set(), {}
        top_bits = names_of_bits(mods[top])

        def walk(module, prefix):
            d = mods[module]
            bits = names_of_bits(d)
            for cell, c in d["cells"].items():
                full = prefix + cell
                if c["type"] in MACRO:
                    macro.add((full, c["type"]))
                elif c["type"] in IP:
                    ip.add((full, c["type"]))
                elif c["type"] in IO and module == top:
                    for bit_name in top_bits.get(c["connections"][PAD_PIN[c["type"]]][0], ()):
                        if bit_name in top_port_bits:
                            io[bit_name] = (full, c["type"])
                elif c["type"] in mods:
                    child = mods[c["type"]]
                    inst = got["modules"].get(module, {}).get("insts", {}).get(cell)
                    check(inst is not None, tag + ": instance %s of %s missing" % (cell, module))
                    if inst is None:
                        continue
                    expected = {}
                    for port, bits_of_port in c["connections"].items():
                        formal = bit_names(child["ports"][port], port) if port in child["ports"] else \
                            bit_names({"bits": bits_of_port}, port)
                        if port in child.get("netnames", {}):
                            formal = bit_names(child["netnames"][port], port)
                        for f, b in zip(formal, bits_of_port):
                            expected[f] = bits.get(b, set())
                    check(set(inst["conns"]) == set(expected),
                          tag + ": %s.%s formals %s, yosys %s" % (module, cell, sorted(inst["conns"]), sorted(expected)))
                    for f, actual in inst["conns"].items():
                        check(actual in expected.get(f, ()),
                              tag + ": %s.%s %s -> %s, yosys %s" % (module, cell, f, actual, expected.get(f)))
                    if not child.get("attributes", {}).get("blackbox"):
                        walk(c["type"], full + ".")

        top_port_bits = set()
        for p, v in mods[top]["ports"].items():
            top_port_bits.update(bit_names(v, p))
        walk(top, "")
        check(got["macro"] == macro, tag + ": macros %s, yosys %s" % (sorted(got["macro"]), sorted(macro)))
        check(got["ip"] == ip, tag + ": IP blocks %s, yosys %s" % (sorted(got["ip"]), sorted(ip)))
        check(got["io"] == io, tag + ": IO cells %s, yosys %s" % (sorted(got["io"].items()), sorted(io.items())))
        check(len(io) > 0, tag + ": no IO cell compared")
        if name == "banks":
            check(len(macro) == 2 and len(ip) == 2, tag + ": expected two macro and two IP cells")
            inouts = [m for m, d in real.items() if any(v["direction"] == "inout" for v in d["ports"].values())]
            check(len(inouts) == 3, tag + ": expected an inout port on each module, yosys has %s" % inouts)


os.makedirs(work, exist_ok=True)
src = os.path.join(demo, "project", "src")
parity_stub = "module parity (input [3:0] d, output p); endmodule\n"
compare("demo", synthesise("demo", [os.path.join(src, "top.v"), os.path.join(src, "counter.v")], "top", parity_stub),
        [os.path.join(src, "parity.vhd")])
compare("des", synthesise("des", ["/usr/share/doc/iverilog/examples/des.v"], "des"), [])
compare("banks", synthesise("banks", [os.path.join(source, "tests/core/hdlnetlist/data/banks.v")], "banks"), [])

for f in failures:
    print("FAIL", f)
print("%d passed, %d failed" % (0 if failures else 3, len(failures)))
sys.exit(1 if failures else 0)
