// The mapper object: construction defaults, working modes, setters and the
// template records.
#include <gtest/gtest.h>

#include <memory>

#include "netlist/CellInstance.h"
#include "netlist/quilda_api.h"

namespace {

// Gives each test its own QuildaApi and puts the process-wide state around it back. Constructing a
// mapper stores it in g_api, and set_workingMode writes g_workingMode, so without this a test
// would start from what the one before it left. Tests that make further local mappers move these
// globals too and lean on the same cleanup.
struct ApiTest : ::testing::Test
{
    void SetUp() override
    {
        // Set before the mapper is made: its constructor already prints a trace when log_mode is
        // LOG_DEBUG.
        log_mode = 0;
        g_workingMode = SKETCH;
        api = std::make_unique<QuildaApi>();
    }
    void TearDown() override
    {
        // The mapper goes first, so its destructor still runs under the log mode the test chose;
        // the globals are put back only afterwards.
        api.reset();
        g_api = nullptr;
        log_mode = 0;
        g_workingMode = SKETCH;
    }
    std::unique_ptr<QuildaApi> api;
};

} // namespace

TEST_F(ApiTest, ConstructionDefaults)
{
    EXPECT_EQ(g_api, api.get());
    // -1 marks a mode nobody has chosen yet. set_workingMode relies on it: it fills in joinMode
    // only while that is still -1.
    EXPECT_EQ(api->workingMode, -1);
    EXPECT_EQ(api->joinMode, -1);
    EXPECT_EQ(api->maxLutInputs, 0u);
    EXPECT_EQ(api->valueFormat, HEX);
    EXPECT_EQ(api->pinsFormat, BUS);
    EXPECT_EQ(api->mappingMode, 1u);
    EXPECT_TRUE(api->feedbacksEnabled);
    EXPECT_TRUE(api->clockDriverJoin);
    EXPECT_TRUE(api->nbResynthesisEnabled);
    EXPECT_TRUE(api->noLutRead);
    EXPECT_FALSE(api->blackBoxMode);
    EXPECT_FALSE(api->libInstanceRead);
    EXPECT_EQ(api->libraryMode, 0u);
    EXPECT_EQ(api->unconnectedCount, 0u);
    EXPECT_EQ(api->lutCount + api->regCount + api->inputCount + api->blackBoxCount, 0u);
    EXPECT_TRUE(api->lutPinAliases.empty());
    EXPECT_EQ(api->secondaryOutput, nullptr);
    // The constructor must make all of these lists, empty but not null. The pointer is asserted
    // before count is read, so a missing list ends the test instead of crashing it.
    for (clist_io* list : {api->modulePorts, api->declaredBuses, api->assigns, api->moduleNodes, api->clocks,
                           api->resets, api->sets, api->inoutTypeData, api->inoutData}) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count, 0u);
    }
    ASSERT_NE(api->wireTable, nullptr);
    EXPECT_EQ(api->wireTable->bucketCount, 500u);
}

TEST_F(ApiTest, UnsupportedWordsAreWholeWords)
{
    // The keyword list of Verilog without the statements a netlist uses.
    for (const char* word : {"always", "fork", "ifnone", "initial", "xor", "table", "tri0"})
        EXPECT_TRUE(api->unsupportedWords.searchIn(String("  ") + word + " x;", 0, String::WholeWords).found) << word;
    // Accepted lines that come close to refused words: forever_count runs on past a keyword as one
    // identifier, and plain tri is allowed although tri0 is not.
    for (const char* text : {"wire forever_count;", "assign y = a;", "module top(a);", "input none;", "tri t;"})
        EXPECT_FALSE(api->unsupportedWords.searchIn(String(text), 0, String::WholeWords).found) << text;
    // The backquote mark is searched as plain text because it is not a word with boundaries of its
    // own.
    EXPECT_TRUE(api->unsupportedMarks.searchIn(String("`timescale 1ns/1ps"), 0, String::Plain).found);
}

TEST_F(ApiTest, WorkingModes)
{
    // One mode and the LUT input count it must impose.
    struct Row
    {
        WorkingMode mode;
        unsigned lutInputs;
    };
    const Row rows[] = {{SKETCH, 4}, {ZK, 4}, {NB, 3}, {NF, 3}, {NJ5, 4}, {NB2, 3}, {K47, 4}, {WQ, 4}};
    for (const Row& row : rows) {
        // A new mapper for each row, since set_workingMode appends to the reset names and aliases
        // and keeps a joinMode that is already set.
        QuildaApi fresh;
        // The width is set first to show that the mode overrides it: 6 becomes 3 under NB and 4
        // under ZK.
        fresh.set_maxLutInputs(6);
        fresh.set_workingMode(row.mode);
        EXPECT_EQ(fresh.workingMode, row.mode);
        EXPECT_EQ(g_workingMode, row.mode);
        EXPECT_EQ(fresh.maxLutInputs, row.lutInputs) << row.mode;
        EXPECT_EQ(fresh.joinMode, 63) << row.mode;
        // Only NB and NB2 bring global reset names. NF shares their three LUT inputs but adds
        // neither names nor aliases.
        const bool nbFamily = row.mode == NB || row.mode == NB2;
        EXPECT_EQ(fresh.globalResetNames.size(), nbFamily ? 2u : 0u);
        EXPECT_EQ(fresh.lutPinAliases.size(), row.mode == NB ? 1u : row.mode == NB2 ? 2u : 0u);
    }
    // The opposite case to the rows above: a joinMode chosen before the mode survives it, so 3 is
    // not replaced by 63.
    api->set_joinMode(3);
    api->set_workingMode(ZK);
    EXPECT_EQ(api->joinMode, 3);
    api->set_workingMode(ZK);
    // Set after the mode, the width stays, so the order of these two calls decides which value
    // holds.
    api->set_maxLutInputs(6);
    EXPECT_EQ(api->maxLutInputs, 6u);

    // Choosing a mode twice appends its names and aliases twice: two reset names become four and
    // one alias becomes two. Lists without repeats need a single call per mapper.
    QuildaApi nb;
    nb.set_workingMode(NB);
    nb.set_workingMode(NB);
    EXPECT_EQ(nb.globalResetNames, (StringList{"GRESET", "FROM_PAD_RST", "GRESET", "FROM_PAD_RST"}));
    ASSERT_EQ(nb.lutPinAliases.size(), 2u);
    for (const auto& alias : nb.lutPinAliases)
        EXPECT_EQ(alias, std::make_pair(String("C"), String("GCLK")));

    QuildaApi nb2;
    // The same pin C gets another alias here than under NB, CTRC instead of GCLK, and B gets one
    // as well. C's alias comes first.
    nb2.set_workingMode(NB2);
    EXPECT_EQ(nb2.lutPinAliases.front(), std::make_pair(String("C"), String("CTRC")));
    EXPECT_EQ(nb2.lutPinAliases.back(), std::make_pair(String("B"), String("CTRB")));

    // A number without settings of its own is still stored as the mode, but the LUT width stays 0
    // and joinMode stays -1. A stored mode therefore does not prove that the mapper was
    // configured.
    QuildaApi outside;
    outside.set_workingMode(static_cast<WorkingMode>(9));
    EXPECT_EQ(outside.workingMode, 9);
    EXPECT_EQ(outside.maxLutInputs, 0u);
    EXPECT_EQ(outside.joinMode, -1);
}

TEST_F(ApiTest, Setters)
{
    testing::internal::CaptureStdout();
    // Setters return 1 when they refuse a value and 0 when they take it. Both sides of the range 0
    // to 3 are tried, and each refusal prints one line.
    EXPECT_EQ(api->set_libraryMode(4), 1);
    EXPECT_EQ(api->set_libraryMode(-1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: Setting library mode: Mode must be 0, 1, 2 or 3.\n"
              "Error: Setting library mode: Mode must be 0, 1, 2 or 3.\n");
    EXPECT_EQ(api->set_libraryMode(3), 0);
    EXPECT_EQ(api->libraryMode, 3u);

    // An empty name is refused, but a repeated one is not: adding clk twice leaves two entries in
    // the list.
    EXPECT_EQ(api->add_clock_input(String()), 1);
    EXPECT_EQ(api->add_clock_input(String("clk")), 0);
    EXPECT_EQ(api->add_clock_input(String("clk")), 0);
    EXPECT_EQ(api->clocks->count, 2u);
    EXPECT_EQ(api->clocks->head->role, unsigned(CellPort::CLOCK));
    EXPECT_TRUE(api->hasUserClocks);

    // Arguments come as in main: entry 0 is the command's own name and is skipped, and the count
    // includes it. A count of 3 adds LE and LE2, then a count of 2 adds LE again, as repeats are
    // kept.
    const char* cells[] = {"zkm_setLeCells", "LE", "LE2"};
    api->setLeCells(3, cells);
    api->setLeCells(2, cells);
    EXPECT_EQ(api->leCells, (StringList{"LE", "LE2", "LE"}));

    // Of these, -r sets the reset switch, x and a lone - pass without a message, and --bogus is
    // reported while the call carries on.
    const char* switches[] = {"zkm_addToClockList", "-r", "x", "-", "--bogus"};
    testing::internal::CaptureStdout();
    api->addToClockList(5, switches);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nWARNING: Unknow command: --bogus\n");
    EXPECT_TRUE(api->resetsAsClocks);
    EXPECT_FALSE(api->setsAsClocks);
}

TEST_F(ApiTest, SecondaryOutput)
{
    // Split at the first '=' only, so the rest, LE=p, stays whole as the cell name.
    api->setSecondaryOutput(String("o=LE=p"));
    ASSERT_NE(api->secondaryOutput, nullptr);
    EXPECT_STREQ(api->secondaryOutput->name, "o");
    EXPECT_STREQ(api->secondaryOutput->cellName, "LE=p");
    EXPECT_EQ(api->secondaryOutput->direction, unsigned(CellPort::OUTPUT));
    // A second call replaces the earlier output instead of adding to it.
    api->setSecondaryOutput(String("q=F"));
    EXPECT_STREQ(api->secondaryOutput->name, "q");
    EXPECT_STREQ(api->secondaryOutput->cellName, "F");
    // Without '=' there is no cell name, and the field is null rather than empty text; readers
    // must check it before use.
    api->setSecondaryOutput(String("only"));
    EXPECT_EQ(api->secondaryOutput->cellName, nullptr);
}

TEST_F(ApiTest, InoutDataWarnings)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(api->setInoutTypeData(nullptr, "T", nullptr), 1);
    EXPECT_EQ(api->setInoutTypeData("n", nullptr, nullptr), 1);
    EXPECT_EQ(api->setInoutData("n", nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: Can't set inout data. Node name is empty.\n"
              "Warning: Can't set inout data. Type is empty.\n"
              "Warning: Can't set inout data. Cell is empty.\n");
    // Hiding warnings silences the message only; the call still fails with 1.
    log_mode = LOG_HIDE_WARNINGS;
    testing::internal::CaptureStdout();
    EXPECT_EQ(api->setInoutData(nullptr, "c"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_EQ(api->setInoutTypeData("n", "T", "P"), 0);
    EXPECT_TRUE(api->hasInoutTypeData);
    // The entries reuse port fields for other data: here wireName holds the type and cellName the
    // third argument, while in inoutData wireName holds the cell.
    EXPECT_STREQ(api->inoutTypeData->head->wireName, "T");
    EXPECT_STREQ(api->inoutTypeData->head->cellName, "P");
    EXPECT_EQ(api->setInoutData("n", "C"), 0);
    EXPECT_STREQ(api->inoutData->head->wireName, "C");
}

TEST_F(ApiTest, DebugTraceOfLifetime)
{
    log_mode = LOG_DEBUG;
    testing::internal::CaptureStdout();
    {
        // The inner scope ends the mapper's life while stdout is still captured, so the
        // destructor's trace lands in the same text.
        QuildaApi traced;
        traced.set_workingMode(NB);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match only at the start, which makes this a test for a prefix. The
    // destructor's trace is checked further down by two fragments, so lines between them may
    // change.
    EXPECT_EQ(out.rfind("Creating API... Creating API is successful.\nWorking mode setted: NB\n", 0), 0u) << out;
    EXPECT_NE(out.find("Destroying API... \n\tNodes list...\n\tBusses list...\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\tWires table...\n\tapi...\nDestroying API is successful.\n"), std::string::npos) << out;
}

TEST(TemplateData, CopiesKeepFlagsFindable)
{
    TemplateData empty;
    EXPECT_EQ(empty.type, 0);
    EXPECT_TRUE(empty.cell.empty());

    TemplateData t;
    t.flags.add(String("a"), true);
    t.flags.add(String("b"), false);
    TemplateData copy(t);
    TemplateData assigned;
    assigned = t;
    TemplateData moved;
    // Assigned from a temporary, so a move assignment is used if the type has one.
    moved = TemplateData(t);
    // Finding a flag by name must work in each copy, and the entry found must not be the one in t:
    // a copy that shared entries would change along with its source.
    for (TemplateData* c : {&copy, &assigned, &moved}) {
        ASSERT_NE(c->flags.getByName(String("a")), nullptr);
        EXPECT_TRUE(c->flags.getByName(String("a"))->value);
        ASSERT_NE(c->flags.getByName(String("b")), nullptr);
        EXPECT_NE(c->flags.getByName(String("b")), t.flags.getByName(String("b")));
    }
}

TEST(TemplateData, ToInstance)
{
    TemplateData t;
    t.cell = String("LE");
    t.libCell = String("LUT");
    t.instanceType = CellInstance::LE;
    t.role = 6;
    t.direction = CellPort::OUTPUT;
    t.flags.add(String("F"), true);
    // Directions 1 and 3 both end up among the inputs and direction 2 among the outputs. The 3 is
    // kept on the port, so it can still be told apart from a plain input.
    for (auto [name, cell, direction, role] : {std::tuple{"a", "I0", 1, 1}, std::tuple{"y", "O", 2, 1},
                                                std::tuple{"c", "CK", 3, 2}}) {
        TemplateData::PinData pin;
        pin.name = String(name);
        pin.cellName = String(cell);
        pin.direction = direction;
        pin.role = role;
        t.pins.push_back(pin);
    }
    const CellInstance e = t.toInstance();
    // A template describes a cell and not a placed one, so the instance name stays empty. The
    // template's cell becomes cell, its libCell becomes type, and its instanceType becomes kind.
    EXPECT_TRUE(e.name.empty());
    EXPECT_EQ(e.cell, "LE");
    EXPECT_EQ(e.type, "LUT");
    EXPECT_EQ(e.kind, unsigned(CellInstance::LE));
    EXPECT_EQ(e.role, 6u);
    EXPECT_EQ(e.direction, unsigned(CellPort::OUTPUT));
    EXPECT_FALSE(e.usesLut || e.usesReg || e.libItem);
    ASSERT_NE(e.flags.getByNameC(String("F")), nullptr);
    ASSERT_EQ(e.inputs->count, 2u);
    EXPECT_STREQ(e.inputs->head->name, "a");
    EXPECT_STREQ(e.inputs->head->cellName, "I0");
    EXPECT_STREQ(e.inputs->tail->name, "c");
    EXPECT_EQ(e.inputs->tail->direction, 3u);
    EXPECT_EQ(e.inputs->tail->role, 2u);
    ASSERT_EQ(e.outputs->count, 1u);
    EXPECT_STREQ(e.outputs->head->cellName, "O");
}

TEST(TemplateData, LookupByLibraryCell)
{
    QuildaApi api;
    TemplateData io;
    io.type = TemplateData::IO;
    io.libCell = String("IBUF");
    // With keyType 2 the template is found by its libCell. The one below with keyType 1 is not,
    // although its libCell is OBUF.
    io.keyType = 2;
    io.direction = 1;
    api.ioTemplates.push_back(io);
    // Two templates share IBUF; the lookup must return the one added first, known by direction 1.
    TemplateData second = io;
    second.direction = 2;
    api.ioTemplates.push_back(second);
    TemplateData keyedByCell = io;
    keyedByCell.keyType = 1;
    keyedByCell.libCell = String("OBUF");
    api.ioTemplates.push_back(keyedByCell);
    EXPECT_EQ(api.getTemplateByLibCell(TemplateData::IO, String("IBUF")).direction, 1);
    // A failed lookup returns a template of type 0, so callers test type rather than a pointer.
    EXPECT_EQ(api.getTemplateByLibCell(TemplateData::IO, String("OBUF")).type, 0);
    EXPECT_EQ(api.getTemplateByLibCell(TemplateData::IO, String("none")).type, 0);
    api.lutTemplate.type = TemplateData::LUT;
    // There is a single LUT template, and it is returned whatever name is asked for.
    EXPECT_EQ(api.getTemplateByLibCell(TemplateData::LUT, String("whatever")).type, TemplateData::LUT);
    EXPECT_EQ(api.getTemplateByLibCell(12, String("IBUF")).type, 0);
    // No fixture cleans up here, and the local mapper dies at the end of this test, so the global
    // must not go on pointing to it.
    g_api = nullptr;
}
