/*
 * Writes the comment box at the head of generated files, section by section, to an open FILE.
 * write_box_head puts down the credits, with the time from stampTime, and the type line; one of
 * the statistics stamps may follow, and write_box_tail adds the description and closes the box.
 * Each section ends with a rule, so the next starts below it without drawing its own upper border.
 * The library stamp counts the cells of a given list, while the netlist stamp prints what
 * netlistCensus counts, together with totals kept in the QuildaApi object.
 */
#include "fileStamps.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "netlist/CellInstance.h"
#include "text/QuildaReport.h"
#include "netlist/quilda_api.h"
#include "version.h"

namespace {

const int bodyWidth = 59;

// Pads a short body with blanks to the common width; a longer one is written in full and sticks
// out of the box. The prefix is not part of the width. body must not be null, as a std::string is
// built from it.
void line(FILE* file, const char* prefix, const char* body)
{
    std::string text(body);
    if (text.size() < static_cast<std::size_t>(bodyWidth))
        text.append(static_cast<std::size_t>(bodyWidth) - text.size(), ' ');
    std::fprintf(file, "%s%s\n", prefix, text.c_str());
}

void rule(FILE* file, const char* prefix)
{
    line(file, prefix, std::string(bodyWidth, '#').c_str());
}

void empty(FILE* file, const char* prefix)
{
    line(file, prefix, "##");
}

// A name in a comment line: no line ends that would end the comment early.
std::string commentText(const String& name)
{
    std::string text = newCorrectNameTcl(name);
    // Runs on the converted name, so line ends in the conversion's result are caught too. After a
    // line end the rest of the name would stand outside the comment and be read as code.
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

// a - b - c in 32 bits, 0 when the counts do not add up.
std::uint32_t difference(std::uint64_t a, std::uint64_t b, std::uint64_t c = 0)
{
    // Adding in 64 bits keeps the sum of two 32-bit counts from wrapping, and the comparison keeps
    // the subtraction from going below zero: 10, 3, 2 gives 5, while 4, 3, 2 gives 0.
    return a > b + c ? static_cast<std::uint32_t>(a - b - c) : 0;
}

} // namespace

std::tm stampTime()
{
    std::tm result{};
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    // The value must consist of digits alone, so a sign, a blank or an empty string leads to the
    // local time. Fewer than 19 digits cannot overflow strtoll.
    if (epoch && *epoch && std::strspn(epoch, "0123456789") == std::strlen(epoch) && std::strlen(epoch) < 19) {
        const std::time_t seconds = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
        // gmtime_r returns null when the year does not fit the structure; the local time is then
        // used as well. A value of 0 gives 1970-01-01 00:00:00.
        if (gmtime_r(&seconds, &result))
            return result;
    }
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &result);
    return result;
}

void write_credits_stamp(FILE* file, const char* prefix)
{
    // The time is taken once, so all six fields belong to the same moment even if the clock moves
    // on while they are formatted.
    const std::tm t = stampTime();
    char day[8], month[8], year[16], hour[8], minute[8], second[8];
    std::strftime(day, sizeof day, "%d", &t);
    std::strftime(month, sizeof month, "%m", &t);
    std::strftime(year, sizeof year, "%Y", &t);
    std::strftime(hour, sizeof hour, "%H", &t);
    std::strftime(minute, sizeof minute, "%M", &t);
    std::strftime(second, sizeof second, "%S", &t);
    rule(file, prefix);
    empty(file, prefix);
    // Written without line(), so the blanks after the value are fixed by the format and the length
    // of the line varies with the version text.
    std::fprintf(file, "%s##    Generated     %s v%s                                 \n", prefix, "Quilda", QUILDA_VERSION);
    std::fprintf(file, "%s##    Date/Time     %s.%s.%s / %s:%s:%s                    \n", prefix, day, month, year, hour,
                 minute, second);
    empty(file, prefix);
    rule(file, prefix);
}

void library_stats_write_stamp(QuildaApi*, FILE* file, const CellInstanceList& list, const char* prefix)
{
    int io = 0, lutOnly = 0, regOnly = 0, lutReg = 0, macro = 0, blackBox = 0, ip = 0;
    for (const CellInstance& e : list) {
        switch (e.kind) {
        case CellInstance::IO:
            ++io;
            break;
        case CellInstance::IP:
            ++ip;
            break;
        case CellInstance::MACRO:
            ++macro;
            break;
        case CellInstance::BLACK_BOX:
            ++blackBox;
            break;
        // The test for both flags has to come first, or a cell with register and LUT would be
        // counted as REG-Only. A cell with neither flag is left out here and in the total, whereas
        // netlistCensus counts it as LUT-Only.
        case CellInstance::LE:
            if (e.usesReg && e.usesLut)
                ++lutReg;
            else if (e.usesReg)
                ++regOnly;
            else if (e.usesLut)
                ++lutOnly;
            break;
        default:
            break;
        }
    }
    empty(file, prefix);
    // The total is the sum of the classes below, not the length of the list, so the rows add up to
    // it. It is written even when it is 0.
    std::fprintf(file, "%s##   Total         %d                                      \n", prefix,
                 io + lutOnly + regOnly + lutReg + macro + blackBox + ip);
    // The table copies the counts, so it has to be set up after the loop. Each format must take
    // the prefix first and an int second, and the order of the entries is the order in the box.
    const struct
    {
        const char* format;
        int count;
    } rows[] = {
        {"%s##      IO         %d                                      \n", io},
        {"%s##      LUT-Only   %d                                      \n", lutOnly},
        {"%s##      REG-Only   %d                                      \n", regOnly},
        {"%s##      LUT+REG    %d                                      \n", lutReg},
        {"%s##      Macro      %d                                      \n", macro},
        {"%s##      Black Box  %d                                      \n", blackBox},
        {"%s##      IP         %d                                      \n", ip},
    };
    for (const auto& row : rows) {
        if (row.count != 0)
            std::fprintf(file, row.format, prefix, row.count);
    }
    empty(file, prefix);
    rule(file, prefix);
}

// Only reads the object and counts anew on each call. modulePorts must not be null, though its
// list may be empty.
NetlistCensus netlistCensus(const QuildaApi& api)
{
    NetlistCensus c;
    for (const CellPort* p = api.modulePorts->head; p; p = p->next) {
        if (p->direction == CellPort::INPUT)
            ++c.inputs;
        else if (p->direction == CellPort::OUTPUT)
            ++c.outputs;
        else if (p->direction == CellPort::INOUT)
            ++c.inouts;
    }
    // Idle input bits each have an input IO cell like their prototype's.
    const std::uint32_t idle = api.idleInputs.count();
    // Idle bits are added to the ports, the IO cells and the input IO cells alike, so the totals
    // keep matching their parts: three idle bits raise each of the three figures by 3.
    c.inputs += idle;
    c.io += idle;
    c.inputIo += idle;
    for (const CellInstance& io : api.ioElements) {
        ++c.io;
        if (io.direction == CellPort::INPUT)
            ++c.inputIo;
        else if (io.direction == CellPort::OUTPUT)
            ++c.outputIo;
        else if (io.direction == CellPort::INOUT)
            ++c.inoutIo;
    }
    for (const CellInstance& m : api.macros) {
        // Entries of another kind in this list are not counted. Macros are taken from here alone,
        // as the loop over the elements below passes over that kind.
        if (m.kind == CellInstance::MACRO)
            ++c.macros;
    }
    for (const CellInstance& e : api.elements) {
        switch (e.kind) {
        case CellInstance::LE:
            if (e.usesReg && e.usesLut)
                ++c.lutReg;
            else if (e.usesReg)
                ++c.regOnly;
            else
                ++c.lutOnly; // LUTs and library logic
            break;
        case CellInstance::IP:
            ++c.ip;
            // An IP block enters the logic total through its sub-instances and not as a cell of
            // its own: one block with 12 of them gives ip 1 and ipLogic 12, and adds 12 to logic()
            // and elements().
            c.ipLogic += static_cast<std::uint32_t>(e.subInstances.size());
            break;
        case CellInstance::BLACK_BOX:
            ++c.blackBoxes;
            break;
        default:
            break;
        }
    }
    return c;
}

void netlist_stats_write_stamp(QuildaApi* api, FILE* file, const char* prefix)
{
    if (!file || !api)
        return;
    reportDebug("Writing netlist header ---> ");
    const QuildaApi& a = *api;
    // One census serves the whole stamp, so totals and parts come from the same count.
    const NetlistCensus c = netlistCensus(a);
    const std::uint32_t ports = c.inputs + c.outputs + c.inouts;
    // The kinds of LUT+REG come from the join, which the elements do not record.
    const std::uint32_t simple = difference(c.lutReg, a.lutRegFreeCount, a.lutRegAdvancedCount);
    const std::uint32_t logic = c.logic();
    const std::uint32_t elements = c.elements();

    empty(file, prefix);
    std::fprintf(file, "%s##    Module (%s)                                          \n", prefix,
                 commentText(a.moduleName).c_str());
    std::fprintf(file, "%s##    |                                                    \n", prefix);
    if (a.wireCount)
        std::fprintf(file, "%s##    + - Wires                   %u                       \n", prefix, a.wireCount);
    if (a.connectionCount)
        std::fprintf(file, "%s##    + - Connections             %u                       \n", prefix, a.connectionCount);
    if (a.feedbackCount)
        std::fprintf(file, "%s##    + - Feedbacks               %u                       \n", prefix, a.feedbackCount);
    // From here on a parent row is followed by a connector line for its children, both under the
    // same condition, so a group without members leaves no loose branch. Rows with a count of zero
    // are skipped throughout.
    if (ports) {
        std::fprintf(file, "%s##    |                                                    \n", prefix);
        std::fprintf(file, "%s##    + - Ports                   %u                       \n", prefix, ports);
        std::fprintf(file, "%s##    |   |                                                \n", prefix);
    }
    if (c.inputs)
        std::fprintf(file, "%s##    |   + - inputs              %u                       \n", prefix, c.inputs);
    if (c.outputs)
        std::fprintf(file, "%s##    |   + - outputs             %u                       \n", prefix, c.outputs);
    if (c.inouts)
        std::fprintf(file, "%s##    |   + - inouts              %u                       \n", prefix, c.inouts);
    if (elements != 0) {
        std::fprintf(file, "%s##    |                                                    \n", prefix);
        std::fprintf(file, "%s##    + - Elements                %u                       \n", prefix, elements);
    }
    if (c.macros) {
        std::fprintf(file, "%s##        |                                                \n", prefix);
        std::fprintf(file, "%s##        + - Macro               %u                       \n", prefix, c.macros);
    }
    if (c.blackBoxes)
        std::fprintf(file, "%s##        + - Black Boxes         %u                       \n", prefix, c.blackBoxes);
    if (c.io) {
        std::fprintf(file, "%s##        |                                                \n", prefix);
        std::fprintf(file, "%s##        + - IO                  %u                       \n", prefix, c.io);
        std::fprintf(file, "%s##        |   |                                            \n", prefix);
    }
    if (c.inputIo)
        std::fprintf(file, "%s##        |   + - input           %u                       \n", prefix, c.inputIo);
    if (c.outputIo)
        std::fprintf(file, "%s##        |   + - output          %u                       \n", prefix, c.outputIo);
    if (c.inoutIo)
        std::fprintf(file, "%s##        |   + - inout           %u                       \n", prefix, c.inoutIo);
    if (logic) {
        std::fprintf(file, "%s##        |                                                \n", prefix);
        std::fprintf(file, "%s##        + - Logic               %u                       \n", prefix, logic);
        std::fprintf(file, "%s##            |                                            \n", prefix);
    }
    // The first figure is the number of blocks, the one in brackets their sub-instances, which is
    // the part contained in the Logic row above.
    if (c.ip)
        std::fprintf(file, "%s##            + - IP(Logic)       %u(%u)                   \n", prefix, c.ip, c.ipLogic);
    if (c.lutOnly)
        std::fprintf(file, "%s##            + - LUT-Only        %u                       \n", prefix, c.lutOnly);
    if (c.regOnly)
        std::fprintf(file, "%s##            + - REG-Only        %u                       \n", prefix, c.regOnly);
    if (c.lutReg) {
        std::fprintf(file, "%s##            + - LUT+REG         %u                       \n", prefix, c.lutReg);
        std::fprintf(file, "%s##                |                                        \n", prefix);
    }
    if (simple)
        std::fprintf(file, "%s##                + - simple      %u                       \n", prefix, simple);
    if (a.lutRegAdvancedCount)
        std::fprintf(file, "%s##                + - advanced    %u                       \n", prefix, a.lutRegAdvancedCount);
    if (a.lutRegFreeCount)
        std::fprintf(file, "%s##                + - free        %u                       \n", prefix, a.lutRegFreeCount);
    empty(file, prefix);
    rule(file, prefix);
}

// Has to come first, as it draws the upper border through write_credits_stamp. It leaves the box
// open below its last rule for statistics or the tail.
void write_box_head(FILE* file, const char* prefix, const char* typeBody, const char* modeLine)
{
    write_credits_stamp(file, prefix);
    empty(file, prefix);
    line(file, prefix, typeBody);
    // The mode line goes out exactly as given, so the caller has to supply its prefix, padding and
    // line end. typeBody needs none of these, as line() adds them.
    if (modeLine)
        std::fputs(modeLine, file);
    empty(file, prefix);
    rule(file, prefix);
}

// The descriptions are bodies for line(): they bring their own "##" but no prefix or line end. The
// first must not be null.
void write_box_tail(FILE* file, const char* prefix, const char* description, const char* description2)
{
    empty(file, prefix);
    line(file, prefix, "##    Description:");
    line(file, prefix, description);
    if (description2)
        line(file, prefix, description2);
    empty(file, prefix);
    rule(file, prefix);
    // The blank line carries no prefix; it stands outside the box and parts it from what the
    // caller writes next.
    std::fputs("\n", file);
}
