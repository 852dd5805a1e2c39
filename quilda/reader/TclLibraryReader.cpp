// The cell-library commands zk_lib_cell (library elements) and zk_lib_ip
// (IP blocks) of the mapper object.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>

#include <tcl.h>

#include "parser.h"
#include "text/QuildaReport.h"
#include "TclLibraryFormat.h"
#include "portExpression.h"
#include "ScopedPortList.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/tableFlags.h"
#include "netlist/wire.h"

namespace {

// The items of a Tcl list; none when the text is not a well-formed list.
class TclItems
{
public:
    // A null text counts as the empty list. On a malformed list the members are reset, so that
    // size() gives 0 and the destructor frees nothing, and the error text left by Tcl_SplitList is
    // cleared from the interpreter.
    TclItems(Tcl_Interp* interp, const char* text)
    {
        if (Tcl_SplitList(interp, text ? text : "", &m_count, &m_items) != TCL_OK) {
            m_count = 0;
            m_items = nullptr;
            if (interp)
                Tcl_ResetResult(interp);
        }
    }
    ~TclItems()
    {
        // Tcl_SplitList puts the pointer array and the strings in one block, so one Tcl_Free
        // releases both. Strings from operator[] must not be used after this object is gone.
        if (m_items)
            Tcl_Free(reinterpret_cast<char*>(m_items));
    }
    // A copy would hold the same block and free it a second time.
    TclItems(const TclItems&) = delete;
    TclItems& operator=(const TclItems&) = delete;

    int size() const { return m_count; }
    // There is no bounds check: `i` has to be below size().
    const char* operator[](int i) const { return m_items[i]; }

private:
    int m_count = 0;
    const char** m_items = nullptr;
};

// One item "<pins>=<pins>" of a pin or port block: one pin per pair of
// one-bit names, appended to `pins`. False when the item is malformed.
bool readPinItem(QuildaApi* api, const String& item, clist_io* pins)
{
    // The first "=" divides the item. All the checks are made before the loop that adds pins, so a
    // false result leaves `pins` as it was.
    std::size_t eq = item.find('=');
    if (eq == String::npos)
        return false;
    String left = item.sub(0, eq);
    String right = item.sub(eq + 1);
    // Both sides have to be of the same form, two arrays or two single ports; a mix is refused.
    if (isAPortsArray(left)) {
        if (!isAPortsArray(right))
            return false;
    } else if (!isASinglePort(left) || !isASinglePort(right)) {
        return false;
    }
    bool okLeft = true, okRight = true;
    StringList names = convertVariableToWiresTcl(api, left, okLeft);
    StringList cellNames = convertVariableToWiresTcl(api, right, okRight);
    // The names are paired by position, so the counts have to agree. This also keeps `cellName`
    // from running past the end of its list in the loop.
    if (!okLeft || !okRight || names.size() != cellNames.size())
        return false;
    auto cellName = cellNames.begin();
    for (const String& name : names) {
        CellPort* pin = new CellPort();
        pin->name = strCopy(name.c_str());
        pin->cellName = strCopy(cellName->c_str());
        ++cellName;
        // For a bit name such as "a[3]" the bus name becomes "a" and the brackets "[" and "]". The
        // bus name is what lets ZkPinInfo entries that name a whole bus find a pin.
        const char* open = name.contains(String("[")) ? "[" : name.contains(String("<")) ? "<" : nullptr;
        if (open) {
            const char* close = open[0] == '[' ? "]" : ">";
            StringList pieces = name.split(StringList{String(open), String(close)});
            pin->isBusBit = 1;
            pin->brackets[0] = open[0];
            pin->brackets[1] = close[0];
            if (!pieces.empty())
                pin->busName = strCopy(pieces.front().c_str());
        }
        // New pins go to the end in the order of the names; add_lib_item relies on this to find
        // the first pin of an item.
        io_list_move_back(pins, pin);
    }
    return true;
}

// The text before the last ":" of an array entry (a ":" in the first
// position does not count) and the text after it; false without one.
bool splitEntry(const String& entry, String& pins, String& rest)
{
    // The last colon is taken because ranges contain colons too: "a[3:0]:I" gives "a[3:0]" and
    // "I".
    int colon = strLastIndexOf(entry.c_str(), ":", 0);
    if (colon <= 0)
        return false;
    pins = entry.sub(0, static_cast<std::size_t>(colon));
    rest = entry.sub(static_cast<std::size_t>(colon) + 1);
    return true;
}

// Calls `visit(name, text)` for every one-bit name of every entry
// "<pins>:<text>" of the Tcl list.
template <typename Visit>
void forEachEntryName(QuildaApi* api, Tcl_Interp* tcl, const char* list, Visit visit)
{
    // A list that is not well formed has size 0, so nothing is visited and no error is raised.
    TclItems entries(tcl, list);
    for (int i = 0; i < entries.size(); ++i) {
        String expression, text;
        if (!splitEntry(String(entries[i]), expression, text))
            continue;
        // An expression that cannot be expanded gives an empty list, so its entry is passed over
        // and the following ones are still read.
        for (const String& name : convertVariableToWiresTcl(api, expression))
            visit(name, text);
    }
}

const char* globalArray(Tcl_Interp* interp, const char* array, const String& key)
{
    // Reads the global variable whatever procedure is running. The text belongs to Tcl and is
    // valid only until the variable changes. Null stands for no interpreter as well as for no such
    // element.
    return interp ? Tcl_GetVar2(interp, array, key.c_str(), TCL_GLOBAL_ONLY) : nullptr;
}

void copyTo(clist_io* list, const CellPort* pin)
{
    // From here on the element's own lists count: the later steps for roles and pad pins look pins
    // up in element.inputs and element.outputs, not in `pins`. The callers therefore set the
    // direction before this call.
    io_list_push_back(list, pin);
}

// Direction of the template pin entry whose cell pin is `cellName`; 0 when none.
int templatePinDirection(const TemplateData& t, const char* cellName)
{
    // The guard is needed because the name is compared as a C string below. The first entry with
    // that cell pin decides, even if its direction is 0.
    if (!cellName)
        return 0;
    for (const TemplateData::PinData& p : t.pins) {
        if (p.cellName == cellName)
            return p.direction;
    }
    return 0;
}

bool portMatchesEntries(const CellPort* port, const TemplateData& t)
{
    for (const TemplateData::PinData& p : t.pins) {
        // Either name is enough, and a null name of the port is left out of the comparison.
        if ((port->cellName && p.cellName == port->cellName) || (port->name && p.name == port->name))
            return true;
    }
    return false;
}

// An empty port list matches any template, since there is no port to fail the test.
bool allPortsMatch(const clist_io* ports, const TemplateData& t)
{
    for (const CellPort* p = ports->head; p; p = p->next) {
        if (!portMatchesEntries(p, t))
            return false;
    }
    return true;
}

// Roles of a zkm_setPinRole entry copied onto the element's pins with the
// same name, else the same cell pin.
void applyRoleEntry(const clist_io* entryPins, clist_io* elementPins)
{
    for (const CellPort* e = entryPins->head; e; e = e->next) {
        // The name in the entry may be a pin name or a cell pin name; the pin name is tried first.
        // Entry pins that the element does not have are ignored.
        CellPort* pin = io_list_get_by_name(elementPins, e->name);
        if (!pin)
            pin = io_list_get_by_cellName(elementPins, e->name);
        if (pin)
            pin->role = e->role;
    }
}

bool debug()
{
    return debugMode();
}

bool warn()
{
    return !warningsHidden();
}

} // namespace

// Reads the type, the cell, the pins and the flags from argv[1] to argv[4], so the caller has to
// supply at least those; functions are optional. The order of the steps matters: each source of
// directions fills in what the earlier ones left open, roles need the sorted pin lists, and
// register use is derived from the final roles.
int QuildaApi::add_lib_item(Tcl_Interp* tcl, int argc, const char* const* argv)
{
    if (debug())
        report("Adding Tcl library item...\n");
    CellInstance element;
    element.libItem = 1;
    element.type = argv[1];
    element.cell = argv[2];
    // These are references into `element`, not copies, so they follow any later change of its type
    // or cell.
    const String& type = element.type;
    const String& cell = element.cell;
    ScopedPortList pins;

    // A cell that stands in several lists gets the first kind in this order: IO, then LE, then
    // MACRO.
    if (listHas(ioCells, cell))
        element.kind = CellInstance::IO;
    else if (listHas(leCells, cell))
        element.kind = CellInstance::LE;
    else if (listHas(macroCells, cell) || listHas(controlCells, cell))
        element.kind = CellInstance::MACRO;

    if (element.kind == CellInstance::IO) {
        TemplateData io = getTemplateByLibCell(TemplateData::IO, type);
        // A template of type 0 means that none was found. One without a direction is no help
        // either, so the templates bound to ports are tried next.
        if (io.type == 0 || io.direction == 0)
            io = getTemplateByLibCell(TemplateData::BOUND_IO, type);
        if (io.type != 0 && io.direction != 0) {
            element.direction = static_cast<unsigned>(io.direction) & 0xF;
            // A template without a role gives role 1.
            element.role = static_cast<unsigned>(io.role ? io.role : 1) & 0xF;
        }
    }

    if (debug())
        report("Item:\n\ttype: %s;\n", type.c_str());
    {
        TclItems items(tcl, argv[3]);
        for (int i = 0; i < items.size(); ++i) {
            String item(items[i]);
            // The tail before reading marks where the new pins begin: the first one is the pin
            // after it, or the head if the list was empty.
            CellPort* before = pins.list->tail;
            if (!readPinItem(this, item, pins.list))
                fatalError(this, formatText("Error: Library reading: Element '%s': Incorrect format of port declaration.\n"
                                            "String: %s\n",
                                            type.c_str(), item.c_str()));
            CellPort* first = before ? before->next : pins.list->head;
            if (debug() && first && !isAPortsArray(item.sub(0, item.find('='))))
                report("\tio: %s : %s;\n", first->name, first->cellName);
        }
    }
    element.width = 0;

    // Pin directions from ZkPinInfo(<cell>).
    if (const char* pinInfo = globalArray(tcl, "ZkPinInfo", cell)) {
        forEachEntryName(this, tcl, pinInfo, [&](const String& name, const String& letter) {
            CellPort* pin = io_list_get_by_name(pins.list, name.c_str());
            // A name that is no pin of its own may be the name of a bus, which readPinItem stored
            // with each bus bit.
            if (!pin)
                pin = io_list_get_by_busName(pins.list, name.c_str());
            if (!pin)
                return;
            // A starting role only: the role steps further down can replace it, and a pin found in
            // ZkPortInfo gets pinKind 2 instead of 1.
            pin->role = CellPort::DATA;
            pin->pinKind = 1;
            if (letter == "I") {
                pin->direction = CellPort::INPUT;
                copyTo(element.inputs, pin);
            } else if (letter == "O") {
                pin->direction = CellPort::OUTPUT;
                copyTo(element.outputs, pin);
            } else if (letter == "B") {
                pin->direction = CellPort::INOUT;
                // Pins of both directions are kept among the inputs, which is why the pad search
                // below tests for INOUT there.
                copyTo(element.inputs, pin);
            }
            // Reached with direction 0 when the letter is none of I, O and B. The pin is then in
            // neither list, and the template step below gets a chance to place it.
            if (pin->direction == 0 && warn())
                report("Warning: Library reading: Element '%s': There is no pin '%s' in ZkPinInfo list.\n",
                       type.c_str(), pin->name);
        });
    } else if (warn()) {
        report("Warning: Library reading: Element '%s': ZkPinInfo for '%s' cell not found.\n", type.c_str(),
               cell.c_str());
    }

    // Pins still without direction: the directions of the templates.
    for (CellPort* pin = pins.list->head; pin; pin = pin->next) {
        // Pins placed by ZkPinInfo are left alone, so its directions win over those of the
        // templates.
        if (pin->direction != 0)
            continue;
        int direction = 0;
        if (listHas(leCells, cell)) {
            // Logic cells are covered by two templates; the DFF one is asked only when the LUT one
            // gives no direction.
            direction = templatePinDirection(lutTemplate, pin->cellName);
            if (!direction)
                direction = templatePinDirection(dffTemplate, pin->cellName);
        } else if (listHas(ioCells, cell)) {
            direction = templatePinDirection(getTemplateByLibCellOrCell(TemplateData::IO, type), pin->cellName);
        } else if (listHas(controlCells, cell)) {
            direction = templatePinDirection(getTemplateByLibCellOrCell(TemplateData::IO_CONTROL_TEMPLATE, type),
                                             pin->cellName);
        }
        if (direction) {
            pin->direction = static_cast<unsigned>(direction) & 0x7;
            // The same split as for ZkPinInfo: OUTPUT goes to the outputs, and every other
            // direction, INOUT included, to the inputs.
            copyTo(direction == CellPort::OUTPUT ? element.outputs : element.inputs, pin);
        }
    }

    // The pad pins of ZkPortInfo(<cell>) give the element its direction.
    if (const char* portInfo = globalArray(tcl, "ZkPortInfo", cell)) {
        // The names are cell pin names here, and the text after the colon is not used. This runs
        // before the remaining pins become inputs, so a pin that has only that default direction
        // cannot decide the direction of the element.
        forEachEntryName(this, tcl, portInfo, [&](const String& name, const String&) {
            if (CellPort* in = io_list_get_by_cellName(element.inputs, name.c_str())) {
                // A direction taken from an IO template stays, and otherwise the first pad pin
                // that is found decides. An INOUT pin makes the whole element INOUT.
                if (element.direction == 0)
                    element.direction = in->direction == CellPort::INOUT ? CellPort::INOUT : CellPort::INPUT;
                in->pinKind = 2;
            } else if (CellPort* out = io_list_get_by_cellName(element.outputs, name.c_str())) {
                if (element.direction == 0)
                    element.direction = CellPort::OUTPUT;
                out->pinKind = 2;
            }
        });
    }

    // Every other pin is an input.
    for (CellPort* pin = pins.list->head; pin; pin = pin->next) {
        // The name checks keep a pin from being listed a second time when one of that name is
        // already in either list.
        if (pin->direction == 0 && !io_list_get_by_name(element.inputs, pin->name) &&
            !io_list_get_by_name(element.outputs, pin->name)) {
            pin->direction = CellPort::INPUT;
            copyTo(element.inputs, pin);
        }
    }

    // Pin roles from the templates, then from zkm_setPinRole.
    if (listHas(leCells, cell)) {
        // Needs the complete input and output lists, so it comes after all the direction steps.
        // The roles from zkm_setPinRole are applied later and therefore win.
        lutTemplate.setPinRoles(element);
        dffTemplate.setPinRoles(element);
    } else if (listHas(ioCells, cell)) {
        getTemplateByLibCellOrCell(TemplateData::IO, type).setPinRoles(element);
    } else if (listHas(controlCells, cell)) {
        getTemplateByLibCellOrCell(TemplateData::IO_CONTROL_TEMPLATE, type).setPinRoles(element);
    }
    // An entry for the cell goes before one for the type. The empty cell is not looked up, because
    // entries made with --libcell have no cell either and could match it.
    CellInstance* roles = cell.empty() ? nullptr : pinRoles.getByCell(cell);
    if (!roles)
        roles = pinRoles.getByType(type);
    if (roles) {
        applyRoleEntry(roles->inputs, element.inputs);
        applyRoleEntry(roles->outputs, element.outputs);
    }

    // Macro and control cells: the direction of their IO control template.
    if (element.kind == CellInstance::MACRO) {
        // The template of this library cell is preferred. Only if it gives no direction are the
        // templates compared by cell and ports.
        TemplateData control = getTemplateByLibCell(TemplateData::IO_CONTROL_TEMPLATE, type);
        if (control.direction != 0) {
            element.direction = static_cast<unsigned>(control.direction) & 0xF;
        } else {
            for (const TemplateData& t : ioControlTemplates) {
                // Every port of the element has to occur in the template, but the template may
                // have more. The loop does not stop at a match, so the last fitting template
                // decides.
                if (t.cell == cell && allPortsMatch(element.inputs, t) && allPortsMatch(element.outputs, t))
                    element.direction = static_cast<unsigned>(t.direction) & 0xF;
            }
        }
    }

    for (const CellPort* in = element.inputs->head; in; in = in->next) {
        // Only inputs are examined, and only after all the role steps: a SET, RESET or CLOCK pin
        // is what marks the element as using a register.
        if (in->role == CellPort::SET || in->role == CellPort::RESET || in->role == CellPort::CLOCK)
            element.usesReg = 1;
    }

    // Flags; those named by the table-flag template are truth-table bits.
    {
        TclItems items(tcl, argv[4]);
        if (debug())
            report("Parsing flags...\n");
        // The part before "#" is the prefix that marks a table flag. With a template "bits<#>" it
        // is "bits<".
        StringList templatePieces = tableFlagTemplate.split(String("#"));
        if (templatePieces.empty())
            fatalError(this, "Error: Flag template not setted or incorrect.\n");
        const String prefix = templatePieces.front();
        for (int i = 0; i < items.size(); ++i) {
            String item(items[i]);
            std::size_t eq = item.find('=');
            // An item without "=" gets an empty value, which parseTclConfigFlags treats as a
            // format error that ends the process.
            String name = eq == String::npos ? item : item.sub(0, eq);
            String value = eq == String::npos ? String() : item.sub(eq + 1);
            value.removeAll(String("_"));
            StringList set = parseTclConfigFlags(element, name, value);
            if (debug()) {
                for (const String& flag : set)
                    report("\tflag: %s : %u;\n", flag.c_str(), element.flags.getByName(flag)->value ? 1u : 0u);
            }
            // Looks at the last flag after each item and adds one to the width when that is a true
            // "data3". The width is kept in three bits, so 7 plus one wraps to 0.
            if (!element.flags.empty() && element.flags.back().name == "data3" && element.flags.back().value)
                element.width = (element.width + 1) & 7;
            for (const String& flag : set) {
                // The prefix is searched for anywhere in the flag name, not just at its start.
                std::size_t at = flag.find(prefix);
                if (at == String::npos)
                    continue;
                // The remainder keeps the shift count below 64.
                const unsigned inputs = maxLutInputs % 64;
                // The table is made at the first table flag, with 2^inputs zeros: 4 inputs give
                // 16. Above maxTableInputs it stays empty, so the range check below refuses any
                // index.
                if (element.table.empty() && inputs <= maxTableInputs)
                    element.table = String(std::string(std::size_t(1) << inputs, '0'));
                // The number is read right after the prefix and ends at the first non-digit:
                // "bits<12>" with prefix "bits<" gives 12.
                long long index = std::strtoll(flag.c_str() + at + prefix.size(), nullptr, 10);
                if (index < 0 || index >= static_cast<long long>(element.table.size()))
                    fatalError(this, formatText("Error: Library reading: Element '%s': Flag '%s' is outside the truth "
                                                "table of %u inputs.\n",
                                                type.c_str(), flag.c_str(), inputs));
                element.table.edit()[static_cast<std::size_t>(index)] = element.flags.getByName(flag)->value ? '1' : '0';
                element.usesLut = 1;
            }
        }
    }
    // Done after all the items, so that each table bit has a flag, including those the library did
    // not mention, which become false.
    if (element.usesLut) {
        for (std::size_t i = 0; i < element.table.size(); ++i)
            element.flags.setValueOrCreate(getTableFlag(tableFlagTemplate, static_cast<int>(i)),
                                           element.table[i] == '1');
    }
    if (debug())
        report("Parsing flags is successful.\nParsing functions...\n");

    if (argc == 6) {
        TclItems items(tcl, argv[5]);
        // Static, so the expression is compiled once and not for each library cell.
        static const std::regex separator("[\"=]", std::regex::ECMAScript);
        for (int i = 0; i < items.size();) {
            // A function is the word "+f" followed by its definition, and the pair is skipped
            // together. Any other word is passed over alone, as is a "+f" at the very end.
            if (std::strcmp(items[i], "+f") == 0 && i + 1 < items.size()) {
                StringList pieces = String(items[i + 1]).split(separator);
                if (!pieces.empty()) {
                    // The first piece is the output and the last the expression; a definition that
                    // does not split gives the same text for both.
                    String output = pieces.front();
                    String expression = pieces.back();
                    output.simplify();
                    expression.simplify();
                    element.functions.push_back({output, expression});
                    if (debug())
                        report("\tf = %s;\n", expression.c_str());
                }
                i += 2;
            } else {
                i += 1;
            }
        }
        // A cell with no inputs and a single constant function is a source of ground or supply.
        // This overrides a role taken from an IO template.
        if (element.functions.size() == 1 && element.inputs->count == 0) {
            const String& expression = element.functions.front().second;
            if (expression == "0")
                element.role = CellPort::GROUND;
            else if (expression == "1")
                element.role = CellPort::SUPPLY;
        }
    }
    if (debug())
        report("Parsing functions is successful.\n");
    // Stored only when complete. IP blocks copy their parts from this list, so a cell has to be
    // read before the IP that uses it.
    libraryCells.push_back(element);
    return 0;
}

// Reads the type, the pins, the instances and the extra items from argv[1] to argv[4]. The IP pins
// get no direction of their own: each takes it from the instance pin on the same net, so the
// instances have to be read before the pins are checked.
int QuildaApi::add_ip_item(Tcl_Interp* tcl, int, const char* const* argv)
{
    if (debug())
        report("Adding Tcl IP library item...\n");
    CellInstance ip;
    ip.libItem = 1;
    ip.type = argv[1];
    ip.kind = CellInstance::IP;
    const String& type = ip.type;
    ScopedPortList pins;
    if (debug())
        report("Item:\n\ttype: %s;\n", type.c_str());
    {
        TclItems items(tcl, argv[2]);
        for (int i = 0; i < items.size(); ++i) {
            String item(items[i]);
            if (!readPinItem(this, item, pins.list))
                fatalError(this, formatText("Error: Library reading: Incorrect format of port declaration.\nLE: %s\nString: %s\n",
                                            type.c_str(), item.c_str()));
            if (debug() && pins.list->tail && !isAPortsArray(item.sub(0, item.find('='))))
                report("\tio: %s : %s;\n", pins.list->tail->name, pins.list->tail->cellName);
        }
    }
    ip.width = 0;

    {
        TclItems items(tcl, argv[3]);
        if (debug())
            report("Parsing elements...\n");
        // Goes word by word to the next "zk_inst", which is followed by instance name, element
        // type and pin map. The bound guarantees the name and the type; the map may be absent.
        for (int i = 0; i + 2 < items.size(); ++i) {
            if (std::strcmp(items[i], "zk_inst") != 0)
                continue;
            const String instance(items[i + 1]);
            const String elementType(items[i + 2]);
            const String pinMap(i + 3 < items.size() ? items[i + 3] : "");
            CellInstance* libraryElement = libraryCells.getByType(elementType);
            if (!libraryElement)
                fatalError(this, formatText("Error: Library reading: IP '%s': Can't find '%s' element.\n", type.c_str(),
                                            elementType.c_str()));
            // The instance name and the nets are set on this copy, as the same library element can
            // serve several instances.
            CellInstance copy(*libraryElement);
            copy.name = instance;
            StringList pieces = pinMap.split(StringList{String("="), String(" "), String(","), String("\t"),
                                                        String("\n"), String("\r")});
            // The pieces are pairs of pin and net: "A=n1,B=n2" connects A to n1 and B to n2. With
            // no pieces or an odd number the instance is added without connections.
            if (!pieces.empty() && pieces.size() % 2 == 0) {
                for (auto it = pieces.begin(); it != pieces.end(); ++it) {
                    const String& pinName = *it;
                    // Steps to the second piece of the pair; the even count guarantees that it
                    // exists.
                    const String& net = *++it;
                    CellPort* pin = io_list_get_by_name(copy.inputs, pinName.c_str());
                    if (!pin)
                        pin = io_list_get_by_name(copy.outputs, pinName.c_str());
                    if (!pin)
                        fatalError(this, formatText("Error: Library reading: IP '%s': Can't find port '%s' of '%s' instance.\n",
                                                    type.c_str(), pinName.c_str(), instance.c_str()));
                    setPortWire(pin, net);
                    // An IP pin is tied to the inside by its cell pin name, which has to equal the
                    // net. A net that matches no IP pin is internal to the block.
                    CellPort* ipPin = io_list_get_by_cellName(pins.list, net.c_str());
                    // Only the first connection counts: once the IP pin is in one of the lists,
                    // further instance pins on that net do not change its direction or role.
                    if (ipPin && !io_list_get_by_name(ip.inputs, ipPin->name) &&
                        !io_list_get_by_name(ip.outputs, ipPin->name)) {
                        ipPin->direction = pin->direction;
                        ipPin->role = pin->role;
                        ipPin->pinKind = 2;
                        // As in add_lib_item, an INOUT pin goes to the inputs.
                        copyTo(pin->direction == CellPort::OUTPUT ? ip.outputs : ip.inputs, ipPin);
                    }
                }
            }
            ip.subInstances.push_back(copy);
            if (debug())
                report("Element %s %s added\n", elementType.c_str(), instance.c_str());
        }
    }

    for (const CellPort* pin = pins.list->head; pin; pin = pin->next) {
        // A pin in neither list was met by no instance pin, so there was nothing to take a
        // direction from.
        if (!io_list_get_by_name(ip.inputs, pin->name) && !io_list_get_by_name(ip.outputs, pin->name))
            fatalError(this, formatText("Error: Library reading: IP '%s': Can't resolve '%s' port direction.\n",
                                        type.c_str(), pin->name ? pin->name : ""));
    }

    {
        TclItems items(tcl, argv[4]);
        // The extra items are stored as a flat list in groups of four; a count that is not a
        // multiple of four leaves the list empty.
        if (items.size() > 0 && items.size() % 4 == 0) {
            for (int i = 0; i < items.size(); ++i)
                ip.ipItems.push_back(String(items[i]));
        }
    }
    libraryCells.push_back(ip);
    return 0;
}
