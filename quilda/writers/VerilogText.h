#pragma once

// Names, pin groups and function texts in the forms the Verilog model
// writes them. Every name that goes into the model passes through one of
// these, so that an instance statement and the module it instantiates
// agree on every type, port and bit.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "text/String.h"
#include "text/StringList.h"

class CellInstance;
class CellPort;
struct clist_io;

// A Verilog identifier: the name itself when it is a plain identifier and
// no keyword, else an escaped identifier ("\" in front, a blank behind).
// An escaped name keeps its backslash; white space inside becomes "_".
String verilogIdentifier(const String& name);

// A one-bit net: a name with bit indices ("r[3]", "\a.b [2][0]") keeps the
// indices behind its identifier, any other name is one identifier.
String verilogNet(const String& name);

// The same texts, appended to `out` without temporaries.
void appendVerilogIdentifier(std::string& out, std::string_view name);
void appendVerilogNet(std::string& out, const char* name);

// The base and the decimal indices of a one-bit net name; false for a name
// without indices.
bool splitNetName(const String& name, String& base, std::vector<long long>& indices);
// The same over a view; base views into name.
bool splitNetName(std::string_view name, std::string_view& base, std::vector<long long>& indices);

// Whether a function text holds an edge mark ("/" or a backslash before a
// name): a next-state function, which no continuous assignment can model.
bool hasEdgeMark(const String& expression);

// One connection of an element: a single pin, or a run of consecutive bits
// of one bus pin.
struct PinGroup
{
    std::vector<const CellPort*> pins;
    bool bus = false;
    String name;  // the pin name, or the bus name of a run
    String range; // "[1:0]" for a run
    // Per pin, what it stands for inside the element's module: the port, or
    // the bit of the run's vector port ("A[1]").
    std::vector<String> bits;
};

// The connections of one pin list, in order.
std::vector<PinGroup> groupPins(const clist_io* pins);

// The connections of the groups, ", " between two: ".P(net)" for a pin and
// ".B( { n1 , n0 } )" for a bus run. `net` gives the net of a pin, empty
// for none (an empty connection; a bit of a run reads 1'bz).
String connectionList(const std::vector<PinGroup>& groups, const std::function<String(const CellPort*)>& net);

// The connections of an element's pins, inputs first, appended to `out` as
// connectionList writes them with verilogNet of each pin's wire.
void appendConnections(std::string& out, const CellInstance& element);

// Maps pin names to their references inside the module of an element:
// bits of a bus pin become bits of the vector port.
class PinReferences
{
public:
    explicit PinReferences(const CellInstance& element);
    // The reference of a pin name, or empty when the element has no such pin.
    String find(const String& pinName) const;
    // The reference of a pin name, or the name as a net when unknown.
    String reference(const String& pinName) const;
    // A function text with every pin name replaced by its reference.
    String expression(const String& text) const;
    const std::vector<PinGroup>& inputs() const { return m_inputs; }
    const std::vector<PinGroup>& outputs() const { return m_outputs; }

private:
    std::vector<PinGroup> m_inputs;
    std::vector<PinGroup> m_outputs;
    std::vector<std::pair<std::string, String>> m_names;
};

// Names in the order of their first occurrence, each once.
class OrderedNames
{
public:
    // False when the name was there already.
    bool add(const String& name);
    bool has(const String& name) const { return m_seen.count(name) != 0; }
    const std::vector<String>& names() const { return m_names; }

private:
    std::vector<String> m_names;
    std::unordered_set<std::string> m_seen;
};
