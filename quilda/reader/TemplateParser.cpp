/*
 * Turns the words of one command line into a TemplateData. parseTemplate walks argv with a single
 * index: each option word is looked up in a table of long and short spellings and then takes no
 * value, one value, or every word up to the next one that begins with '-'. Role and direction
 * words become small integers through tables of their own, where 0 means not recognised. Values
 * that cannot be read go to parserFatal, while an unknown option prints a warning and the walk
 * goes on.
 */
#include "TemplateParser.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "parser.h"
#include "netlist/quilda_api.h"

namespace {

enum Option {
    None,
    LibCell,
    Cell,
    Control,
    Direction,
    Role,
    Inputs,
    Outputs,
    Specs,
    Map,
    Flags,
    ModulePorts,
    InvertedPins,
    Default,
    Single
};

// The whole word must match a table entry: "--cell=x" is not split at '=' and gives None.
Option optionOf(const char* word)
{
    static const struct
    {
        const char* name;
        Option option;
    } names[] = {{"--libcell", LibCell},        {"-lc", LibCell},          {"--cell", Cell},
                 {"-c", Cell},                  {"--control", Control},    {"-ctrl", Control},
                 {"--direction", Direction},    {"-d", Direction},         {"--role", Role},
                 {"-r", Role},                  {"--inputs", Inputs},      {"-i", Inputs},
                 {"--outputs", Outputs},        {"-o", Outputs},           {"--specs", Specs},
                 {"-s", Specs},                 {"--map", Map},            {"-m", Map},
                 {"--flags", Flags},            {"-f", Flags},             {"--module_ports", ModulePorts},
                 {"--module-ports", ModulePorts}, {"-mp", ModulePorts},    {"--inverted_pins", InvertedPins},
                 {"-inv", InvertedPins},        {"--default", Default},    {"-def", Default},
                 {"--single", Single}};
    for (const auto& n : names) {
        if (std::strcmp(word, n.name) == 0)
            return n.option;
    }
    return None;
}

// Looks at the first character only, so a value such as "-1" counts as an option too. An empty
// word shows its terminating NUL here and gives false.
bool startsOption(const char* word)
{
    return word[0] == '-';
}

// The lists are searched in a fixed order, so a cell named in more than one of them gets the type
// of the first: 2 for IO cells, then 1 for LE cells, then 4 for macros. 0 means that no list holds
// the cell or that there is no api. The lists must be filled before a template naming the cell is
// parsed, because the result is stored in it.
int instanceTypeOfCell(const QuildaApi* api, const String& cell)
{
    if (!api)
        return 0;
    auto has = [&](const StringList& list) {
        for (const String& s : list) {
            if (s == cell)
                return true;
        }
        return false;
    };
    if (has(api->ioCells))
        return 2;
    if (has(api->leCells))
        return 1;
    if (has(api->macroCells))
        return 4;
    return 0;
}

// One word of "--inputs" or "--outputs".
void addPinWord(TemplateData& t, const String& word, int direction, bool ioControl)
{
    // The pieces around '=' decide the form. "A" gives just a pin name, "A=x" adds a cell name (a
    // control type for IO control), and in "A=t.o" the dot in the last piece makes "o" the control
    // output.
    TemplateData::PinData pin;
    pin.direction = direction;
    pin.role = 1;
    StringList pieces = word.split(String("="));
    if (!pieces.empty())
        pin.name = pieces.front();
    if (pieces.size() >= 2) {
        const String& last = pieces.back();
        if (last.contains(String("."))) {
            StringList dots = last.split(String("."));
            if (dots.size() >= 2) {
                pin.controlOutput = dots.back();
                pin.controlType = dots.join(String("="), 0, dots.size() - 2);
            }
        } else {
            // The pieces after the name are put together again, so "A=x=y" keeps "x=y" as one
            // value.
            String rest = pieces.join(String("="), 1, String::npos);
            (ioControl ? pin.controlType : pin.cellName) = rest;
        }
    }
    t.pins.push_back(pin);
}

// A flag value: the leading decimal number (blanks and a sign allowed) is
// non-zero. A value without a leading number is refused.
bool flagValue(const String& text, bool& ok)
{
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    // strtoll leaves end at s when it finds no digits, which is the test for a refused value. A
    // number too large for 64 bits is clamped to the limit, still non-zero, and so reads as true.
    long long v = std::strtoll(s, &end, 10);
    ok = end != s;
    return v != 0;
}

// "X" alone sets the flag to true, "X=0" to false and "X=1" to true. "X=1=2" falls into three
// pieces and is refused before its value is looked at.
void addFlagWord(QuildaApi* api, TemplateData& t, const char* word)
{
    StringList pieces = String(word).split(String("="));
    bool value = true;
    bool ok = pieces.size() == 1 || pieces.size() == 2;
    if (pieces.size() == 2)
        value = flagValue(pieces.back(), ok);
    if (!ok)
        parserFatal(api, formatText("Error: Cannot parse flag '%s'\n", word));
    t.flags.add(pieces.front(), value);
}

} // namespace

int templateRoleFromWord(const String& word, int maxRole)
{
    static const struct
    {
        const char* word;
        int role;
    } words[] = {{"d", 1},     {"data", 1},  {"c", 2},      {"clk", 2}, {"clock", 2}, {"r", 3},
                 {"rst", 3},   {"reset", 3}, {"clr", 3},    {"clear", 3}, {"s", 4},   {"set", 4},
                 {"e", 5},     {"ena", 5},   {"enable", 5}, {"0", 6},   {"gnd", 6},   {"1", 7},
                 {"vdd", 7}};
    for (const auto& w : words) {
        // A known word above the limit fails in the same way as an unknown one: "gnd" is 6, so a
        // caller that passes 5 gets 0 and has one case to test.
        if (word == w.word)
            return w.role <= maxRole ? w.role : 0;
    }
    return 0;
}

int templateDirectionFromWord(const String& word)
{
    static const struct
    {
        const char* word;
        int direction;
    } words[] = {{"i", 1}, {"in", 1}, {"input", 1}, {"o", 2}, {"out", 2}, {"output", 2}, {"io", 3}, {"inout", 3}};
    for (const auto& w : words) {
        if (word == w.word)
            return w.direction;
    }
    return 0;
}

// Each branch steps over at least the option word, so the loop ends. The branches rely on
// parserFatal not returning: they go on to use the value that was just found missing or wrong.
TemplateData parseTemplate(QuildaApi* api, int argc, const char* const* argv, String* strayWord)
{
    TemplateData t;
    if (argc < 2)
        return t;
    // For this command the text after '=' in a pin word is a control type instead of a cell name.
    const bool ioControl = argv[0] && std::strcmp(argv[0], "zkm_addIoControl") == 0;
    bool afterUnknownOption = false;
    int i = 1;
    while (i < argc) {
        const char* word = argv[i];
        if (std::strlen(word) < 2 || !startsOption(word)) {
            // The word after an unknown option is taken as its value.
            if (!afterUnknownOption && strayWord && strayWord->empty())
                *strayWord = String(word);
            // One word is excused per unknown option: in "--foo a b" the word "a" is passed over
            // and "b" becomes the stray word.
            afterUnknownOption = false;
            ++i;
            continue;
        }
        Option option = optionOf(word);
        afterUnknownOption = option == None;
        switch (option) {
        case None:
            std::printf("\nWARNING: Unknow command: %s\n", word);
            ++i;
            break;
        case LibCell:
        case Cell:
        case Control: {
            if (i + 1 >= argc || startsOption(argv[i + 1]))
                parserFatal(api, option == LibCell ? "Error: Type not setted\n" : "Error: Cell not setted\n");
            String name(argv[i + 1]);
            if (option == LibCell) {
                t.libCell = name;
                t.keyType = 2;
            } else if (option == Cell) {
                t.cell = name;
                t.instanceType = instanceTypeOfCell(api, name);
                // The order of the two options does not matter: --libcell sets 2 outright, while
                // --cell raises 0 to 1 and leaves a 2 alone.
                if (t.keyType == 0)
                    t.keyType = 1;
            } else {
                t.control = name;
            }
            i += 2;
            break;
        }
        case Direction:
        case Role: {
            // Without a value, at the end of the words or before another option, the option is
            // passed over and the field keeps what it had.
            if (i + 1 >= argc)
                return t;
            const char* value = argv[i + 1];
            if (startsOption(value)) {
                ++i;
                break;
            }
            if (option == Direction) {
                int d = templateDirectionFromWord(String(value));
                if (!d)
                    parserFatal(api, formatText("Error: Unknown direction '%s' setted\n", value));
                t.direction = d;
            } else {
                int r = templateRoleFromWord(String(value), 7);
                if (!r)
                    parserFatal(api, formatText("Error: Unknown role '%s' setted\n", value));
                t.role = r;
            }
            i += 2;
            break;
        }
        case Default:
            t.isDefault = true;
            ++i;
            break;
        case Single:
            t.isSingle = true;
            ++i;
            break;
        // The options that take a list. The inner loop leaves i on the next option word, which the
        // outer loop then reads.
        default: {
            ++i;
            for (; i < argc && !startsOption(argv[i]); ++i) {
                const char* value = argv[i];
                switch (option) {
                case Inputs: addPinWord(t, String(value), 1, ioControl); break;
                case Outputs: addPinWord(t, String(value), 2, ioControl); break;
                case Specs:
                case Map: {
                    StringList pieces = String(value).split(String("="));
                    // The first and the last piece form the pair, so at least one '=' is needed;
                    // in "a=b=c" the pair is "a" and "c".
                    if (pieces.size() < 2)
                        parserFatal(api, formatText("Error: incorrect values setted: '%s'\n", value));
                    if (option == Map) {
                        t.addMap(pieces.front(), pieces.back());
                    } else {
                        // The limit of 5 refuses "A=gnd" here although "--role gnd" is accepted.
                        int r = templateRoleFromWord(pieces.back(), 5);
                        if (!r)
                            parserFatal(api, formatText("Error: Unknown role '%s' setted\n", value));
                        t.addPinRole(pieces.front(), r);
                    }
                    break;
                }
                case Flags: addFlagWord(api, t, value); break;
                case ModulePorts: t.modulePorts.push_back(String(value)); break;
                case InvertedPins: t.invertedPins.push_back(String(value)); break;
                default: break;
                }
            }
            if (i >= argc)
                return t;
            break;
        }
        }
    }
    return t;
}
