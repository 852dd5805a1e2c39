// Instances of library cells and black boxes, and the connection lines of
// the synthesizer's cells.
#include <cstring>
#include <vector>

#include "parser.h"
#include "text/QuildaReport.h"
#include "portExpression.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/tableFlags.h"
#include "netlist/wire.h"

namespace {

using Tokens = std::vector<String>;
using Wires = std::vector<String>;

// Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return, so this accepts
// two more characters than a test for blank, tab and line ends.
bool isSpacer(char c)
{
    return (c >= 9 && c <= 13) || c == ' ';
}

// Returns text.size() when only blanks remain, so callers compare the result with the size before
// they index with it.
std::size_t skipWhite(const String& text, std::size_t i)
{
    while (i < text.size() && isSpacer(text[i]))
        ++i;
    return i;
}

// The wires to ports of `list` that have none yet, in list order; false when
// the ports run out first.
bool fillFreePorts(QuildaApi* api, clist_io* list, const Wires& wires)
{
    std::size_t next = 0;
    // Ports that already have a wire are passed over, so a later call goes on where an earlier one
    // stopped. With I0 wired and I1, I2 free, the wires a, b go to I1 and I2 and the result is
    // true; a third wire makes it false after the first two were connected.
    for (CellPort* p = list->head; p && next < wires.size(); p = p->next) {
        if (p->wireName)
            continue;
        setPortWire(api->texts, p, wires[next++]);
    }
    return next == wires.size();
}

// A pin found by name or as the first bit of a bus of that name.
struct PinLookup
{
    // Null means that no pin matched. With `bus` set, this is the first bit and users walk on
    // through `next`.
    CellPort* port = nullptr;
    bool bus = false;
};

// Inputs are searched before outputs, and within a list an exact port name wins over a bus name.
PinLookup findPin(CellInstance& element, const String& pin)
{
    for (clist_io* list : {element.inputs, element.outputs}) {
        if (CellPort* p = io_list_get_by_name(list, pin.c_str()))
            return {p, false};
        if (CellPort* p = io_list_get_by_busName(list, pin.c_str()))
            return {p, true};
    }
    return {};
}

// The counter in the api object goes up after each name, so successive calls give different wires:
// from a count of 3, UNCONNECTED_3 and then UNCONNECTED_4.
void generateWire(QuildaApi* api, CellPort* port)
{
    setPortWire(api->texts, port, formatText("%s_%u", "UNCONNECTED", api->unconnectedCount));
    ++api->unconnectedCount;
}

// The port joins the element's input list, and the returned pointer lets the caller wire it there.
// With a bus name it is marked as a bit of that bus, which the walks that compare busName rely on.
CellPort* appendInput(CellInstance& element, const String& name, const char* busName)
{
    CellPort* port = new CellPort();
    port->name = strCopy(name.c_str());
    port->direction = CellPort::INPUT;
    if (busName) {
        port->isBusBit = 1;
        port->busName = strCopy(busName);
    }
    io_list_move_back(element.inputs, port);
    return port;
}

[[noreturn]] void parsingVariable(QuildaApi* api, const String& line)
{
    fatalError(api, formatText("Error: Parsing variable: '%s'\n", line.c_str()));
}

[[noreturn]] void cannotFindPin(QuildaApi* api, const String& pin, const CellInstance& element)
{
    fatalError(api, formatText("Error: cannot find pin '%s' in unit '%s'\n", pin.c_str(), element.name.c_str()));
}

// The pin's wires by its first letter (a synthesizer cell built from a
// template with roles); false when no port takes them.
bool connectByLetter(QuildaApi* api, CellInstance& element, char letter, const Wires& wires, const String& line)
{
    // These pins take free ports in list order, so the order of the connection lines decides which
    // port each one gets. More wires than free ports ends in an error.
    if (letter == 'A' || letter == 'Y') {
        if (!fillFreePorts(api, letter == 'A' ? element.inputs : element.outputs, wires))
            parsingVariable(api, line);
        return true;
    }
    // The other letters pick a port by role: C and E both ask for the clock input, while D and Q
    // ask for the data role on opposite sides of the cell. Null remains for any other letter or a
    // role the cell lacks.
    CellPort* port = nullptr;
    switch (letter) {
    case 'C':
    case 'E':
        port = io_list_get_by_role(element.inputs, CellPort::CLOCK);
        break;
    case 'D':
        port = io_list_get_by_role(element.inputs, CellPort::DATA);
        break;
    case 'Q':
        port = io_list_get_by_role(element.outputs, CellPort::DATA);
        break;
    case 'R':
        port = io_list_get_by_role(element.inputs, CellPort::RESET);
        break;
    case 'S':
        port = io_list_get_by_role(element.inputs, CellPort::SET);
        break;
    default:
        break;
    }
    if (!port)
        return false;
    // Only the first wire is used. An expression without wires still counts as handled and leaves
    // the port as it was.
    if (!wires.empty())
        setPortWire(api->texts, port, wires.front());
    return true;
}

// Connects a pin found by name (first wire) or as a bus (its bits in turn).
void connectFound(QuildaApi* api, const PinLookup& found, const String& pin, const Wires& wires)
{
    if (!found.bus) {
        if (!wires.empty())
            setPortWire(api->texts, found.port, wires.front());
        return;
    }
    // The walk relies on the bits of a bus lying next to one another in the list: it ends at the
    // first port of another bus, at the end of the list or when the wires run out. Two wires for a
    // four bit bus set its first two bits and leave the others alone.
    auto wire = wires.begin();
    for (CellPort* p = found.port; p && wire != wires.end() && strEqualToString(p->busName, pin.c_str(), 1);
         p = p->next)
        setPortWire(api->texts, p, *wire++);
}

// Must run after the pins are wired, because several of its choices depend on a pin being tied to
// GND.
void adjustForNb(QuildaApi* api, CellInstance& element)
{
    for (CellPort* p = element.inputs->head; p;) {
        // The successor is read first because the "s" branch below may erase the current port.
        CellPort* next = p->next;
        const bool isD = strEqualToString(p->name, "d", 1);
        if (isD)
            p->role = CellPort::DATA;
        if (p->role == CellPort::CLOCK)
            element.usesReg = 1;
        // A reset input brings the LUT into use through cell pin A. Of the eight table flags only
        // the one with index 4 becomes true, and they are written only when a flag template is
        // set.
        if (p->role == CellPort::RESET) {
            p->setText(&CellPort::cellName, "A");
            element.usesLut = 1;
            element.flags.setValueOrCreate(String("c_GR"), true);
            if (!api->tableFlagTemplate.empty()) {
                for (int i = 0; i < 8; ++i)
                    element.flags.setValueOrCreate(getTableFlag(api->tableFlagTemplate, i), i == 4);
            }
        }
        if (isD && strEqualToString(p->wireName, "GND", 1)) {
            element.flags.setValueOrCreate(String("c_IN"), true);
            element.flags.setValueOrCreate(String("c_F"), true);
        }
        // An "s" input tied to GND leaves the list, unlike a "d" tied to GND, which stays and is
        // expressed by flags. This has to remain the last use of `p` in the round.
        if (strEqualToString(p->name, "s", 1) && strEqualToString(p->wireName, "GND", 1)) {
            io_list_erase(element.inputs, p);
            element.flags.setValueOrCreate(String("c_LS"), false);
        }
        p = next;
    }
}

} // namespace

// Works only on an IO element whose direction is still unset and that has no register, LUT,
// library item or mark. The wires must be connected first, since the direction follows from which
// of them is a module port.
void setIoDirection(QuildaApi* api, CellInstance& element)
{
    if (element.kind != CellInstance::IO || element.direction || element.usesReg || element.usesLut ||
        element.libItem || element.marked)
        return;
    const CellPort* in = element.inputs->head;
    const CellPort* out = element.outputs->head;
    // The input side is tried first, so an element with module ports on both sides becomes an
    // input. When neither side matches, the direction stays unset.
    if (in && in->wireName && api->findModulePort(in->wireName))
        element.direction = CellPort::INPUT;
    else if (out && out->wireName && api->findModulePort(out->wireName))
        element.direction = CellPort::OUTPUT;
}

namespace {

// Index of the ")" token matching the "(" token at `open`; npos when none.
std::size_t closingToken(const Tokens& tokens, std::size_t open)
{
    // For the tokens ( a ( b ) ) with `open` at 0, the depth goes 1, 2, 1, 0 and the result is
    // index 5.
    int depth = 0;
    for (std::size_t i = open; i < tokens.size(); ++i) {
        if (tokens[i] == "(")
            ++depth;
        else if (tokens[i] == ")" && --depth == 0)
            return i;
    }
    return String::npos;
}

// The wires of the expression tokens between `from` and `to` (excluded).
Wires expressionWires(QuildaApi* api, const Tokens& tokens, std::size_t from, std::size_t to)
{
    Wires wires;
    // Braces, commas and parentheses only group, so skipping them flattens a concatenation while
    // the wires keep their written order: { a , b[1] } gives a, b[1] when a is a single wire.
    for (std::size_t k = from; k < to; ++k) {
        const String& t = tokens[k];
        if (t == "{" || t == "}" || t == "," || t == "(" || t == ")")
            continue;
        appendVariableWires(api, t, 0, 0, wires);
    }
    return wires;
}

// Parameter block "#( .P(value), ... )": the pairs, and the block removed
// from the statement.
VariableList<String> takeParameters(QuildaApi* api, String& statement)
{
    VariableList<String> parameters;
    const std::size_t open = openingParenthesis(statement);
    if (open == String::npos)
        return parameters;
    std::size_t hash = open;
    // Blanks may stand between "#" and "(", so `hash` moves back over them to just after the last
    // other character.
    while (hash > 0 && (statement[hash - 1] == ' ' || statement[hash - 1] == '\t' || statement[hash - 1] == '\n' ||
                        statement[hash - 1] == '\r'))
        --hash;
    // Without a "#" the parenthesis opens the port list, and the statement is left unchanged.
    if (hash == 0 || statement[hash - 1] != '#')
        return parameters;
    --hash;
    // A "#" that ends an escaped name ("\\u# (") belongs to the name.
    std::size_t word = hash;
    while (word > 0 && !String::charIsSpacer(statement[word - 1]))
        --word;
    if (statement[word] == '\\')
        return parameters;
    const std::size_t close = matchingParenthesis(statement, open);
    if (close == String::npos)
        syntaxError(api, statement);
    // ".NAME(value)" pairs; the value is kept as written (signs, reals,
    // strings, literals of any width).
    const String block = statement.sub(open + 1, close - open - 1);
    // Each round reads one pair. For ".W(8), .M( fast )" the first gives W with 8 and the second M
    // with "fast", the blanks around the value being trimmed.
    for (std::size_t dot = findOutsideEscapes(block, "."); dot != String::npos;) {
        std::size_t at = dot + 1;
        while (at < block.size() && (String::charIsWord(block[at]) || block[at] == '$'))
            ++at;
        const String name = block.sub(dot + 1, at - dot - 1);
        at = skipWhite(block, at);
        // The match is sought from the value's own parenthesis, so nested ones stay inside:
        // .P((1+2)) yields "(1+2)".
        const std::size_t end = at < block.size() && block[at] == '(' ? matchingParenthesis(block, at) : String::npos;
        if (name.empty() || end == String::npos)
            syntaxError(api, statement);
        std::size_t first = skipWhite(block, at + 1);
        std::size_t last = end;
        while (last > first && String::charIsSpacer(block[last - 1]))
            --last;
        parameters.add(name, block.sub(first, last - first));
        // The search resumes after the closing parenthesis, so the point in a value such as 1.5
        // does not start another pair.
        dot = findOutsideEscapes(block, ".", end + 1);
    }
    // A blank takes the place of the block so that the type and the instance name stay separate
    // words. The qualified call selects the position based replace of std::string.
    statement.std::string::replace(hash, close - hash + 1, " ");
    return parameters;
}

// One connection of a synthesizer cell, ".PIN(expression)": the pin and the
// primaries of the expression (a name with its selects, or a constant), in
// the reader's buffers: the first `count` primaries; the rest keep their
// storage for the next connection.
struct Connection
{
    String& pin;
    std::vector<String>& primaries;
    std::size_t& count;
};

// A name or constant at `i` with the selects that follow it; an escaped name
// runs to white space and keeps one blank before its selects ("\\u.r [1:0]").
bool readPrimary(const String& text, std::size_t& i, String& primary)
{
    const std::size_t start = i;
    const bool escaped = i < text.size() && text[i] == '\\';
    // A plain name stops at punctuation, while an escaped one takes everything up to white space,
    // brackets and commas included.
    while (i < text.size() && !isSpacer(text[i]) && (escaped || !std::strchr(",{}()[", text[i])))
        ++i;
    // Rejects an empty primary and a backslash with no name after it.
    if (i == start || (escaped && i == start + 1))
        return false;
    primary.assign(text, start, i - start);
    // `i` moves only past a closing bracket, so it ends right behind the primary and not behind
    // the blanks that follow. Blanks before the selects of a plain name are dropped: "c [1] [0]"
    // becomes "c[1][0]".
    for (std::size_t at = skipWhite(text, i); at < text.size() && text[at] == '['; at = skipWhite(text, i)) {
        const std::size_t close = text.find(']', at);
        if (close == String::npos)
            return false;
        if (escaped)
            primary += ' ';
        primary.append(text, at, close - at + 1);
        i = close + 1;
    }
    return true;
}

// The next primary slot of a connection.
String& nextPrimary(Connection& out)
{
    // Growing the vector may move its strings, so a returned reference holds only until the next
    // call.
    if (out.count == out.primaries.size())
        out.primaries.emplace_back();
    return out.primaries[out.count++];
}

// Accepts exactly one connection. ".A({b, c [1]})" gives pin A and the primaries b and c[1], with
// a count of 2.
bool readConnection(const String& text, Connection& out)
{
    out.count = 0;
    std::size_t i = skipWhite(text, 0);
    if (i >= text.size() || text[i] != '.')
        return false;
    ++i;
    const std::size_t pinStart = i;
    // A backslash is accepted only as the first character of the pin; the rest of an escaped pin
    // is then read up to white space.
    while (i < text.size() && (text[i] == '\\' ? i == pinStart : String::charIsWord(text[i]) || text[i] == '$'))
        ++i;
    if (i < text.size() && text[pinStart] == '\\') {
        while (i < text.size() && !isSpacer(text[i]))
            ++i;
    }
    out.pin.assign(text, pinStart, i - pinStart);
    // The pin is looked up without its backslash.
    if (!out.pin.empty() && out.pin[0] == '\\')
        out.pin.erase(0, 1);
    i = skipWhite(text, i);
    if (out.pin.empty() || i >= text.size() || text[i] != '(')
        return false;
    i = skipWhite(text, i + 1);
    if (i < text.size() && text[i] == '{') {
        // Each round starts behind the opening brace or a comma. Empty and nested braces fail,
        // because readPrimary finds no name there.
        for (i = skipWhite(text, i + 1);; i = skipWhite(text, i + 1)) {
            if (!readPrimary(text, i, nextPrimary(out)))
                return false;
            i = skipWhite(text, i);
            if (i < text.size() && text[i] == '}')
                break;
            if (i >= text.size() || text[i] != ',')
                return false;
        }
        i = skipWhite(text, i + 1);
    } else if (i < text.size() && text[i] != ')') {
        if (!readPrimary(text, i, nextPrimary(out)))
            return false;
        i = skipWhite(text, i);
    }
    if (i >= text.size() || text[i] != ')')
        return false;
    // Only blanks may follow the closing parenthesis, so a trailing comma makes the line invalid.
    return skipWhite(text, i + 1) == text.size();
}

} // namespace

void importElementPortsFromString(QuildaApi* api, const String& line, CellInstance& element)
{
    // These buffers are shared by successive calls, which is why the count is reset and the wires
    // are cleared before use.
    ReaderBuffers& buffers = readerState(api).buffers;
    Connection connection{buffers.pin, buffers.primaries, buffers.primaryCount};
    Wires& wires = buffers.wires;
    if (!readConnection(line, connection))
        syntaxError(api, line);
    // An empty "()" passes readConnection with a count of 0 and is refused here.
    if (connection.count == 0)
        fatalError(api, formatText("Error: Parsing failed: incorrect node count for unit '%s'.\n", element.name.c_str()));
    const String& pin = connection.pin;
    const char letter = pin.empty() ? '\0' : pin[0];
    wires.clear();
    for (std::size_t k = 0; k < connection.count; ++k)
        appendVariableWires(api, connection.primaries[k], 0, 0, wires);
    // A real pin or bus name takes precedence; the first letter matters only when the name is
    // unknown.
    const PinLookup found = findPin(element, pin);
    if (found.port) {
        connectFound(api, found, pin, wires);
        return;
    }
    // A library element has its pins from the library, so an unknown one is an error and is not
    // matched by letter.
    if (element.libItem && element.kind != CellInstance::BLACK_BOX)
        cannotFindPin(api, pin, element);
    // connectByLetter runs first and does the wiring when it can. Only after it returns false, in
    // black box mode, is the pin added as an input with the first wire.
    if (!connectByLetter(api, element, letter, wires, line) && api->blackBoxMode) {
        CellPort* port = appendInput(element, pin, nullptr);
        if (!wires.empty())
            setPortWire(api->texts, port, wires.front());
    }
}

void assignWiresToPins_ForLibunit(QuildaApi* api, const StringList& list, CellInstance& element)
{
    if (!api || list.empty())
        return;
    const Tokens tokens(list.begin(), list.end());
    bool named = false;
    for (const String& t : tokens)
        named = named || t == ".";
    // At least one "." token marks the list as named connections.
    if (!named) {
        // Positional connections are not supported.
        fatalError(api, formatText("Error: Parsing | %u: Incorrect wires list for '%s' element\n", readerLine(api),
                                   element.name.c_str()));
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] != ".")
            continue;
        const String pin = i + 1 < tokens.size() ? tokens[i + 1] : String();
        PinLookup found = pin.empty() ? PinLookup() : findPin(element, pin);
        const bool blackBox = element.kind == CellInstance::BLACK_BOX;
        // An unknown pin is acceptable only for a black box, and only if it has a name.
        if (!found.port && !(blackBox && !pin.empty()))
            fatalError(api, formatText("Error: Parsing | %u: Can't find pin '%s' of '%s' element. Check the library.\n",
                                       readerLine(api), pin.c_str(), element.name.c_str()));
        const std::size_t close = i + 2 < tokens.size() && tokens[i + 2] == "(" ? closingToken(tokens, i + 2)
                                                                                : String::npos;
        if (close == String::npos)
            syntaxError(api, list.join(String(" ")));
        const Wires wires = expressionWires(api, tokens, i + 3, close);
        // Scanning goes on after the closing parenthesis, so the tokens of the expression are not
        // taken for pins.
        i = close;
        if (!found.port) {
            // A black box gets the pins its instance names, as inputs.
            if (wires.size() <= 1) {
                CellPort* port = appendInput(element, pin, nullptr);
                if (!wires.empty())
                    setPortWire(api->texts, port, wires.front());
                continue;
            }
            // The first wire gets the highest index: for pin P the wires a, b, c become P[2], P[1]
            // and P[0].
            int bit = static_cast<int>(wires.size());
            for (const String& w : wires)
                setPortWire(api->texts, appendInput(element, pin + "[" + String(--bit) + "]", pin.c_str()), w);
            continue;
        }
        if (!found.bus) {
            if (wires.size() > 1)
                fatalError(api, formatText("Error: Parsing | %u: Incorrect wires list size while parsing pin '%s' of "
                                           "'%s' element. \nPorts size: 1\nWires size: %d\n",
                                           readerLine(api), pin.c_str(), element.name.c_str(),
                                           static_cast<int>(wires.size())));
            // An empty connection such as ".Q()" still gets a generated wire.
            if (wires.empty())
                generateWire(api, found.port);
            else
                setPortWire(api->texts, found.port, wires.front());
            continue;
        }
        CellPort* p = found.port;
        if (wires.empty()) {
            for (; p && strEqualToString(p->busName, pin.c_str(), 1); p = p->next)
                generateWire(api, p);
            continue;
        }
        // Fewer wires than bits is accepted here, and more is fatal. Input bits left over get
        // generated wires in the loop at the end.
        auto wire = wires.begin();
        for (; p && wire != wires.end() && strEqualToString(p->busName, pin.c_str(), 1); p = p->next)
            setPortWire(api->texts, p, *wire++);
        if (wire != wires.end())
            fatalError(api, formatText("Error: Parsing | %u: Incorrect wires list size for element '%s'\n",
                                       readerLine(api), element.name.c_str()));
    }
    // Covers inputs that the instance did not mention or connected only in part; outputs without a
    // wire are left as they are.
    for (CellPort* p = element.inputs->head; p; p = p->next) {
        if (!p->wireName)
            generateWire(api, p);
    }
}

// The order matters: parameters are taken out, the type is resolved to an element, the pins are
// wired, and only then come the adjustments that look at wires.
CellInstance getExtLibUnit(QuildaApi* api, FILE* file, const String& line)
{
    if (line.empty())
        return CellInstance();
    api->libInstanceRead = 1;
    reportDebug("Parsing external lib unit ---> ");
    String statement = gatherStatement(api, line, file);
    // The parameter block goes first, as its parentheses would otherwise be taken for the port
    // list.
    VariableList<String> parameters = takeParameters(api, statement);

    // The text before the first parenthesis must hold both a type and an instance name.
    const StringList head = splitAtCharacters(statement, "()");
    if (!head.empty() && splitStringForVerilogVars(head.front(), 0).size() < 2)
        syntaxError(api, statement);
    const StringList words = splitAtCharacters(statement, " ();\t\n\r");
    if (words.size() < 2)
        fatalError(api, formatText("Error: Parsing | %u: Syntax error in:\n'%s'\n", readerLine(api),
                                   statement.c_str()));
    // The type loses its backslash for the lookups, while the instance name keeps its own.
    const String type = unescaped(words.front());
    const String name = *std::next(words.begin());
    if (type == api->moduleName)
        fatalError(api, formatText("Error: Parsing | %u: '%s' instantiates the module '%s' in itself.\n", readerLine(api),
                                   name.c_str(), type.c_str()));

    CellInstance element;
    // Library cells come first, then IO templates; the black box is the last resort and needs its
    // mode switched on.
    if (CellInstance* cell = api->libraryCells.getByType(type)) {
        element = *cell;
    } else if (TemplateData io = api->getTemplateByLibCell(TemplateData::IO, type); io.type != 0) {
        element = io.toInstance(&api->texts);
    } else if (!api->blackBoxMode) {
        fatalError(api, formatText("Error: Parsing | %u: element with type '%s' wasn't load from TCL library or it "
                                   "doesn't exist there!\n",
                                   readerLine(api), type.c_str()));
    } else {
        element.type = readerState(api).texts.share(type);
        element.kind = CellInstance::BLACK_BOX;
        report("Try to pass %s as blackbox...\n", name.c_str());
    }
    // Set after the assignments above, which replace the whole element, and before the wiring,
    // whose messages print the name.
    element.name = name;
    element.pins = parameters;

    statement.removeAll(String("\t"));
    const std::size_t open = openingParenthesis(statement);
    const std::size_t close = open == String::npos ? String::npos : matchingParenthesis(statement, open);
    if (open != String::npos) {
        // The tokens start at the port list, so the type and instance name are not among them.
        const StringList tokens = splitStringForElementWiresVerilog(
            close == String::npos ? statement.sub(open) : statement.sub(open, close - open + 1));
        if (!tokens.empty())
            assignWiresToPins_ForLibunit(api, tokens, element);
    }
    if (api->modeFamily == NB && element.kind != CellInstance::IP && element.kind != CellInstance::BLACK_BOX)
        adjustForNb(api, element);
    // Needs the wire names, so it has to follow the pin assignment.
    setIoDirection(api, element);
    checkLutForUnconnectedPorts(api, element);
    if (debugMode()) {
        report("[OK]\n");
        report("import [LIB]: %s %s\n", element.type.c_str(), element.name.c_str());
        element.print();
    }
    return element;
}
