/*
 * Writes a cell as a Verilog module, in one of two forms. The combinational form has one assign
 * for each function of an existing output; the combined form instantiates the inner elements and
 * connects them by wires and parameters. Both start from the element's grouped pins and share the
 * same module head. hasCombinationalModel tells whether the first form can describe an element.
 */
#include "LutVerilogModule.h"

#include <unordered_map>

#include "netlist/CellInstance.h"
#include "SelectTree.h"
#include "VerilogText.h"
#include "text/clist_io.h"

namespace {

void writeHead(const CellInstance& element, const PinReferences& refs, const VariableList<String>& parameters,
               FILE* file)
{
    std::fprintf(file, "module %s (", verilogIdentifier(element.type).c_str());
    // The port list holds bare names, inputs before outputs; directions and bus ranges follow as
    // separate declarations. A bus contributes one name, not one per bit.
    String ports;
    for (const std::vector<PinGroup>* groups : {&refs.inputs(), &refs.outputs()}) {
        for (const PinGroup& group : *groups)
            ports += (ports.empty() ? "" : ", ") + verilogIdentifier(group.name);
    }
    std::fprintf(file, "%s);\n", ports.c_str());
    for (const PinGroup& group : refs.inputs())
        std::fprintf(file, "\tinput %s%s;\n", group.bus ? (group.range + " ").c_str() : "",
                     verilogIdentifier(group.name).c_str());
    for (const PinGroup& group : refs.outputs())
        std::fprintf(file, "\toutput %s%s;\n", group.bus ? (group.range + " ").c_str() : "",
                     verilogIdentifier(group.name).c_str());
    std::fputs("\n", file);
    if (parameters.empty())
        return;
    // The value 0 is just a default that makes the declaration complete; an instance can override
    // it.
    for (const Variable<String>& parameter : parameters)
        std::fprintf(file, "\tparameter %s = 0;\n", verilogIdentifier(parameter.name).c_str());
    std::fputs("\n", file);
}

} // namespace

bool hasCombinationalModel(const CellInstance& element)
{
    // A register without a LUT has no combinational part to describe.
    if (element.usesReg && !element.usesLut)
        return false;
    // One function with an edge mark rules the whole element out, as an assign cannot express a
    // clock edge. An element without functions passes and gets a module without assigns.
    for (const auto& function : element.functions) {
        if (hasEdgeMark(function.second))
            return false;
    }
    return true;
}

void lutToVerilog_CombinationalLogic(const CellInstance& element, FILE* file)
{
    if (!file)
        return;
    const PinReferences refs(element);
    writeHead(element, refs, element.pins, file);
    // A LUT the mapping made looks its table up, so that an x on an input
    // its known inputs make irrelevant stays out of the output.
    const bool lookup = element.usesLut && !element.libItem;
    std::vector<String> order;
    // The order of the input pins is handed to selectTree along with the function. For other
    // elements the condition ends the loop at once and the list stays empty.
    for (const CellPort* p = element.inputs->head; lookup && p; p = p->next) {
        if (p->name)
            order.emplace_back(p->name);
    }
    for (const auto& function : element.functions) {
        // A function of an output the element does not have drives nothing.
        if (!io_list_get_by_name(element.outputs, function.first.c_str()))
            continue;
        String text;
        if (lookup)
            text = selectTree(function.second, order, [&](const String& name) { return refs.reference(name); });
        // Covers both the elements that are not looked up and the tables for which selectTree
        // gives no text.
        if (text.empty())
            text = refs.expression(function.second);
        std::fprintf(file, "\tassign %s = %s;\n", refs.find(function.first).c_str(), text.c_str());
    }
    std::fputs("endmodule\n\n", file);
}

void lutToVerilog_CombinedElement(const CellInstance& element, FILE* file)
{
    if (!file)
        return;
    const PinReferences refs(element);
    // The element declares every parameter its inner elements take over.
    VariableList<String> parameters = element.pins;
    for (const CellInstance& inner : element.components)
        parameters.append(inner.pins);
    writeHead(element, refs, parameters, file);

    // Wires inside the element: inputs of inner elements on nets that are
    // no pin of the element.
    auto onBoundary = [&](const char* net) {
        // Both directions count, so a net that leaves through an output and is read back inside is
        // not declared as a wire.
        return io_list_get_by_wire(element.inputs, net) || io_list_get_by_wire(element.outputs, net);
    };
    OrderedNames internal;
    std::unordered_map<std::string, String> written;
    for (const CellInstance& inner : element.components) {
        for (const CellPort* pin = inner.inputs->head; pin; pin = pin->next) {
            if (!pin->wireName || onBoundary(pin->wireName))
                continue;
            // Several inner inputs may share a net, and it is entered at its first one. The map is
            // keyed by the raw net name while the value is the identifier without white space, so
            // lookups must use the raw name.
            if (internal.add(String(pin->wireName))) {
                String name(pin->wireName);
                name.removeAll(std::regex("\\s"));
                written[pin->wireName] = verilogIdentifier(name);
            }
        }
    }
    for (const String& name : internal.names())
        std::fprintf(file, "\twire %s;\n", written[name].c_str());
    std::fputs("\n", file);

    // A pin on an inner net takes that wire; a pin on the element's boundary
    // takes the element's own pin on the same net, of its own direction
    // first: a register read back by the LUT drives the element's output,
    // never one of its inputs.
    auto boundaryNet = [&](const CellPort* pin, const clist_io* first, const clist_io* second) -> String {
        if (!pin->wireName)
            return String();
        // Inner wires are tried first. A net that is neither an inner wire nor on the boundary
        // gives an empty string; this includes an inner output that no inner input reads.
        auto found = written.find(pin->wireName);
        if (found != written.end())
            return found->second;
        const CellPort* own = io_list_get_by_wire(first, pin->wireName);
        if (!own)
            own = io_list_get_by_wire(second, pin->wireName);
        return own && own->name ? refs.find(String(own->name)) : String();
    };
    auto inputNet = [&](const CellPort* pin) { return boundaryNet(pin, element.inputs, element.outputs); };
    auto outputNet = [&](const CellPort* pin) { return boundaryNet(pin, element.outputs, element.inputs); };
    for (const CellInstance& inner : element.components) {
        String connections = connectionList(groupPins(inner.inputs), inputNet);
        const String outputs = connectionList(groupPins(inner.outputs), outputNet);
        // The separator is written only between two non-empty lists, so an element without inputs
        // or outputs leaves no stray comma.
        if (!connections.empty() && !outputs.empty())
            connections += ", ";
        connections += outputs;
        std::fprintf(file, "\t%s %s (%s);\n", verilogIdentifier(inner.type).c_str(),
                     verilogIdentifier(inner.name).c_str(), connections.c_str());
    }
    std::fputs("\n", file);
    // Passes each parameter of the outer module down to the inner element under the same name: for
    // parameter P of u1 the line is defparam u1.P = P. This works because the head declared the
    // inner parameters too.
    for (const CellInstance& inner : element.components) {
        for (const Variable<String>& parameter : inner.pins) {
            const String name = verilogIdentifier(parameter.name);
            std::fprintf(file, "\tdefparam %s.%s = %s;\n", verilogIdentifier(inner.name).c_str(), name.c_str(),
                         name.c_str());
        }
    }
    std::fputs("\n", file);
    // The constant is driven only if the net was declared as an inner wire above. If VDD is a pin
    // of the element, its value comes from outside and no assign is written; GND below is handled
    // alike.
    if (internal.has(String("VDD")))
        std::fputs("\tassign VDD = 1'b1;\n", file);
    if (internal.has(String("GND")))
        std::fputs("\tassign GND = 1'b0;\n", file);
    std::fputs("\nendmodule\n\n", file);
}
