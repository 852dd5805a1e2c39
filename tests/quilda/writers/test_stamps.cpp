// The comment box of generated files: credits, statistics, frame.
#include <cstdlib>

#include "../passes/MapTestSupport.h"
#include "writers/fileStamps.h"
#include "version.h"

namespace {

// What `write(file)` writes, as text.
template <typename Write>
std::string written(Write write)
{
    // open_memstream sets the buffer and size only when the stream is flushed or closed, so the
    // text can be read only after fclose. The buffer then belongs to the caller, which frees it
    // once the string holds its copy.
    char* buffer = nullptr;
    std::size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    write(f);
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// A single final line break adds no entry, so an empty last entry means that the text ends in an
// empty line: "a\n\n" gives "a" and "".
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);)
        result.push_back(line);
    return result;
}

// Fixes the time the stamp prints for the length of a scope. The destructor removes the variable
// and does not bring back an earlier value.
class Epoch
{
public:
    explicit Epoch(const char* value) { setenv("SOURCE_DATE_EPOCH", value, 1); }
    ~Epoch() { unsetenv("SOURCE_DATE_EPOCH"); }
};

} // namespace

TEST(Stamps, CreditsFromSourceDateEpoch)
{
    const std::string rule(60, '#');
    const std::string blank = "###" + std::string(57, ' ');
    {
        // The block makes this destructor run before the next Epoch sets the variable; run later,
        // it would remove the new value.
        Epoch epoch("0");
        EXPECT_EQ(written([](FILE* f) { write_credits_stamp(f, "#"); }),
                  rule + "\n" + blank + "\n###    Generated     Quilda v" QUILDA_VERSION
                                        "                                 \n"
                                        "###    Date/Time     01.01.1970 / 00:00:00                    \n" +
                      blank + "\n" + rule + "\n");
    }
    Epoch epoch("1735689601"); // one second into 2025
    const std::string text = written([](FILE* f) { write_credits_stamp(f, "//"); });
    EXPECT_NE(text.find("//##    Date/Time     01.01.2025 / 00:00:01"), std::string::npos) << text;
    // The left edge is the comment sign followed by ##, so the two-character sign makes the box
    // one wider: 61 instead of 60.
    EXPECT_EQ(lines(text).front().size(), 61u);
}

TEST(Stamps, FrameLinesAreSixtyCharacters)
{
    Epoch epoch("0");
    const std::string text = written([](FILE* f) {
        write_box_head(f, "#", "##    Type          Tcl netlist", nullptr);
        write_box_tail(f, "#", "##        Tcl netlist.", nullptr);
    });
    const std::vector<std::string> all = lines(text);
    ASSERT_EQ(all.size(), 16u);
    for (std::size_t i = 0; i < all.size() - 1; ++i) {
        // The credits put a fixed run of spaces behind the version text, so the length of the
        // Generated line changes with the version.
        if (all[i].find("Generated") == std::string::npos && all[i].find("Date/Time") == std::string::npos)
            EXPECT_EQ(all[i].size(), 60u) << i << ": " << all[i];
    }
    EXPECT_EQ(all.back(), "");
}

using NetlistStats = MapTest;

TEST_F(NetlistStats, Blocks)
{
    run("zkm_setWorkingMode");
    QuildaApi& a = *g_api;
    a.moduleName = "top";
    // Holds the mapper object by reference, so each call shows the elements and counters as they
    // are at that moment.
    const auto stats = [&] { return written([&](FILE* f) { netlist_stats_write_stamp(&a, f, "#"); }); };
    const std::string blank = "###" + std::string(57, ' ') + "\n";
    EXPECT_EQ(stats(), blank +
                           "###    Module (top)                                          \n"
                           "###    |                                                    \n" +
                           blank + std::string(60, '#') + "\n");
    // One IP block of three sub-instances.
    CellInstance ip;
    ip.kind = CellInstance::IP;
    for (int i = 0; i < 3; ++i)
        ip.subInstances.push_back(CellInstance());
    a.elements.push_back(ip);
    std::string text = stats();
    // Logic counts the sub-instances and not the block around them, hence 3; the IP line gives
    // both as 1(3).
    EXPECT_NE(text.find("###        + - Logic               3                       \n"), std::string::npos) << text;
    EXPECT_NE(text.find("###            + - IP(Logic)       1(3)                   \n"), std::string::npos) << text;
    // The figures come from the elements, not from the counters of the flow.
    CellInstance le;
    le.kind = CellInstance::LE;
    le.usesLut = le.usesReg = true;
    a.elements.push_back(le);
    a.regCount = 7;
    a.lutCount = 9;
    text = stats();
    // Three sub-instances of the IP block and the one logic element make 4.
    EXPECT_NE(text.find("###    + - Elements                4                       \n"), std::string::npos) << text;
    EXPECT_NE(text.find("###            + - LUT+REG         1                       \n"), std::string::npos) << text;
    EXPECT_EQ(text.find("REG-Only"), std::string::npos) << text;
    // LUT+REG kinds that do not add up give no line instead of a wrapped number.
    a.lutRegFreeCount = 2;
    text = stats();
    // There is one LUT+REG element but two are claimed to be free. In unsigned arithmetic 1 - 2
    // would give 4294967295, whose first digits are searched for below.
    EXPECT_EQ(text.find("LUT-Only"), std::string::npos) << text;
    EXPECT_EQ(text.find("simple"), std::string::npos) << text;
    EXPECT_NE(text.find("###                + - free        2                       \n"), std::string::npos) << text;
    EXPECT_EQ(text.find("4294967"), std::string::npos) << text;
}

TEST(LibraryStats, Categories)
{
    CellInstanceList list;
    auto add = [&](unsigned kind, bool reg, bool lut) {
        CellInstance e;
        e.kind = kind;
        e.usesReg = reg;
        e.usesLut = lut;
        list.push_back(e);
    };
    add(CellInstance::IO, false, false);
    add(CellInstance::LE, true, true);
    add(CellInstance::LE, false, true);
    add(CellInstance::LE, false, false); // neither flag: not counted
    add(CellInstance::IP, false, false);
    // The figures come from the list alone, as no mapper object is passed. Of the five entries
    // four are counted, and the kind with no entry, REG-Only, gets no line.
    const std::string text = written([&](FILE* f) { library_stats_write_stamp(nullptr, f, list, "#"); });
    EXPECT_EQ(text, "###" + std::string(57, ' ') +
                        "\n"
                        "###   Total         4                                      \n"
                        "###      IO         1                                      \n"
                        "###      LUT-Only   1                                      \n"
                        "###      LUT+REG    1                                      \n"
                        "###      IP         1                                      \n"
                        "###" +
                        std::string(57, ' ') + "\n" + std::string(60, '#') + "\n");
}
