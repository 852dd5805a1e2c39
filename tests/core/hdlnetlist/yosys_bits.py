"""Bit names of yosys's JSON, as the HDL netlist reader names bits: shared
by the oracle scripts of this folder."""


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
