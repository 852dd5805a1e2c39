#!/usr/bin/env python3
"""Compares the hierarchy hier_dump builds with the one yosys prints.

usage: hierarchy_vs_yosys.py HIER_DUMP YOSYS

Checked design: the iverilog DES example, with the top "des" and with the
automatic top that "hierarchy -auto-top" chooses. yosys prints each used
module once, indented by its depth below the top; in DES every module has one
parent, so those depths are the longest-path levels and the listing's parent
links must all be children in hier_dump's output.
"""
import os
import re
import subprocess
import sys

hier_dump, yosys = sys.argv[1:3]
DES = "/usr/share/doc/iverilog/examples/des.v"
failures = []


def yosys_tree(files, top):
    """(module -> depth, set of (parent, child)) from yosys' hierarchy listing."""
    script = "read_verilog %s; hierarchy %s" % (
        " ".join(files), "-top " + top if top else "-auto-top")
    out = subprocess.run([yosys, "-p", script], capture_output=True, text=True, check=True).stdout
    block = out.split("Analyzing design hierarchy..")[1]
    depths, links, stack = {}, set(), []
    chosen = None
    for line in block.splitlines():
        m = re.match(r"(Top|Used) module:(\s+)\\(\S+)", line)
        if not m:
            if depths:
                break
            continue
        name = m.group(3)
        depth = 0 if m.group(1) == "Top" else (len(m.group(2)) - 1) // 4
        if m.group(1) == "Top":
            chosen = name
        depths[name] = depth
        del stack[depth:]
        if stack:
            links.add((stack[-1], name))
        stack.append(name)
    return chosen, depths, links


def dump_tree(files, top):
    cmd = [hier_dump] + (["--top", top] if top else []) + files
    out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    levels, links = {}, set()
    for line in out.splitlines():
        parts = line.split()
        if parts[0] == "unit":
            levels[parts[2]] = int(parts[1])
        elif parts[0] == "child":
            links.add((parts[1], parts[2]))
    return levels, links


def check(label, files, top):
    _, depths, ylinks = yosys_tree(files, top)
    levels, links = dump_tree(files, top)
    if depths != levels:
        failures.append("%s: levels differ\n yosys %s\n ours  %s" % (label, sorted(depths.items()), sorted(levels.items())))
    missing = ylinks - links
    if missing:
        failures.append("%s: links yosys shows are missing: %s" % (label, sorted(missing)))
    extra = {(p, c) for (p, c) in links if c not in depths or p not in depths}
    if extra:
        failures.append("%s: links to modules outside the design: %s" % (label, sorted(extra)))
    print("%s: %d modules checked" % (label, len(depths)))


if not os.path.exists(DES):
    sys.exit("missing %s (package iverilog)" % DES)
check("des.v top des", [DES], "des")

chosen, _, _ = yosys_tree([DES], None)
out = subprocess.run([hier_dump, "--auto-top", DES], capture_output=True, text=True, check=True).stdout
candidates = [line.split()[1] for line in out.splitlines() if line.startswith("candidate ")]
if not candidates or candidates[0] != chosen:
    failures.append("des.v automatic top: yosys %s, ours %s" % (chosen, candidates))
else:
    print("des.v automatic top: %s" % chosen)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("all hierarchies match")
