// zkm_addBuffer: the recorded requests and the buffers they put on the
// matching connections.
#include "MapTestSupport.h"
#include "passes/QuildaFlow.h"

using AddedBuffers = MapTest;

namespace {

// Library text for one more cell, BUFX, of kind LE with input I0 and output O. The kind matters: a
// request whose load word is LE also matches the buffers it has just made, which
// SelfMatchingRequestsEnd depends on.
const char* const bufferLibrary = "zk_lib_cell BUFX LE {\n\tI0=I0\n\tO=O\n} {\n} {\n\t+f \"O = I0\"\n}\n";

// One LUT on net n (bus bit d[2] with `bus`) driving the data pins of three
// flip-flops; the LUT typed LUT4 and the flip-flops DFF.
std::string fanout(bool bus)
{
    // The bus form is there for the derived names: the index has to stay at the end, so d[2] gives
    // d_BUFFER_0[2] and not d[2]_BUFFER_0.
    const std::string n = bus ? "d[2]" : "n";
    return moduleText("m", {"input clk", "input a", "input b", "output [2:0] q"},
                      std::string(bus ? "  wire [2:0] d;\n" : "  wire n;\n") +
                          lutCell("l", "4'h8", "{ a, b }", n) + dffCell("f0", "clk", n, "q[0]") +
                          dffCell("f1", "clk", n, "q[1]") + dffCell("f2", "clk", n, "q[2]"));
}

struct Loaded
{
    std::vector<std::string> names;
    std::vector<std::string> wires;
};

} // namespace

// Applies single requests without running the whole flow. A test calls read() first, because
// apply() and buffers() work on the netlist in g_api; zkm_destroy followed by another read()
// starts over within one test.
class AddedBufferRun : public AddedBuffers
{
protected:
    void SetUp() override
    {
        AddedBuffers::SetUp();
        library = readText(demoFile("sketch_lib.tcl")) + bufferLibrary;
    }

    void read(bool bus = false)
    {
        readOnly(fanout(bus), sketchSettings(), library);
        // The types are written straight into the elements, so that requests can name LUT4 and DFF
        // without a mapping run.
        element("l")->type = "LUT4";
        for (const char* f : {"f0", "f1", "f2"})
            element(f)->type = "DFF";
        // Has to follow the type changes, so that lookups by type do not use a map made before
        // them; a test that retypes an element later repeats this call.
        g_api->elements.resetMap();
    }

    // Records the request and applies it; returns what was printed.
    std::string apply(std::vector<const char*> words, unsigned* moved = nullptr)
    {
        words.insert(words.begin(), "zkm_addBuffer");
        // The size is compared before and after because back() below is this request only if
        // exactly one was added.
        const std::size_t before = g_api->addedBuffers.size();
        flowAddBuffer(*g_api, static_cast<int>(words.size()), words.data());
        EXPECT_EQ(g_api->addedBuffers.size(), before + 1);
        // Text still waiting in the stdio buffer would otherwise be written after the redirection
        // and show up in the captured output.
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        const unsigned n = applyBufferRequest(g_api, g_api->addedBuffers.back());
        if (moved)
            *moved = n;
        return testing::internal::GetCapturedStdout();
    }

    std::vector<std::string> buffers()
    {
        std::vector<std::string> names;
        for (const CellInstance& e : g_api->elements) {
            if (e.type == String("BUFX"))
                names.push_back(e.name.c_str());
        }
        return names;
    }

    std::string library;
};

TEST_F(AddedBuffers, RecordingTable)
{
    // Each row gives the words after the command name and the request they must produce; the two
    // numbers are copyBuffer and inverted. The last of -buf and -inv wins, an option is not taken
    // as a buffer type (-buf -copybuf leaves it empty), unknown words are skipped, and a:b:c keeps
    // a as the name and c as the pin.
    struct Case
    {
        std::vector<const char*> words;
        AddElementCommandData expected;
    } cases[] = {
        {{"LUT4", "DFF", "-buf", "BUFX"}, {"LUT4", "", "DFF", "", "BUFX", 0, 0}},
        {{"LUT4:Q", "DFF:D", "-inv", "INVX", "-copybuf"}, {"LUT4", "Q", "DFF", "D", "INVX", 1, 1}},
        {{"LUT4", "DFF", "-buf", "-copybuf"}, {"LUT4", "", "DFF", "", "", 1, 0}},
        {{"LUT4", "DFF", "-inv", "INVX", "-buf", "BUFX"}, {"LUT4", "", "DFF", "", "BUFX", 0, 0}},
        {{"LUT4", "DFF", "-x", "extra", "-buf", "BUFX"}, {"LUT4", "", "DFF", "", "BUFX", 0, 0}},
        {{"LUT4:", ":Q", "-buf", "BUFX"}, {"LUT4", "", "", "Q", "BUFX", 0, 0}},
        {{"a:b:c", "DFF"}, {"a", "c", "DFF", "", "", 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<const char*> words = c.words;
        words.insert(words.begin(), "zkm_addBuffer");
        QuildaApi a;
        // With no global api, the request can only be recorded in the object that is passed in.
        g_api = nullptr;
        EXPECT_EQ(flowAddBuffer(a, static_cast<int>(words.size()), words.data()), 0);
        // Asserted, because front() on an empty list is undefined.
        ASSERT_EQ(a.addedBuffers.size(), 1u);
        const AddElementCommandData& r = a.addedBuffers.front();
        const AddElementCommandData& e = c.expected;
        SCOPED_TRACE(std::string(c.words[0]) + " " + c.words[1]);
        EXPECT_EQ(r.driverName, e.driverName);
        EXPECT_EQ(r.driverPin, e.driverPin);
        EXPECT_EQ(r.loadName, e.loadName);
        EXPECT_EQ(r.loadPin, e.loadPin);
        EXPECT_EQ(r.bufferType, e.bufferType);
        EXPECT_EQ(r.copyBuffer, e.copyBuffer);
        EXPECT_EQ(r.inverted, e.inverted);
    }
    // Through the shell: the command no longer fails.
    run("zkm_addBuffer LUT4 DFF -buf BUFX");
    // One request, not eight: the rows above were recorded in their own local objects.
    EXPECT_EQ(api().addedBuffers.size(), 1u);
}

// Without -copybuf one buffer serves all matching loads. Net n goes from three loads to one, the
// buffer's I0, and the three flip-flops move to n_BUFFERED_0.
TEST_F(AddedBufferRun, SharedBuffer)
{
    read();
    unsigned moved = 0;
    EXPECT_EQ(apply({"LUT4", "DFF", "-buf", "BUFX"}, &moved), "");
    EXPECT_EQ(moved, 3u);
    EXPECT_EQ(buffers(), std::vector<std::string>{"n_BUFFER_0"});
    EXPECT_EQ(pinWire(element("n_BUFFER_0"), "I0"), "n");
    EXPECT_EQ(pinWire(element("n_BUFFER_0"), "O"), "n_BUFFERED_0");
    for (const char* f : {"f0", "f1", "f2"})
        EXPECT_EQ(pinWire(element(f), "d"), "n_BUFFERED_0") << f;
    EXPECT_EQ(net("n")->loadCount, 1u);
    EXPECT_EQ(net("n_BUFFERED_0")->loadCount, 3u);
    EXPECT_EQ(wireTableProblems(g_api), "");
}

// With -copybuf each flip-flop gets its own buffer, numbered in load order. Net n still has three
// loads, but they are now the buffer inputs.
TEST_F(AddedBufferRun, CopiedBuffers)
{
    read();
    apply({"LUT4", "DFF", "-buf", "BUFX", "-copybuf"});
    EXPECT_EQ(buffers(), (std::vector<std::string>{"n_BUFFER_0", "n_BUFFER_1", "n_BUFFER_2"}));
    EXPECT_EQ(pinWire(element("f0"), "d"), "n_BUFFERED_0");
    EXPECT_EQ(pinWire(element("f1"), "d"), "n_BUFFERED_1");
    EXPECT_EQ(pinWire(element("f2"), "d"), "n_BUFFERED_2");
    EXPECT_EQ(net("n")->loadCount, 3u);
    EXPECT_EQ(wireTableProblems(g_api), "");
}

TEST_F(AddedBufferRun, FiltersAndBusNames)
{
    // A pin after the colon must be the one on the wire: the LUT drives n from O, so LUT4:Q finds
    // nothing, and the clk pins of the flip-flops are not on n. The word LE matches by kind,
    // whatever the type.
    struct Case
    {
        std::vector<const char*> words;
        bool bus;
        std::vector<std::string> made;
        bool warned;
    } cases[] = {
        {{"LUT4:O", "DFF:d", "-buf", "BUFX"}, false, {"n_BUFFER_0"}, false},
        {{"LUT4:Q", "DFF", "-buf", "BUFX"}, false, {}, true},
        {{"LUT4", "DFF:clk", "-buf", "BUFX"}, false, {}, true},
        {{"LE", "LE", "-buf", "BUFX"}, false, {"n_BUFFER_0"}, false},
        {{"LUT4", "DFF", "-buf", "BUFX"}, true, {"d_BUFFER_0[2]"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.words[0]) + " " + c.words[1]);
        // Done at the start of a round and not at its end, so that the netlist of the last row,
        // the bus one, is still there for the check after the loop.
        run("zkm_destroy");
        read(c.bus);
        const std::string out = apply(c.words);
        EXPECT_EQ(buffers(), c.made);
        EXPECT_EQ(out.find("Warning: Creating additional buffer: No connection from") != std::string::npos, c.warned)
            << out;
        EXPECT_EQ(wireTableProblems(g_api), "");
    }
    EXPECT_EQ(pinWire(element("d_BUFFER_0[2]"), "O"), "d_BUFFERED_0[2]");
    // A wire driven by a buffer of the request's type is never buffered.
    run("zkm_destroy");
    read();
    // The LUT now matches the driver word and the flip-flops match the load word, yet the request
    // is turned down with the warning; the one BUFX found afterwards is l itself.
    element("l")->type = "BUFX";
    g_api->elements.resetMap();
    EXPECT_NE(apply({"BUFX", "DFF", "-buf", "BUFX"}).find("No connection from 'BUFX' to 'DFF'"), std::string::npos);
    EXPECT_EQ(buffers(), std::vector<std::string>{"l"});
}

// A load word that names the buffer's own cell or type: the buffers the
// request makes are loads of the wire too, and are never matched again.
TEST_F(AddedBufferRun, SelfMatchingRequestsEnd)
{
    for (const char* copy : {"", "-copybuf"}) {
        for (const char* load : {"LE", "BUFX"}) {
            SCOPED_TRACE(std::string(load) + " " + copy);
            run("zkm_destroy");
            read();
            std::vector<const char*> words{"LUT4", load, "-buf", "BUFX"};
            if (*copy)
                words.push_back(copy);
            apply(words);
            // The three flip-flops match LE by kind, giving three copies or one shared buffer. No
            // load of n has type BUFX when the request starts, so that word gives none.
            const std::size_t expected = std::string(load) == "BUFX" ? 0 : *copy ? 3 : 1;
            EXPECT_EQ(buffers().size(), expected);
            for (const std::string& b : buffers()) {
                // A buffer matched as a load of its own request would be moved to its own output
                // net, leaving I0 and O on the same wire.
                EXPECT_NE(pinWire(element(b.c_str()), "I0"), pinWire(element(b.c_str()), "O")) << b;
                EXPECT_EQ(pinWire(element(b.c_str()), "I0"), "n") << b;
            }
            for (const char* f : {"f0", "f1", "f2"})
                EXPECT_EQ(pinWire(element(f), "d").rfind("n_BUFFERED_", 0) == 0, expected > 0) << f;
            EXPECT_EQ(wireTableProblems(g_api), "");
        }
    }
}

TEST_F(AddedBufferRun, MissingBufferTypeStops)
{
    read();
    // Recording accepts the unknown type; it is looked up only when the request is applied, which
    // is where the stop comes.
    const char* words[] = {"zkm_addBuffer", "LUT4", "DFF", "-buf", "NOPE"};
    flowAddBuffer(*g_api, 5, words);
    auto [status, out] = expectStop([&] { applyBufferRequest(g_api, g_api->addedBuffers.back()); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Error: Creating additional buffer: Element 'NOPE' not found.\n");
    EXPECT_EQ(g_api, nullptr);
}

// The flow applies the requests in order after the supply drivers.
TEST_F(AddedBuffers, FlowAppliesRequests)
{
    const std::string library = readText(demoFile("sketch_lib.tcl")) + bufferLibrary;
    // The request is part of the settings here, and its load word is _DFF_P_ because nothing
    // retypes the flip-flops to DFF as read() does.
    map(fanout(false), withJoinMode(sketchSettings(), 0) + "zkm_addBuffer LE _DFF_P_:d -buf BUFX\n", library);
    ASSERT_NE(element("n_BUFFER_0"), nullptr);
    EXPECT_EQ(pinWire(element("f1"), "d"), "n_BUFFERED_0");
    EXPECT_EQ(wireTableProblems(g_api), "");
}
