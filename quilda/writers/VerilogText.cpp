/*
 * Turns netlist names, pins and function texts into Verilog text. A name is kept when it is a
 * plain identifier and escaped otherwise; for nets, splitNetName first takes off the bit indices,
 * which are put back behind the identifier. The append functions build the same texts straight
 * into a caller's string. groupPins gathers bus bits into runs and gives each pin its port
 * reference, and PinReferences builds its lookup on these groups to rewrite function texts.
 * connectionList writes connections from the groups, appendConnections straight from the pin
 * lists, so both must split runs alike.
 */
#include "VerilogText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "netlist/CellInstance.h"
#include "text/clist_io.h"

namespace {

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '$';
}

// The range from tab to carriage return also takes in line feed, vertical tab and form feed. The
// result does not depend on the locale.
bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The match is case-sensitive, as Verilog is: "wire" is a keyword, "Wire" is not. The set is built
// on the first call and views string literals, which live as long as the program.
bool isKeyword(std::string_view name)
{
    static const std::unordered_set<std::string_view> keywords = {
        "always", "and", "assign", "automatic", "begin", "buf", "bufif0", "bufif1", "case", "casex", "casez",
        "cell", "cmos", "config", "deassign", "default", "defparam", "design", "disable", "edge", "else", "end",
        "endcase", "endconfig", "endfunction", "endgenerate", "endmodule", "endprimitive", "endspecify",
        "endtable", "endtask", "event", "for", "force", "forever", "fork", "function", "generate", "genvar",
        "highz0", "highz1", "if", "ifnone", "incdir", "include", "initial", "inout", "input", "instance",
        "integer", "join", "large", "liblist", "library", "localparam", "macromodule", "medium", "module", "nand",
        "negedge", "nmos", "nor", "noshowcancelled", "not", "notif0", "notif1", "or", "output", "parameter",
        "pmos", "posedge", "primitive", "pull0", "pull1", "pulldown", "pullup", "pulsestyle_onevent",
        "pulsestyle_ondetect", "rcmos", "real", "realtime", "reg", "release", "repeat", "rnmos", "rpmos", "rtran",
        "rtranif0", "rtranif1", "scalared", "showcancelled", "signed", "small", "specify", "specparam", "strong0",
        "strong1", "supply0", "supply1", "table", "task", "time", "tran", "tranif0", "tranif1", "tri", "tri0",
        "tri1", "triand", "trior", "trireg", "unsigned", "use", "uwire", "vectored", "wait", "wand", "weak0",
        "weak1", "while", "wire", "wor", "xnor", "xor"};
    return keywords.count(name) != 0;
}

bool plainIdentifier(std::string_view name)
{
    // An empty name has to be turned away before name[0] is read. Digits and "$" may follow but
    // not lead: "a$1" passes, while "1a" and "a.b" do not.
    if (name.empty() || !isNameStart(name[0]))
        return false;
    for (char c : name) {
        if (!isNameChar(c))
            return false;
    }
    return !isKeyword(name);
}

// Reads "[n]" groups (or "<n>") from pos to the end; false when anything
// else stands there.
bool readIndices(std::string_view text, std::size_t pos, std::vector<long long>& indices)
{
    indices.clear();
    while (pos < text.size()) {
        const char open = text[pos];
        const char close = open == '[' ? ']' : open == '<' ? '>' : 0;
        if (!close)
            return false;
        std::size_t end = text.find(close, pos + 1);
        // At most 18 characters may stand between the brackets, so the value fits a long long and
        // strtoll cannot overflow. An unclosed or empty bracket fails here too.
        if (end == std::string::npos || end == pos + 1 || end - pos > 19)
            return false;
        std::size_t i = pos + 1;
        if (text[i] == '-')
            ++i;
        if (i == end)
            return false;
        for (std::size_t k = i; k < end; ++k) {
            if (text[k] < '0' || text[k] > '9')
                return false;
        }
        // strtoll stops at the closing bracket, so the view needs no terminating zero. It reads
        // the sign as well: "[-2]" gives -2, and "[03]" gives 3.
        indices.push_back(std::strtoll(text.data() + pos + 1, nullptr, 10));
        pos = end + 1;
    }
    return !indices.empty();
}

String indexText(const std::vector<long long>& indices)
{
    String text;
    for (long long i : indices)
        text += "[" + std::to_string(i) + "]";
    return text;
}

} // namespace

// The result is never empty, and passing it in again gives the same text: "a.b" becomes "\a.b ",
// which loses its backslash and blank below and gets both back. An empty name becomes "\_ ".
String verilogIdentifier(const String& name)
{
    if (plainIdentifier(name))
        return name;
    std::string body = name;
    if (!body.empty() && body[0] == '\\')
        body.erase(0, 1);
    // Trailing white space has to go before the replacement, or the blank that closes an escaped
    // name would become part of it: "\a.b " would turn into "\a.b_ ".
    while (!body.empty() && isSpace(body.back()))
        body.pop_back();
    for (char& c : body) {
        if (isSpace(c))
            c = '_';
    }
    if (body.empty())
        body = "_";
    return "\\" + body + " ";
}

// An escaped name ends at its first blank, and brackets before that belong to it: "\a[1] [2]"
// gives the base "\a[1]" and the index 2. Any other name is cut at its first "[". On false, base
// and indices may already have been written and must not be used.
bool splitNetName(std::string_view name, std::string_view& base, std::vector<long long>& indices)
{
    if (name.empty())
        return false;
    std::size_t start;
    if (name[0] == '\\') {
        const std::size_t blank = name.find(' ');
        if (blank == std::string_view::npos)
            return false;
        base = name.substr(0, blank);
        start = blank + 1;
    } else {
        start = name.find('[');
        if (start == std::string_view::npos || start == 0)
            return false;
        base = name.substr(0, start);
    }
    // readIndices accepts "<n>" for the pin names that groupPins hands it. In a net name a "<"
    // anywhere prevents the split, so "r[1]<2>" stays one identifier.
    return readIndices(name, start, indices) && name.find('<') == std::string_view::npos;
}

bool splitNetName(const String& name, String& base, std::vector<long long>& indices)
{
    std::string_view view;
    if (!splitNetName(std::string_view(name), view, indices))
        return false;
    // Unlike in the view overload, base is written on success only; indices may have changed
    // either way.
    base = String(std::string(view));
    return true;
}

// Splitting before escaping keeps the index outside the escaped part: "a.b[3]" becomes "\a.b [3]",
// a bit of "a.b", and not the single name "\a.b[3] ". A name such as "r[x]", whose bracket holds
// no number, is escaped whole.
String verilogNet(const String& name)
{
    String base;
    std::vector<long long> indices;
    if (splitNetName(name, base, indices))
        return verilogIdentifier(base) + indexText(indices);
    return verilogIdentifier(name);
}

namespace {

// verilogIdentifier of the first `size` characters of name, appended.
void appendIdentifier(std::string& out, const char* name, std::size_t size)
{
    const std::string_view text(name, size);
    if (plainIdentifier(text)) {
        out += text;
        return;
    }
    // The steps of verilogIdentifier done on positions: begin skips one backslash, end leaves out
    // trailing white space. A change to one function has to be made in the other, or the same name
    // would be spelled in two ways.
    std::size_t begin = !text.empty() && text[0] == '\\' ? 1 : 0;
    std::size_t end = text.size();
    while (end > begin && isSpace(text[end - 1]))
        --end;
    out += '\\';
    if (end == begin)
        out += '_';
    for (std::size_t i = begin; i < end; ++i)
        out += isSpace(text[i]) ? '_' : text[i];
    out += ' ';
}

} // namespace

void appendVerilogIdentifier(std::string& out, std::string_view name)
{
    appendIdentifier(out, name.data(), name.size());
}

namespace {

// A name that verilogNet writes as it stands: a plain identifier, or one
// followed by bit indices written without sign or leading zeros.
bool writtenAsItStands(const char* name)
{
    const char* open = std::strchr(name, '[');
    if (!open)
        return false; // the caller checks the plain identifier
    if (open == name || std::strchr(open, '<'))
        return false;
    if (!plainIdentifier(std::string_view(name, static_cast<std::size_t>(open - name))))
        return false;
    for (const char* c = open; *c;) {
        if (*c != '[')
            return false;
        const char* digits = ++c;
        while (*c >= '0' && *c <= '9')
            ++c;
        const std::size_t count = static_cast<std::size_t>(c - digits);
        // Seventeen digits stay within what readIndices accepts, so a name that passes here would
        // come out of the split unchanged. "[0]" passes, but "[03]" does not, as it has to be
        // written "[3]".
        if (*c != ']' || count == 0 || count > 17 || (count > 1 && *digits == '0'))
            return false;
        ++c;
    }
    return true;
}

} // namespace

// Has to give the same text as verilogNet. Without a leading backslash or a "[" there is nothing
// to split, and the name is one identifier. "r[3]" is copied whole, while "a.b[3]" and "r[03]"
// take the split below.
void appendVerilogNet(std::string& out, const char* name)
{
    const std::size_t size = std::strlen(name);
    if (name[0] != '\\' && !std::memchr(name, '[', size)) {
        appendIdentifier(out, name, size);
        return;
    }
    if (writtenAsItStands(name)) {
        out.append(name, size);
        return;
    }
    // verilogNet: the base and its indices, else the whole name.
    static thread_local std::vector<long long> indices;
    std::string_view base;
    // readIndices clears the vector before filling it, so reusing it from call to call brings in
    // no indices of an earlier name.
    if (!splitNetName(std::string_view(name, size), base, indices)) {
        appendIdentifier(out, name, size);
        return;
    }
    appendIdentifier(out, base.data(), base.size());
    for (long long index : indices) {
        // A number of up to 18 characters, two brackets and the final zero fit the buffer, so n is
        // the full length of the text.
        char digits[24];
        const int n = std::snprintf(digits, sizeof digits, "[%lld]", index);
        out.append(digits, static_cast<std::size_t>(n));
    }
}

// Finds the runs while walking the list, by the same rule as groupPins: neighbouring bits with the
// same bus name share one connection, and any other pin between them ends the run. The separator
// flag spans both lists, so a comma also parts the last input from the first output.
void appendConnections(std::string& out, const CellInstance& element)
{
    bool first = true;
    for (const clist_io* pins : {element.inputs, element.outputs}) {
        const CellPort* p = pins ? pins->head : nullptr;
        while (p) {
            if (!first)
                out += ", ";
            first = false;
            const bool busBit = p->isBusBit && p->busName && *p->busName;
            out += '.';
            if (!busBit) {
                appendVerilogIdentifier(out, p->name ? p->name : "");
                out += '(';
                if (p->wireName)
                    appendVerilogNet(out, p->wireName);
                out += ')';
                p = p->next;
                continue;
            }
            // A run of consecutive bits of one bus pin.
            const char* bus = p->busName;
            appendVerilogIdentifier(out, bus);
            out += "( { ";
            bool firstBit = true;
            do {
                if (!firstBit)
                    out += ", ";
                firstBit = false;
                // A concatenation cannot hold an empty item, so a bit without a wire needs a value
                // of its own, whereas a single pin can be left as ".P()".
                if (p->wireName)
                    appendVerilogNet(out, p->wireName);
                else
                    out += "1'bz";
                out += ' ';
                p = p->next;
            } while (p && p->isBusBit && p->busName && std::strcmp(p->busName, bus) == 0);
            out += "} )";
        }
    }
}

bool hasEdgeMark(const String& expression)
{
    // The loop stops before the last character, as a mark there has no name behind it. "/CK" holds
    // an edge mark, "a / b" does not.
    for (std::size_t i = 0; i + 1 < expression.size(); ++i) {
        const char c = expression[i];
        if ((c == '/' || c == '\\') && !isSpace(expression[i + 1]))
            return true;
    }
    return false;
}

std::vector<PinGroup> groupPins(const clist_io* pins)
{
    std::vector<PinGroup> groups;
    for (const CellPort* p = pins ? pins->head : nullptr; p; p = p->next) {
        const bool busBit = p->isBusBit && p->busName && *p->busName;
        // Only the last group is compared, so bits join just when they follow each other. The test
        // of its bus flag keeps a bit from joining a single pin named like the bus.
        if (busBit && !groups.empty() && groups.back().bus && groups.back().name == String(p->busName)) {
            groups.back().pins.push_back(p);
            continue;
        }
        PinGroup group;
        group.pins.push_back(p);
        group.bus = busBit;
        group.name = busBit ? String(p->busName) : String(p->name);
        groups.push_back(group);
    }
    for (PinGroup& group : groups) {
        const String port = verilogIdentifier(group.name);
        if (!group.bus) {
            group.bits.push_back(port);
            continue;
        }
        // A run that counts by one keeps its indices; any other run is
        // numbered by position, its first pin the most significant bit (as
        // a concatenation connects it).
        std::vector<long long> numbers;
        bool natural = true;
        for (const CellPort* pin : group.pins) {
            std::vector<long long> indices;
            const String pinName(pin->name);
            const std::size_t cut = pinName.find_first_of("[<", group.name.size());
            // The index must follow the bus name at once and be the only one. For the bus "A",
            // "A[2]" and "A<2>" both give 2, while "A[1][0]" or "AX[2]" makes the whole run be
            // numbered by position.
            natural = pinName.compare(0, group.name.size(), group.name) == 0 && cut == group.name.size() &&
                      readIndices(pinName, cut, indices) && indices.size() == 1;
            if (!natural)
                break;
            numbers.push_back(indices[0]);
        }
        const long long count = static_cast<long long>(group.pins.size());
        // numbers[1] is there only when every pin could be read, hence the test of natural first.
        // A[3], A[2], A[1] give step -1 and the range "[3:1]". A[0], A[2] give step 2 and are
        // renumbered 1, 0 with the range "[1:0]". A single A[5] gives "[5:5]".
        const long long step = count > 1 && natural ? numbers[1] - numbers[0] : 1;
        for (long long k = 1; natural && k < count; ++k)
            natural = (step == 1 || step == -1) && numbers[k] - numbers[k - 1] == step;
        if (!natural) {
            numbers.clear();
            for (long long k = 0; k < count; ++k)
                numbers.push_back(count - 1 - k);
        }
        group.range = "[" + std::to_string(numbers.front()) + ":" + std::to_string(numbers.back()) + "]";
        for (long long n : numbers)
            group.bits.push_back(port + String("[" + std::to_string(n) + "]"));
    }
    return groups;
}

PinReferences::PinReferences(const CellInstance& element)
    : m_inputs(groupPins(element.inputs)), m_outputs(groupPins(element.outputs))
{
    for (const std::vector<PinGroup>* groups : {&m_inputs, &m_outputs}) {
        for (const PinGroup& group : *groups) {
            // bits and pins run in step, one reference per pin, as groupPins fills them. Inputs
            // are entered first and find returns the first match, so an input wins over an output
            // of the same name.
            for (std::size_t k = 0; k < group.pins.size(); ++k) {
                if (group.pins[k]->name)
                    m_names.emplace_back(group.pins[k]->name, group.bits[k]);
            }
        }
    }
}

String PinReferences::find(const String& pinName) const
{
    for (const auto& entry : m_names) {
        if (entry.first == pinName)
            return entry.second;
    }
    return String();
}

String PinReferences::reference(const String& pinName) const
{
    const String found = find(pinName);
    // An empty text can stand for "not found" because a stored reference begins with a result of
    // verilogIdentifier, which is never empty.
    return found.empty() ? verilogNet(pinName) : found;
}

String PinReferences::expression(const String& text) const
{
    String out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isSpace(c) || c == '!' || c == '&' || c == '|' || c == '(' || c == ')' || c == '^' || c == '~') {
            out += c;
            ++i;
            continue;
        }
        std::size_t end = i;
        // The character at i is no separator, so end moves on by at least one and the outer loop
        // advances. Brackets do not end a token: "!A[1]&1" is read as "!", "A[1]", "&" and "1",
        // the last written as "1'b1".
        while (end < text.size() && !isSpace(text[end]) && std::string("!&|()^~").find(text[end]) == std::string::npos)
            ++end;
        const String token = text.sub(i, end - i);
        if (token == String("0") || token == String("1"))
            out += "1'b" + token;
        else
            out += reference(token);
        i = end;
    }
    return out;
}

bool OrderedNames::add(const String& name)
{
    // The set decides and the vector keeps the order. Both have to grow together, or has and names
    // would disagree.
    if (!m_seen.insert(name).second)
        return false;
    m_names.push_back(name);
    return true;
}

// Calls net once for each pin, in group order. Each group must hold at least one pin, as those
// from groupPins do, since front() is read unchecked.
String connectionList(const std::vector<PinGroup>& groups, const std::function<String(const CellPort*)>& net)
{
    String text;
    for (const PinGroup& group : groups) {
        if (!text.empty())
            text += ", ";
        if (!group.bus) {
            text += "." + verilogIdentifier(group.name) + "(" + net(group.pins.front()) + ")";
            continue;
        }
        text += "." + verilogIdentifier(group.name) + "( { ";
        for (std::size_t k = 0; k < group.pins.size(); ++k) {
            const String bit = net(group.pins[k]);
            text += (k ? ", " : "") + (bit.empty() ? String("1'bz") : bit) + " ";
        }
        text += "} )";
    }
    return text;
}
