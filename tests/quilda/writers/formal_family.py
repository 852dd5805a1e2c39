#!/usr/bin/env python3
"""A family of small combinational designs taken through yosys's LUT recipe
(docs/quilda-netlists.md), Quilda's mapping and its Verilog model, each model
proved equal to the yosys netlist it was mapped from by yosys itself (miter
-equiv, sat -verify -prove-asserts; the model's cells read from the generated
library it wrote, the IO cells from data/sketch_models.v). Every model must
also compile with iverilog. A design that yosys leaves with a coarse cell
($pow of a variable base) must be refused by Quilda, naming the cell type and
its line.

The family: every binary and unary operator, the ternary operator,
concatenation, replication, part and bit selects, shifts and comparisons over
signed and unsigned operands of 1 to 6 bits; designs with constant bits and
no logic; and random nested expressions (fixed seed). The designs are dealt
round-robin into shards so that CTest runs several at once.

  formal_family.py QUILDA --shard K/N --modes MODE,...   (SKETCH, NB, NB2)

SKETCH maps with the demo's script (demo/quilda/map_sketch.tcl, 4-input
LUTs); NB and NB2 with the 3-input settings of the mode fixtures
(data/modes/map_lut3.tcl) on the same designs. yosys runs its steps before
abc once for both LUT widths. The last line is
  "formal: D designs in MODES, P proved, R refused by name, mutation caught"
(P and R summed over the modes; each mode's first model with a LUT is
changed once, and that change must not be proved).
"""

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
DATA = os.path.join(HERE, "data")

# (text, result width for a w-bit operand pair or None for max+1)
BINARY = ["+", "-", "*", "/", "%", "&", "|", "^", "~^", "&&", "||", "==", "!=", "===", "!==", "<", "<=", ">",
          ">=", "<<", ">>", "<<<", ">>>", "**"]
UNARY = ["-", "+", "~", "!", "&", "|", "^", "~&", "~|", "~^"]
# Operand shapes (width a, width b, signed).
PAIRS = [(1, 1, False), (3, 2, False), (4, 4, True), (6, 3, True), (5, 6, False), (2, 5, True)]


class Design:
    def __init__(self, name, ports, body, coarse=False):
        self.name = name
        self.ports = ports  # ("input"/"output", signed, width, name)
        self.body = body
        self.coarse = coarse  # yosys leaves a coarse cell in it

    def text(self):
        decls = []
        for direction, signed, width, port in self.ports:
            rng = "" if width == 1 else "[%d:0] " % (width - 1)
            decls.append("%s %s%s%s" % (direction, "signed " if signed else "", rng, port))
        return "module %s(%s);\n%s\nendmodule\n" % (self.name, ", ".join(decls), self.body)


def operands(wa, wb, signed):
    return [("input", signed, wa, "a"), ("input", signed, wb, "b")]


def family():
    designs = []

    def add(body, ports, coarse=False):
        designs.append(Design("d%03d" % len(designs), ports, body, coarse))

    for op in BINARY:
        for wa, wb, signed in PAIRS:
            width = 1 if op in ("&&", "||", "==", "!=", "===", "!==", "<", "<=", ">", ">=") else max(wa, wb) + 1
            # yosys 0.23 maps no power of a variable base.
            coarse = op == "**"
            add("  assign y = a %s b;" % op, operands(wa, wb, signed) + [("output", signed, width, "y")], coarse)
    for op in UNARY:
        for w, signed in ((1, False), (4, True), (6, False)):
            width = 1 if op in ("!", "&", "|", "^", "~&", "~|", "~^") else w + 1
            add("  assign y = %sa;" % op, [("input", signed, w, "a"), ("output", signed, width, "y")])
    for w, signed in ((1, False), (3, True), (6, False)):
        add("  assign y = s ? a : b;",
            [("input", False, 1, "s")] + operands(w, w, signed) + [("output", signed, w, "y")])
        add("  assign y = (a > b) ? a - b : b - a;", operands(w, w, signed) + [("output", signed, w, "y")])
    sel = [("input", False, 6, "a"), ("input", False, 3, "b")]
    for body, width in (("  assign y = a[4:1];", 4), ("  assign y = a[b];", 1), ("  assign y = a[b +: 2];", 2),
                        ("  assign y = a[b -: 3];", 3), ("  assign y = {a[0], a[5:3], b};", 7),
                        ("  assign y = {2{a[2:0]}} ^ {b, b};", 6), ("  assign y = {a, b} >> b;", 9),
                        ("  assign y = $signed(a) >>> b;", 6), ("  assign y = a << b[1:0];", 9),
                        ("  assign y = $signed(a[3:0]) < $signed(b);", 1), ("  assign y = a[3:0] < b;", 1),
                        ("  assign y = {a[5], a} + {{3{b[2]}}, b};", 7)):
        add(body, sel + [("output", False, width, "y")])
    # Constant bits and no logic at all.
    add("  assign y = {a, b};", [("input", False, 2, "a"), ("input", False, 2, "b"), ("output", False, 5, "y")])
    add("  assign y = {3{a}};", [("input", False, 1, "a"), ("output", False, 3, "y")])
    add("  assign y = 4'b1010;", [("output", False, 4, "y")])
    add("  assign y = {1'b1, a, 2'b00};", [("input", False, 2, "a"), ("output", False, 6, "y")])
    # Random nested expressions over a, b, c.
    rng = random.Random(20240611)
    ops = [op for op in BINARY if op not in ("**", "/", "%", "*")] + ["*"]
    for _ in range(200):
        widths = [rng.randint(1, 6) for _ in range(3)]
        signs = [rng.random() < 0.4 for _ in range(3)]
        ports = [("input", signs[i], widths[i], "abc"[i]) for i in range(3)]
        expression = random_expression(rng, ops, 3)
        ports.append(("output", rng.random() < 0.4, rng.randint(1, 7), "y"))
        add("  assign y = %s;" % expression, ports)
    return designs


def random_expression(rng, ops, depth):
    if depth == 0 or rng.random() < 0.2:
        leaf = rng.choice(["a", "b", "c", "a", "b", "c", "%d'd%d" % (3, rng.randint(0, 7))])
        return leaf
    kind = rng.random()
    if kind < 0.55:
        return "(%s %s %s)" % (random_expression(rng, ops, depth - 1), rng.choice(ops),
                               random_expression(rng, ops, depth - 1))
    if kind < 0.7:
        return "(%s%s)" % (rng.choice(UNARY), random_expression(rng, ops, depth - 1))
    if kind < 0.82:
        return "(%s ? %s : %s)" % (random_expression(rng, ops, depth - 1), random_expression(rng, ops, depth - 1),
                                   random_expression(rng, ops, depth - 1))
    if kind < 0.92:
        return "{%s, %s}" % (random_expression(rng, ops, depth - 1), random_expression(rng, ops, depth - 1))
    return "{%d{%s}}" % (rng.randint(1, 3), rng.choice(["a", "b", "c"]))


def run(command, log, cwd, expect=0):
    with open(log, "w") as out:
        status = subprocess.call(command, stdout=out, stderr=subprocess.STDOUT, cwd=cwd)
    if expect is not None and status != expect:
        with open(log) as f:
            text = f.read()
        fail("%s ended with %d (expected %d):\n%s" % (command[0], status, expect, text[-4000:]))
    return status


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def tcl_word(text):
    return "{" + text + "}"


def main(argv):
    if len(argv) != 6 or argv[2] != "--shard" or argv[4] != "--modes":
        fail("usage: formal_family.py QUILDA --shard K/N --modes MODE,...")
    quilda = os.path.abspath(argv[1])
    k, n = (int(x) for x in argv[3].split("/"))
    modes = argv[5].split(",")
    designs = [d for i, d in enumerate(family()) if i % n == k]
    work = tempfile.mkdtemp(prefix="formal-")
    try:
        for d in designs:
            with open(os.path.join(work, d.name + ".v"), "w") as f:
                f.write(d.text())
        counts = [0, 0]
        widths = sorted({lut_inputs(m) for m in modes}, reverse=True)
        synthesize(designs, widths, work)
        for mode in modes:
            proved, refused = check(quilda, designs, mode, os.path.join(work, "%d" % lut_inputs(mode)))
            counts[0] += proved
            counts[1] += refused
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("formal: %d designs in %s, %d proved, %d refused by name, mutation caught"
          % (len(designs), " and ".join(modes), counts[0], counts[1]))


def lut_inputs(mode):
    return 4 if mode == "SKETCH" else 3


def synthesize(designs, widths, work):
    """The recipe, one design after the other in one yosys, into work/W for
    each LUT width W: the steps before abc run once for all widths."""
    script = []
    for lut in widths:
        os.mkdir(os.path.join(work, "%d" % lut))
    for d in designs:
        script.append("design -reset; read_verilog %s.v; synth -top %s -flatten -noabc; "
                      "dfflegalize -cell $_DFF_?_ 01 -cell $_DFF_???_ 01 -cell $_DFFSR_???_ 01 -cell $_DLATCH_?_ 01; "
                      "design -save coarse" % (d.name, d.name))
        for lut in widths:
            script.append("design -load coarse; abc -fast -lut %d; opt_clean; "
                          "write_verilog -noexpr -noattr %d/%s_lut.v" % (lut, lut, d.name))
    with open(os.path.join(work, "recipe.ys"), "w") as f:
        f.write("\n".join(script) + "\n")
    run(["yosys", "-q", "-s", "recipe.ys"], os.path.join(work, "recipe.log"), work)


def check(quilda, designs, mode, netlists):
    """Maps, compiles and proves the netlists of `netlists` in `mode`, in a
    folder of the mode; returns the counts of proved and refused designs."""
    work = os.path.join(netlists, mode)
    os.mkdir(work)
    for d in designs:
        shutil.copy(os.path.join(netlists, d.name + "_lut.v"), work)

    coarse_cell = re.compile(r"^\s*\\(\$(?!lut\b|_DFF|_DLATCH)[A-Za-z0-9_$]+)\s")
    mapped, refused = [], []
    for d in designs:
        found = None
        with open(os.path.join(work, d.name + "_lut.v")) as f:
            for number, line in enumerate(f, 1):
                m = coarse_cell.match(line)
                if m:
                    found = (m.group(1), number)
                    break
        if bool(found) != d.coarse:
            fail("%s (%s): yosys left %s, expected %s:\n%s" % (d.name, mode, found or "no coarse cell",
                                                          "a coarse cell" if d.coarse else "none", d.text()))
        (refused if found else mapped).append((d, found))

    # Quilda: every mapped design in one run, each with the settings anew.
    if mode == "SKETCH":
        with open(os.path.join(SOURCE, "demo", "quilda", "map_sketch.tcl")) as f:
            demo = f.read()
        settings = demo[:demo.index("zkm_read")]
        settings = settings.replace("set here [file dirname [info script]]",
                                    "set here " + tcl_word(os.path.join(SOURCE, "demo", "quilda")))
    else:
        with open(os.path.join(DATA, "modes", "map_lut3.tcl")) as f:
            settings = "zkm_setWorkingMode %s\n" % mode + f.read().replace(
                "zkm_addLib sketch_lib.tcl", "zkm_addLib " + tcl_word(os.path.join(SOURCE, "demo", "quilda",
                                                                                   "sketch_lib.tcl")))
    quilda_script = []
    for d, _ in mapped:
        quilda_script.append("puts {design %s}\n%s\nzkm_read %s\nzkm_genVerilog --mode 7 -n %s -l %s -g %s\n"
                             "zkm_destroy\n" % (d.name, settings, tcl_word(d.name + "_lut.v"),
                                                tcl_word(d.name + ".quilda.v"), tcl_word(d.name + ".quilda.lib.v"),
                                                tcl_word(d.name + ".quilda.glib.v")))
    with open(os.path.join(work, "map.tcl"), "w") as f:
        f.write("".join(quilda_script))
    run([quilda, "map.tcl"], os.path.join(work, "map.log"), work)
    with open(os.path.join(work, "map.log")) as f:
        written = f.read().count("  Verilog ---> [OK] : ")
    if written != len(mapped):
        fail("Quilda wrote %d models for %d designs" % (written, len(mapped)))

    models = [os.path.join(DATA, "sketch_models.v")]

    def model_files(name):
        files = [name + ".quilda.v"]
        for extra in (".quilda.lib.v", ".quilda.glib.v"):
            if os.path.exists(os.path.join(work, name + extra)):
                files.append(name + extra)
        return files

    # Every model compiles: the netlist, the libraries written, the IO cells.
    for d, _ in mapped:
        run(["iverilog", "-g2005", "-o", d.name + ".vvp"] + model_files(d.name) + models,
            os.path.join(work, d.name + ".iverilog.log"), work)

    # The proofs, in one yosys: the gold netlist against the model.
    def proof(d, glib=None):
        files = model_files(d.name)
        if glib:
            files = [glib if f.endswith(".glib.v") else f for f in files]
        return ("design -reset\nlog formal: %s\nread_verilog -icells %s_lut.v\nrename %s gold\nread_verilog %s\n"
                "rename %s gate\nhierarchy -check\nproc\nmiter -equiv -flatten -make_assert gold gate miter\n"
                "hierarchy -top miter\nsat -verify -prove-asserts miter\n"
                % (d.name, d.name, d.name, " ".join(files + models), d.name))

    with open(os.path.join(work, "prove.ys"), "w") as f:
        f.write("".join(proof(d) for d, _ in mapped))
    run(["yosys", "-s", "prove.ys"], os.path.join(work, "prove.log"), work)
    with open(os.path.join(work, "prove.log")) as f:
        proofs = f.read().count("SAT proof finished - no model found: SUCCESS!")
    if proofs != len(mapped):
        fail("%d proofs for %d designs" % (proofs, len(mapped)))

    # A model whose first LUT module is inverted is not proved.
    mutated = False
    for d, _ in mapped:
        glib = os.path.join(work, d.name + ".quilda.glib.v")
        if not os.path.exists(glib):
            continue
        with open(glib) as f:
            text = f.read()
        start = text.find("\nmodule ")
        end = text.find("endmodule", start)
        if start < 0 or end < 0 or "? 1'b" not in text[start:end]:
            continue
        inverted = re.sub(r"1'b([01])", lambda m: "1'b" + ("1" if m.group(1) == "0" else "0"), text[start:end])
        changed = text[:start] + inverted + text[end:]
        with open(os.path.join(work, "mutated.glib.v"), "w") as f:
            f.write(changed)
        with open(os.path.join(work, "mutated.ys"), "w") as f:
            f.write(proof(d, "mutated.glib.v"))
        status = run(["yosys", "-q", "-s", "mutated.ys"], os.path.join(work, "mutated.log"), work, expect=None)
        with open(os.path.join(work, "mutated.log")) as f:
            if status == 0 or "proof did fail" not in f.read():
                fail("%s (%s): the changed model was proved equal" % (d.name, mode))
        mutated = True
        break
    if not mutated:
        fail("no model with a LUT to change")

    # The coarse designs: refused by name, type and line, and nothing written.
    for d, (cell, number) in refused:
        with open(os.path.join(work, d.name + ".tcl"), "w") as f:
            f.write("%s\nzkm_read %s\nzkm_genVerilog --mode 7 -n %s\n" % (settings, tcl_word(d.name + "_lut.v"),
                                                                         tcl_word(d.name + ".quilda.v")))
        log = os.path.join(work, d.name + ".quilda.log")
        run([quilda, d.name + ".tcl"], log, work, expect=1)
        with open(log) as f:
            text = f.read()
        expected = "Error: Parsing | %d: Cell '" % number
        if expected not in text or ("of type %s is not a cell that Quilda reads." % cell) not in text:
            fail("%s (%s): %s at line %d not refused by name:\n%s" % (d.name, mode, cell, number, text[-2000:]))
        if os.path.exists(os.path.join(work, d.name + ".quilda.v")):
            fail("%s: a model was written for a refused netlist" % d.name)

    return len(mapped), len(refused)


if __name__ == "__main__":
    main(sys.argv)
