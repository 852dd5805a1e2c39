"""Shared by the scripts of this folder: bit names of yosys's JSON, as the
HDL netlist reader names bits, and GHDL's synthesised netlists."""
import os
import subprocess


def bit_names(wire, name):
    """Names of a wire's bits in yosys's bit order (LSB first)."""
    bits = wire["bits"]
    offset, upto = wire.get("offset", 0), wire.get("upto", 0)
    if len(bits) == 1 and offset == 0 and not upto:
        return [name]
    width = len(bits)
    return ["%s[%d]" % (name, offset + (width - 1 - k if upto else k)) for k in range(width)]


def names_of_bits(module):
    """bit number -> names of the module's nets carrying it; the constants
    0, x and z are GND, 1 is VDD."""
    names = {}
    for name, net in module["netnames"].items():
        for bit, bit_name in zip(net["bits"], bit_names(net, name)):
            names.setdefault(bit, set()).add(bit_name)
    for c in "01xz":
        names[c] = {"VDD"} if c == "1" else {"GND"}
    return names


def ghdl_netlist(ghdl, files, top, language, work):
    """GHDL's --synth netlist of `top` in `language` ("verilog" or "vhdl"),
    written into `work`; its path."""
    lib = os.path.join(work, "ghdl-" + top + "-" + language)
    os.makedirs(lib, exist_ok=True)
    out = os.path.join(work, "%s_ghdl.%s" % (top, "v" if language == "verilog" else "vhd"))
    with open(out, "w") as f:
        subprocess.run([ghdl, "--synth", "--std=08", "--workdir=" + lib, "--out=" + language] + files + ["-e", top],
                       stdout=f, stderr=subprocess.DEVNULL, check=True)
    return out
