/*
 * Builds HDL source text from the pin lists of cells and keeps no state between calls. Each
 * builder first has checkCell go over the names and tied values, and returns before touching its
 * output when one is refused. For a wrapper, portsOf then decides what is exposed, and a second
 * walk over allPins decides how each pin of the cell is connected. Both walks must number a partly
 * tied bus alike: its untied bits, counted up from bit 0, take port bits 0, 1, 2 and so on. The
 * stub library does without portsOf, because it declares the cell's own pins, tied ones included.
 */
#include "usercells/HdlWrapper.h"

#include "celllib/CellBus.h"
#include "celllib/CellPin.h"
#include "celllib/LibCell.h"
#include "foundation/utils.h"
#include "usercells/UserCellNames.h"

#include <QStringList>

namespace {

enum class Dir { In, Out, InOut };

// The direction is that of the list the pin was found in; the pin's own direction is not
// consulted. The pointer is borrowed from the cell, so a PinRef must not outlive it.
struct PinRef {
    const CellPin* pin;
    Dir dir;
};

// Null for a plain pin, which lets callers test for a bus and bind it in one condition.
const CellBus* busOf(const CellPin* pin)
{
    return pin->type == PIN_TYPE_BUS ? pin->asBus() : nullptr;
}

// Bit i of a bus, named "<bus>_<i>" or "<bus>[<i>]".
const CellPin* bitPin(const CellBus* bus, int i)
{
    // The underscore form wins when a bus holds both names. The result is null when it holds
    // neither.
    if (const CellPin* bit = bus->getPinByName(QStringLiteral("%1_%2").arg(bus->name).arg(i)))
        return bit;
    return bus->getPinByName(QStringLiteral("%1[%2]").arg(bus->name).arg(i));
}

// A bit that has no pin of its own counts as untied. A true result therefore also means that
// bitPin is not null, which is why callers read the bit's value without testing the pointer.
bool bitTied(const CellBus* bus, int i)
{
    const CellPin* bit = bitPin(bus, i);
    return bit && !bit->value.isEmpty();
}

// This is also the width of the bus port in a wrapper: width 4 with bit 1 tied gives 3, so the
// port is [2:0]. A result of 0 means that the bus gets no port.
int freeBits(const CellBus* bus)
{
    int free = 0;
    for (int i = 0; i < bus->width; ++i)
        free += bitTied(bus, i) ? 0 : 1;
    return free;
}

// The order, inputs, outputs, then inouts, fixes the order of ports and connections in the
// generated texts. Connections are made by name, so a wrapper does not depend on the cell listing
// its pins in the same order.
QList<PinRef> allPins(const LibCell& cell)
{
    QList<PinRef> pins;
    for (const CellPin* p : cell.inputPins)
        pins << PinRef{p, Dir::In};
    for (const CellPin* p : cell.outputPins)
        pins << PinRef{p, Dir::Out};
    for (const CellPin* p : cell.inoutPins)
        pins << PinRef{p, Dir::InOut};
    return pins;
}

// The wrapper's ports: untied pins, and buses with at least one untied bit.
// A port bus is as wide as its untied bits (tied output bits are left open,
// so no port bit stays undriven).
struct Port {
    QString name;
    Dir dir;
    int width; // 0: a single pin
};

QList<Port> portsOf(const LibCell& cell)
{
    QList<Port> ports;
    for (const PinRef& ref : allPins(cell)) {
        // A tied pin needs no port, because the instance itself supplies its constant or leaves it
        // open.
        if (!ref.pin->value.isEmpty())
            continue;
        if (const CellBus* bus = busOf(ref.pin)) {
            const int free = freeBits(bus);
            if (free > 0)
                ports << Port{bus->name, ref.dir, free};
        } else {
            ports << Port{ref.pin->name, ref.dir, 0};
        }
    }
    return ports;
}

// Every name and value the texts use, checked once.
bool checkCell(const LibCell& cell, const QString& name, bool vhdl, QString* bad)
{
    // Returning false from here lets each check report its text and leave in one statement. The
    // caller may pass no `bad`.
    auto fail = [bad](const QString& text) {
        if (bad)
            *bad = text;
        return false;
    };
    auto identifier = [vhdl](const QString& text) {
        return vhdl ? UserCellNames::isVhdlIdentifier(text) : UserCellNames::isVerilogIdentifier(text);
    };
    if (!identifier(name))
        return fail(name);
    if (!identifier(cell.name))
        return fail(cell.name);
    for (const PinRef& ref : allPins(cell)) {
        if (!identifier(ref.pin->name))
            return fail(ref.pin->name);
        // Tied values are held to the Verilog number form for VHDL too, since both builders start
        // from the same values. A single Verilog pin gets its value printed unchanged, so a value
        // that is no number would end up in the module text.
        if (!ref.pin->value.isEmpty() && !UserCellNames::isVerilogNumber(ref.pin->value))
            return fail(ref.pin->value);
        if (const CellBus* bus = busOf(ref.pin)) {
            for (int i = 0; i < bus->width; ++i) {
                const CellPin* bit = bitPin(bus, i);
                if (bit && !bit->value.isEmpty() && !UserCellNames::isVerilogNumber(bit->value))
                    return fail(bit->value);
                // The builders write the bits of a bus that is not hard as separate identifiers,
                // such as d_0 and d_1, so each composed name must be legal as well. A hard bus
                // appears only under its own name.
                if (!bus->hardBus && !identifier(QStringLiteral("%1_%2").arg(bus->name).arg(i)))
                    return fail(QStringLiteral("%1_%2").arg(bus->name).arg(i));
            }
        }
    }
    return true;
}

// A tied value as one bit: the least significant digit of its binary form.
QChar valueBit(const QString& value)
{
    QString digits = value;
    // A quote marks a based Verilog number, which goes through pinValueToIntStr; its second
    // result, n, is not needed here.
    if (value.contains(QLatin1Char('\''))) {
        int n = 0;
        digits = pinValueToIntStr(value, n);
    } else {
        bool ok = false;
        // Underscores are legal inside Verilog numbers, but toULongLong would refuse them. "5"
        // becomes 101 and yields 1; "1_0" is ten, 1010, and yields 0. Text that is no number, or
        // one beyond 64 bits, counts as 0.
        const qulonglong number = QString(value).remove(QLatin1Char('_')).toULongLong(&ok);
        digits = ok ? QString::number(number, 2) : QStringLiteral("0");
    }
    if (digits.isEmpty())
        return QLatin1Char('0');
    const QChar last = digits.at(digits.size() - 1);
    // Any last digit other than 1, an x or z for example, becomes 0, so callers can quote the
    // result as a constant bit without another check.
    return (last == QLatin1Char('1')) ? last : QLatin1Char('0');
}

// A tied bit as a Verilog constant.
QString verilogBit(const QString& value)
{
    return QStringLiteral("1'b%1").arg(valueBit(value));
}

QString verilogDeclarations(const QList<Port>& ports)
{
    QString text;
    // One pass per direction groups the declarations as inputs, outputs and inouts, whatever order
    // the ports come in.
    for (Dir dir : {Dir::In, Dir::Out, Dir::InOut}) {
        const QString word = dir == Dir::In ? QStringLiteral("input")
                             : dir == Dir::Out ? QStringLiteral("output") : QStringLiteral("inout");
        for (const Port& port : ports) {
            if (port.dir != dir)
                continue;
            // A bus with one untied bit has width 1 and is still declared as a vector, [0:0],
            // because the connections index it as name[0], which a scalar would not allow.
            if (port.width > 0)
                text += QStringLiteral("\t%1 [%2:0] %3;\n").arg(word).arg(port.width - 1).arg(port.name);
            else
                text += QStringLiteral("\t%1 %2;\n").arg(word, port.name);
        }
    }
    return text;
}

// The text carries no semicolon, because VHDL puts semicolons between ports and not after the last
// one; callers join the pieces. As in Verilog, width 1 stays a vector, (0 downto 0), so that it
// can be indexed.
QString vhdlPort(const QString& name, Dir dir, int width)
{
    const QString mode = dir == Dir::In ? QStringLiteral("in") : dir == Dir::Out ? QStringLiteral("out") : QStringLiteral("inout");
    if (width > 0)
        return QStringLiteral("%1 : %2 STD_LOGIC_VECTOR (%3 downto 0)").arg(name, mode).arg(width - 1);
    return QStringLiteral("%1 : %2 STD_LOGIC").arg(name, mode);
}

} // namespace

namespace HdlWrapper {

bool verilogWrapper(const LibCell& cell, const QString& name, QString* out, QString* bad)
{
    if (!checkCell(cell, name, false, bad))
        return false;
    const QList<Port> ports = portsOf(cell);
    QStringList names;
    for (const Port& port : ports)
        names << port.name;

    QString text = QStringLiteral("module %1 (\n").arg(name);
    text += QStringLiteral("\t%1 );\n\n").arg(names.join(QStringLiteral(",\n\t")));
    text += verilogDeclarations(ports);
    QStringList connections;
    QString wires;
    QString assigns;
    for (const PinRef& ref : allPins(cell)) {
        const CellPin* pin = ref.pin;
        // Inout pins count as outputs here, so a single tied one is left open and not given a
        // constant.
        const bool output = ref.dir != Dir::In;
        if (const CellBus* bus = busOf(pin)) {
            if (bus->hardBus) {
                // The whole vector; tied bits become constants of the
                // concatenation (open bits of an output become unconnected
                // nets).
                if (freeBits(bus) == bus->width) {
                    // With nothing tied, the port and the cell's pin have the same width and join
                    // directly by name.
                    connections << QStringLiteral("\t\t.%1(%1)").arg(bus->name);
                    continue;
                }
                if (output) {
                    // Outputs cannot take constants: the cell drives a
                    // wire of its own, whose untied bits drive the port.
                    const QString wire = QStringLiteral("%1_cellbits").arg(bus->name);
                    wires += QStringLiteral("\twire [%1:0] %2;\n").arg(bus->width - 1).arg(wire);
                    // `i` counts the cell's bits and `next` the port's. With width 4 and bit 1
                    // tied, the lines are q[0] = q_cellbits[0], q[1] = q_cellbits[2] and q[2] =
                    // q_cellbits[3].
                    int next = 0;
                    for (int i = 0; i < bus->width; ++i)
                        if (!bitTied(bus, i))
                            assigns += QStringLiteral("\tassign %1[%2] = %3[%4];\n").arg(bus->name).arg(next++).arg(wire).arg(i);
                    connections << QStringLiteral("\t\t.%1(%2)").arg(bus->name, wire);
                    continue;
                }
                QStringList parts;
                // A Verilog concatenation starts with its highest bit, so both counters run down,
                // and `next` starts one above the port's top bit. Width 4 with bit 1 tied to 1
                // gives {a[2], a[1], 1'b1, a[0]}.
                int next = freeBits(bus);
                for (int i = bus->width - 1; i >= 0; --i) {
                    if (bitTied(bus, i))
                        parts << verilogBit(bitPin(bus, i)->value);
                    else
                        parts << QStringLiteral("%1[%2]").arg(bus->name).arg(--next);
                }
                connections << QStringLiteral("\t\t.%1({%2})").arg(bus->name, parts.join(QStringLiteral(", ")));
                continue;
            }
            // Counts the port bits used so far. With width 3 and bit 1 tied, d_0 takes d[0], d_1
            // its constant and d_2 takes d[1].
            int connected = 0;
            for (int i = 0; i < bus->width; ++i) {
                if (bitTied(bus, i)) {
                    const CellPin* bit = bitPin(bus, i);
                    if (output)
                        connections << QStringLiteral("\t\t.%1()").arg(bit->name);
                    else
                        connections << QStringLiteral("\t\t.%1(%2)").arg(bit->name, verilogBit(bit->value));
                } else {
                    // The name is composed and not read from a bit pin, because an untied bit may
                    // have none.
                    connections << QStringLiteral("\t\t.%1_%2(%1[%3])").arg(bus->name).arg(i).arg(connected++);
                }
            }
        } else if (!pin->value.isEmpty()) {
            // An output cannot be driven by a constant, so a tied one gets an empty connection.
            if (output)
                connections << QStringLiteral("\t\t.%1()").arg(pin->name);
            else
                connections << QStringLiteral("\t\t.%1(%2)").arg(pin->name, pin->value);
        } else {
            connections << QStringLiteral("\t\t.%1(%1)").arg(pin->name);
        }
    }
    // The wires must precede the instance: Verilog would take an undeclared name in a connection
    // for an implicit one-bit net, and the later vector declaration would clash with it.
    text += wires;
    text += QStringLiteral("\n");
    text += QStringLiteral("\t%1 %1_instance (\n").arg(cell.name);
    text += connections.join(QStringLiteral(",\n"));
    text += QStringLiteral("\n\t);\n");
    if (!assigns.isEmpty())
        text += QStringLiteral("\n") + assigns;
    text += QStringLiteral("\nendmodule\n");
    *out = text;
    return true;
}

bool vhdlWrapper(const LibCell& cell, const QString& name, QString* out, QString* bad)
{
    if (!checkCell(cell, name, true, bad))
        return false;
    // No vendor arithmetic package: the wrapper only connects ports, and
    // std_logic_unsigned is not part of VHDL-2008's library.
    QString text = QStringLiteral("LIBRARY ieee;\n"
                                  "USE ieee.All;\n"
                                  "use IEEE.std_logic_1164.all;\n");
    text += QStringLiteral("entity %1 is\n").arg(name);
    text += QStringLiteral("\tport (\n");
    QStringList entityPorts;
    for (const Port& port : portsOf(cell))
        entityPorts << vhdlPort(port.name, port.dir, port.width);
    text += QStringLiteral("\t\t") + entityPorts.join(QStringLiteral(";\n\t\t"));
    text += QStringLiteral("\n\t);\n");
    text += QStringLiteral("end %1;\n\n").arg(name);
    text += QStringLiteral("architecture %1_arch of %1 is\n").arg(name);
    text += QStringLiteral("\tcomponent %1 is\n").arg(cell.name);
    text += QStringLiteral("\t\tport (\n");

    // The component declares the cell's own ports: a hard bus as one
    // vector, any other bus as its bit ports.
    QStringList componentPorts;
    // The loop fills four texts side by side because VHDL wants them in different places:
    // component ports and signals before `begin`, associations in the port map, and assignments
    // after it.
    QStringList associations;
    QString signals_;
    QString assigns;
    for (const PinRef& ref : allPins(cell)) {
        const CellPin* pin = ref.pin;
        const bool output = ref.dir != Dir::In;
        // std_logic literals hold one bit, so a value tied to a single pin is reduced to its
        // lowest bit here, while the Verilog wrapper prints it as it stands.
        auto constant = [](const QString& value) { return QStringLiteral("'%1'").arg(valueBit(value)); };
        if (const CellBus* bus = busOf(pin)) {
            if (bus->hardBus) {
                // The component keeps the cell's full width even when bits are tied; only the
                // entity's port shrinks.
                componentPorts << vhdlPort(bus->name, ref.dir, bus->width);
                if (freeBits(bus) == bus->width) {
                    associations << QStringLiteral("\t\t%1 => %1").arg(bus->name);
                    continue;
                }
                if (output) {
                    // An output is associated whole: the cell drives a
                    // signal whose untied bits drive the port.
                    const QString wire = QStringLiteral("%1_cellbits").arg(bus->name);
                    signals_ += QStringLiteral("\tsignal %1 : STD_LOGIC_VECTOR (%2 downto 0);\n").arg(wire).arg(bus->width - 1);
                    int next = 0;
                    for (int i = 0; i < bus->width; ++i)
                        if (!bitTied(bus, i))
                            assigns += QStringLiteral("\t%1(%2) <= %3(%4);\n").arg(bus->name).arg(next++).arg(wire).arg(i);
                    associations << QStringLiteral("\t\t%1 => %2").arg(bus->name, wire);
                    continue;
                }
                // An input vector is associated bit by bit, and each bit has to appear. Width 3
                // with bit 1 tied to 1 gives a(0) => a(0), a(1) => '1', a(2) => a(1).
                int connected = 0;
                for (int i = 0; i < bus->width; ++i) {
                    if (bitTied(bus, i)) {
                        if (!output)
                            associations << QStringLiteral("\t\t%1(%2) => %3").arg(bus->name).arg(i).arg(constant(bitPin(bus, i)->value));
                    } else {
                        associations << QStringLiteral("\t\t%1(%2) => %1(%3)").arg(bus->name).arg(i).arg(connected++);
                    }
                }
                continue;
            }
            int connected = 0;
            for (int i = 0; i < bus->width; ++i) {
                const QString bitName = QStringLiteral("%1_%2").arg(bus->name).arg(i);
                // Tied bits are declared too, since the port map below names each of them, if only
                // as open.
                componentPorts << vhdlPort(bitName, ref.dir, 0);
                if (bitTied(bus, i)) {
                    associations << (output ? QStringLiteral("\t\t%1 => open").arg(bitName)
                                            : QStringLiteral("\t\t%1 => %2").arg(bitName, constant(bitPin(bus, i)->value)));
                } else {
                    associations << QStringLiteral("\t\t%1 => %2(%3)").arg(bitName, bus->name).arg(connected++);
                }
            }
        } else {
            componentPorts << vhdlPort(pin->name, ref.dir, 0);
            if (pin->value.isEmpty())
                associations << QStringLiteral("\t\t%1 => %1").arg(pin->name);
            else if (output)
                associations << QStringLiteral("\t\t%1 => open").arg(pin->name);
            else
                associations << QStringLiteral("\t\t%1 => %2").arg(pin->name, constant(pin->value));
        }
    }
    text += QStringLiteral("\t\t\t") + componentPorts.join(QStringLiteral(";\n\t\t\t"));
    text += QStringLiteral("\n\t\t);\n");
    text += QStringLiteral("\tend component;\n");
    text += signals_;
    text += QStringLiteral("begin\n");
    text += QStringLiteral("%1_inst : %1\n").arg(cell.name);
    text += QStringLiteral("\tport map(\n");
    // Joining puts commas only between the associations, because VHDL accepts none before the
    // closing parenthesis.
    text += associations.join(QStringLiteral(",\n"));
    text += QStringLiteral("\n\t);\n");
    text += assigns;
    text += QStringLiteral("end %1_arch;").arg(name);
    *out = text;
    return true;
}

bool verilogStubLibrary(const QList<LibCell*>& cells, QString* out, QString* bad)
{
    QString text;
    for (const LibCell* cell : cells) {
        // The module takes the cell's own name, so it is checked as both. The first cell refused
        // ends the whole library, and no partial text is handed out.
        if (!checkCell(*cell, cell->name, false, bad))
            return false;
        // Every pin the wrappers connect, tied ones included: a hard bus as
        // one vector, any other bus as its bit ports.
        QList<Port> ports;
        for (const PinRef& ref : allPins(*cell)) {
            if (const CellBus* bus = busOf(ref.pin)) {
                if (bus->hardBus) {
                    // The full width is declared, not the count of untied bits, because wrappers
                    // connect the whole vector of the cell.
                    ports << Port{bus->name, ref.dir, bus->width};
                } else {
                    // Width 0 makes each bit a scalar port, matching the .d_0(...) connections
                    // that the wrapper writes.
                    for (int i = 0; i < bus->width; ++i)
                        ports << Port{QStringLiteral("%1_%2").arg(bus->name).arg(i), ref.dir, 0};
                }
            } else {
                ports << Port{ref.pin->name, ref.dir, 0};
            }
        }
        QStringList names;
        for (const Port& port : ports)
            names << port.name;
        text += QStringLiteral("module %1 (\n").arg(cell->name);
        text += QStringLiteral("\t%1 );\n\n").arg(names.join(QStringLiteral(",\n\t")));
        text += verilogDeclarations(ports);
        text += QStringLiteral("\nendmodule\n\n");
    }
    *out = text;
    return true;
}

} // namespace HdlWrapper
