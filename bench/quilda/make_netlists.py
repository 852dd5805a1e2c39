#!/usr/bin/env python3
"""Netlists for the Quilda scale benchmark.

  make_netlists.py copies NETLIST N CLOCK OUT   N copies of a yosys netlist
      side by side (wrapper written here, flattened by yosys), sharing CLOCK.
  make_netlists.py ports N OUT                  N input and N output ports,
      each output a one-input LUT of its input.
  make_netlists.py fanout N OUT                 one clock driving N flip-flops
      (a shift register).
  make_netlists.py wide N OUT                   an N-bit input port whose
      bit 0 a one-input LUT passes to the output.
"""
import gzip
import re
import subprocess
import sys
import tempfile


def read(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt") as f:
        return f.read()


def copies(netlist, n, clock, out):
    text = read(netlist)
    module = re.search(r"^module\s+([^\s(]+)", text, re.M).group(1)
    ports = []
    for direction, rng, name in re.findall(r"^\s*(input|output)\s+(\[[^\]]*\])?\s*(\S+)\s*;", text, re.M):
        width = 1
        if rng:
            a, b = (int(x) for x in rng[1:-1].split(":"))
            width = abs(a - b) + 1
        ports.append((direction, width, name))
    lines = ["module wrap_%d(%s);" % (n, ", ".join(p[2] for p in ports))]
    for direction, width, name in ports:
        total = width if name == clock else width * n
        lines.append("  %s %s%s;" % (direction, "[%d:0] " % (total - 1) if total > 1 else "", name))
    for i in range(n):
        conns = []
        for direction, width, name in ports:
            if name == clock or width * n == 1:
                conns.append(".%s(%s)" % (name, name))
            else:
                conns.append(".%s(%s[%d:%d])" % (name, name, (i + 1) * width - 1, i * width))
        lines.append("  %s u%d(%s);" % (module, i, ", ".join(conns)))
    lines.append("endmodule")
    with tempfile.TemporaryDirectory() as work:
        src = work + "/netlist.v"
        with open(src, "w") as f:
            f.write(text)
        wrapper = work + "/wrap.v"
        with open(wrapper, "w") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run(["yosys", "-q", "-p",
                        "read_verilog %s %s; hierarchy -top wrap_%d; flatten; opt_clean; "
                        "write_verilog -noexpr -noattr %s" % (src, wrapper, n, out)], check=True)


def ports(n, out):
    lines = ["module ports(%s);" % ", ".join(["a%d" % i for i in range(n)] + ["y%d" % i for i in range(n)])]
    lines += ["  input a%d;" % i for i in range(n)]
    lines += ["  output y%d;" % i for i in range(n)]
    for i in range(n):
        lines.append("  \\$lut #(.LUT(2'h1), .WIDTH(32'd1)) l%d (.A(a%d), .Y(y%d));" % (i, i, i))
    lines.append("endmodule")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


def fanout(n, out):
    lines = ["module fanout(clk, d, q);", "  input clk;", "  input d;", "  output q;"]
    lines.append("  wire [%d:0] s;" % n)
    lines.append("  assign s[0] = d;")
    for i in range(n):
        lines.append("  \\$_DFF_P_ f%d (.C(clk), .D(s[%d]), .Q(s[%d]));" % (i, i, i + 1))
    lines.append("  assign q = s[%d];" % n)
    lines.append("endmodule")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


def wide(n, out):
    lines = ["module wide(a, y);", "  input [%d:0] a;" % (n - 1), "  output y;",
             "  \\$lut #(.LUT(2'h1), .WIDTH(32'd1)) l0 (.A(a[0]), .Y(y));", "endmodule"]
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    kind = sys.argv[1]
    if kind == "copies":
        copies(sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5])
    elif kind == "ports":
        ports(int(sys.argv[2]), sys.argv[3])
    elif kind == "fanout":
        fanout(int(sys.argv[2]), sys.argv[3])
    elif kind == "wide":
        wide(int(sys.argv[2]), sys.argv[3])
    else:
        sys.exit(__doc__)
