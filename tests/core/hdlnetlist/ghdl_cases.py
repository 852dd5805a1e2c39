#!/usr/bin/env python3
"""VHDL extended identifiers, VHDL files cut short, Latin-1 VHDL, NUL bytes
and Verilog that is not UTF-8, against GHDL and yosys.

usage: ghdl_cases.py DUMP GHDL YOSYS SOURCE_DIR WORK_DIR

GHDL (`ghdl -a`) and yosys decide which files are valid: the reader must
read those and refuse the others with the file and a line. The names the
reader gives (entities, ports with directions and widths, instance labels,
their entities and ports) must be those GHDL writes in `ghdl --synth`.

- data/extended.vhd: extended identifiers with blanks, doubled backslashes,
  ";", "(" and "--" inside, \\Q\\ beside \\q\\, and the acceptance entity \\abc\\;
  data/extended_generics.vhd: generics named by them in bounds and generic
  maps, "to" and "port map (" inside them;
- the same file cut after each of its lines, and at every byte of its port
  lists and port maps: GHDL's verdict and the reader's must agree, and the
  line named is the one where the unit or list the file ends in starts
  (hand table below);
- a Latin-1 file (read as ISO 8859-1, as GHDL reads it);
- NUL bytes (GHDL and yosys refuse them; the reader names their line);
- Latin-1 bytes in a Verilog file: in a comment (yosys and the reader read
  it) and in a name (both refuse it; the reader says the file is not UTF-8).
"""
import os
import re
import shutil
import subprocess
import sys

dump, ghdl, yosys, source, work = sys.argv[1:6]
data = os.path.join(source, "tests", "core", "hdlnetlist", "data")
extended = os.path.join(data, "extended.vhd")
failures = []
passed = 0
os.makedirs(work, exist_ok=True)

# A VHDL name as GHDL writes it: an extended identifier, or a basic one.
ID = r"(?:\\(?:[^\\]|\\\\)*\\|[^\W\d]\w*)"


def check(ok, what):
    global passed
    if ok:
        passed += 1
    else:
        failures.append(what)


def key(name):
    """Basic names in any letter case, extended ones as written."""
    return name if name.startswith("\\") else name.lower()


def ghdl_accepts(path):
    lib = os.path.join(work, "ghdl-a")
    shutil.rmtree(lib, ignore_errors=True)
    os.makedirs(lib)
    return subprocess.run([ghdl, "-a", "--std=08", "--workdir=" + lib, path],
                          capture_output=True).returncode == 0


def ghdl_synth(path, entity):
    """GHDL's VHDL netlist of `entity`, decoded as GHDL writes (ISO 8859-1)."""
    lib = os.path.join(work, "ghdl-synth")
    shutil.rmtree(lib, ignore_errors=True)
    os.makedirs(lib)
    run = subprocess.run([ghdl, "--synth", "--std=08", "--workdir=" + lib, path, "-e",
                          os.fsencode(entity.encode("latin-1"))], capture_output=True)
    if run.returncode != 0:
        failures.append("ghdl --synth %s -e %s: %s" % (path, entity, run.stderr.decode("latin-1")))
    return run.stdout.decode("latin-1")


def width(type_text):
    m = re.search(r"\((\d+)\s+(?:downto|to)\s+(\d+)\)", type_text)
    if m:
        return abs(int(m.group(1)) - int(m.group(2))) + 1
    # GHDL keeps a top's "integer range 0 to H": the bits of H, as synthesis gives it.
    m = re.search(r"integer range 0 to (\d+)", type_text)
    return max(1, int(m.group(1)).bit_length()) if m else 1


def ghdl_units(text):
    """The entities of GHDL's netlist (name -> [(port, direction, width)])
    and the instances of its architectures (label -> (entity, formals))."""
    entities, instances = {}, {}
    entity, label = None, None
    for line in text.splitlines():
        m = re.match(r"^entity (%s\w*) is$" % ID, line)
        if m:
            entity = m.group(1)
            entities[entity] = []
            continue
        if re.match(r"^end entity", line):
            entity = None
            continue
        m = re.match(r"^\s*(%s)\s*:\s*(in|out|inout)\s+(.*)$" % ID, line)
        if entity is not None and m:
            direction = {"in": "input", "out": "output", "inout": "inout"}[m.group(2)]
            entities[entity].append((key(m.group(1)), direction, width(m.group(3))))
            continue
        m = re.match(r"^\s*(%s) : entity work\.(%s\w*) port map \($" % (ID, ID), line)
        if m:
            label = m.group(1)
            instances[label] = (m.group(2), set())
            continue
        m = re.match(r"^\s*(%s) =>" % ID, line)
        if label and m:
            instances[label][1].add(key(m.group(1)))
            if line.rstrip().endswith(");"):
                label = None
    return entities, instances


def run_dump(files, *args):
    """The reader's dumps, one per file (-each), as lists of lines."""
    out = subprocess.run([dump] + list(files) + list(args) + ["-each"], capture_output=True)
    if out.returncode != 0:
        failures.append("dump %s: %s" % (files, out.stderr.decode("utf-8", "replace")))
    dumps, current = [], []
    for line in out.stdout.decode("utf-8").splitlines():
        current.append(line)
        if line.startswith("end "):
            dumps.append(current)
            current = []
    return dumps


def errors(lines):
    return [l[len("log Error: "):] for l in lines if l.startswith("log Error: ")]


def reader_tree(lines):
    """node path -> (module, [(port, direction, width)]) of a -tree dump."""
    nodes, node = {}, None
    for line in lines:
        m = re.match(r"^node ((?:%s)(?:\.%s)*) (%s)$" % (ID, ID, ID), line)
        if m:
            node = m.group(1)
            nodes[node] = (m.group(2), [])
            continue
        m = re.match(r"^  port (.*) (input|output|inout) (\d+)$", line)
        if node and m:
            nodes[node][1].append((key(m.group(1)), m.group(2), int(m.group(3))))
    return nodes


# Extended identifiers: the reader's names are GHDL's. ---------------------
generics = os.path.join(data, "extended_generics.vhd")
for path in (extended, generics):
    check(ghdl_accepts(path), "GHDL does not analyse " + path)
for path, top, labels in ((extended, "top", ["\\u 1\\", "u2", "u3"]), (extended, "\\abc\\", []),
                          (generics, "xtop", ["\\port map (\\"])):
    entities, instances = ghdl_units(ghdl_synth(path, top))
    [lines] = run_dump([path], "-tree", "-top", top)
    nodes = reader_tree(lines)
    check(not errors(lines), "%s: the reader says %s" % (top, errors(lines)))
    check(top in nodes and nodes[top][1] == entities.get(top),
          "%s: the reader's ports %s, GHDL's %s" % (top, nodes.get(top), entities.get(top)))
    check(sorted(instances) == sorted(labels), "%s: GHDL's instances %s" % (top, sorted(instances)))
    for label, (entity, formals) in instances.items():
        node = nodes.get(top + "." + label)
        # GHDL names an entity it specialises for generic values "<name>_<values>".
        ghdl_ports = entities.get(entity, [])
        check(node is not None and (entity == node[0] or entity.startswith(node[0] + "_")),
              "%s.%s: the reader's node %s, GHDL's entity %s" % (top, label, node, entity))
        # GHDL lists an entity's inputs before its outputs.
        check(node is not None and sorted(node[1]) == sorted(ghdl_ports) and formals <= {p[0] for p in node[1]},
              "%s.%s: the reader's ports %s, GHDL's %s (formals %s)" % (top, label, node, ghdl_ports, formals))

# The same file cut short. -------------------------------------------------
# Hand table of data/extended.vhd: (first cut line, last cut line, line named,
# what the message names). A cut after any other line leaves valid VHDL
# (lines 1-4 hold only comments and are not cut: a file without a unit).
CUTS = [
    (5, 7, 5, "context clause"),
    (10, 13, 10, "Architecture 'rtl' of '\\abc\\'"),
    (16, 18, 16, "context clause"),
    (19, 20, 19, "Entity '\\cnt 1\\'"),
    (21, 21, 21, "list 'port (' of '\\cnt 1\\'"),
    (22, 22, 19, "Entity '\\cnt 1\\'"),
    (25, 27, 25, "Architecture 'rtl' of '\\cnt 1\\'"),
    (30, 32, 30, "context clause"),
    (33, 33, 33, "Entity 'top'"),
    (34, 38, 34, "list 'port (' of 'top'"),
    (39, 39, 33, "Entity 'top'"),
    (42, 42, 42, "Architecture 'rtl' of 'top'"),
    (43, 44, 43, "Component '\\cnt 1\\'"),
    (45, 45, 45, "list 'port (' of '\\cnt 1\\'"),
    (46, 46, 43, "Component '\\cnt 1\\'"),
    (47, 53, 42, "Architecture 'rtl' of 'top'"),
    (54, 54, 54, "list 'port map (' of '\\u 1\\'"),
    (55, 56, 42, "Architecture 'rtl' of 'top'"),
    (57, 57, 57, "list 'port map (' of 'u2'"),
    (58, 61, 42, "Architecture 'rtl' of 'top'"),
]
with open(extended, "rb") as f:
    text = f.read()
lines = text.split(b"\n")
cut_dir = os.path.join(work, "cuts")
shutil.rmtree(cut_dir, ignore_errors=True)
os.makedirs(cut_dir)


def expected_cut(k):
    for first, last, line, what in CUTS:
        if first <= k <= last:
            return line, what
    return None


line_cuts = []
for k in range(5, len(lines) - 1):
    path = os.path.join(cut_dir, "line%d.vhd" % k)
    with open(path, "wb") as f:
        f.write(b"\n".join(lines[:k]) + b"\n")
    line_cuts.append((k, path))
for (k, path), found in zip(line_cuts, run_dump([p for _, p in line_cuts])):
    expected = expected_cut(k)
    valid = ghdl_accepts(path)
    check(valid == (expected is None), "cut after line %d: GHDL %s it" % (k, "reads" if valid else "refuses"))
    said = errors(found)
    if expected is None:
        check(not said, "cut after line %d: valid, but the reader says %s" % (k, said))
    else:
        line, what = expected
        check(len(said) == 1 and said[0].startswith("%s:%d: " % (path, line)) and what in said[0],
              "cut after line %d: %s expected at line %d, the reader says %s" % (k, what, line, said))

# Byte by byte through the port list of top and the three port maps: GHDL
# refuses every such cut, and the reader names a line from the unit's first
# to the cut's own.
regions = [(33, 39), (52, 61)]
byte_cuts = []
offsets = [0]
for l in lines:
    offsets.append(offsets[-1] + len(l) + 1)
for first, last in regions:
    unit_line = first if first == 33 else 42
    for at in range(offsets[first - 1] + 1, offsets[last] - 1):
        if text[at - 1:at] in (b" ", b"\n"):
            continue  # the same cut as the one before it
        path = os.path.join(cut_dir, "byte%d.vhd" % at)
        with open(path, "wb") as f:
            f.write(text[:at])
        byte_cuts.append((at, unit_line, text[:at].count(b"\n") + 1, path))
for (at, unit_line, cut_line, path), found in zip(byte_cuts, run_dump([c[3] for c in byte_cuts])):
    check(not ghdl_accepts(path), "cut at byte %d: GHDL reads it" % at)
    said = errors(found)
    m = re.match(r"^%s:(\d+): " % re.escape(path), said[0]) if len(said) == 1 else None
    check(m is not None and unit_line <= int(m.group(1)) <= cut_line,
          "cut at byte %d (line %d): the reader says %s" % (at, cut_line, said))

# Latin-1 VHDL: read as GHDL reads it. --------------------------------------
latin1 = os.path.join(work, "latin1.vhd")
with open(latin1, "wb") as f:
    f.write("-- \u00a9 \u00c4rger mit Umlauten\n"
            "entity gr\u00f6\u00dfe is port (\u00e4 : in bit; b : out bit; \\\u00fc \u00df\\ : out bit); end entity;\n"
            "architecture rtl of gr\u00f6\u00dfe is begin b <= \u00e4; \\\u00fc \u00df\\ <= \u00e4; end architecture;\n"
            .encode("latin-1"))
check(ghdl_accepts(latin1), "GHDL does not analyse the Latin-1 file")
entities, _ = ghdl_units(ghdl_synth(latin1, "gr\u00f6\u00dfe"))
[found] = run_dump([latin1], "-tree")
nodes = reader_tree(found)
check(not errors(found) and list(nodes) == ["gr\u00f6\u00dfe"]
      and nodes["gr\u00f6\u00dfe"][1] == entities.get("gr\u00f6\u00dfe"),
      "Latin-1: the reader %s %s, GHDL %s" % (errors(found), nodes, entities))

# NUL bytes and Verilog that is not UTF-8. ----------------------------------
# (file name, bytes, the line named or 0 for a clean read, what the error says)
DAMAGED = [
    ("nul.v", b"module m(input a, output y);\n  assign y = a;\0\nendmodule\n", 2, "NUL byte"),
    ("nul.vhd", b"entity e is\n  port (a : in bit);\0\nend entity;\n", 2, "NUL byte"),
    ("comment.v", b"// Autor: M\xfcller\nmodule m(input a, output y);\n  assign y = a; /* \xa9 */\nendmodule\n", 0, ""),
    ("name.v", b"module m(input a, output y);\n  wire \xe4;\n  assign y = a;\nendmodule\n", 2, "not UTF-8"),
]
damaged = []
for name, content, line, what in DAMAGED:
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(content)
    if name.endswith(".v"):
        valid = subprocess.run([yosys, "-q", "-p", "read_verilog " + path], capture_output=True).returncode == 0
    else:
        valid = ghdl_accepts(path)
    check(valid == (line == 0), "%s: %s" % (name, "yosys or GHDL reads it" if valid else "yosys or GHDL refuses it"))
    damaged.append((name, path, line, what))
for (name, path, line, what), found in zip(damaged, run_dump([d[1] for d in damaged])):
    said = errors(found)
    if line == 0:
        check(not said and any(l.startswith("top ") for l in found), "%s: the reader says %s" % (name, said))
    else:
        check(len(said) == 1 and said[0].startswith("%s:%d: " % (path, line)) and what in said[0],
              "%s: line %d expected, the reader says %s" % (name, line, said))

for f in failures:
    print("FAIL", f)
print("%d passed, %d failed" % (passed, len(failures)))
sys.exit(1 if failures else 0)
