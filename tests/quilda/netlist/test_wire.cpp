// Wires and the wire table.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "netlist/CellInstance.h"
#include "netlist/LoadRemovalBatch.h"
#include "text/QuildaAlloc.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "text/strmap.h"
#include "netlist/wire.h"

namespace {

// Both strings go through strCopy, so the port never points at the caller's text. The returned
// pointer is the same object that was appended, so it stays usable for reaching the port directly.
CellPort* addPort(clist_io* list, const char* name, const char* wireName)
{
    CellPort* port = new CellPort();
    port->name = strCopy(name);
    port->wireName = strCopy(wireName);
    io_list_move_back(list, port);
    return port;
}

// Ports are appended in the order of the braces, and that order gives the port numbers the tests
// expect in loadPorts and driverPort: with inputs a, b, c the pin c is port 2. The element comes
// back by value, so its address may be given to a wire only once it sits in its final place.
CellInstance element(const char* name, std::initializer_list<std::pair<const char*, const char*>> inputs,
                     std::initializer_list<std::pair<const char*, const char*>> outputs)
{
    CellInstance e;
    e.name = String(name);
    for (const auto& in : inputs)
        addPort(e.inputs, in.first, in.second);
    for (const auto& out : outputs)
        addPort(e.outputs, out.first, out.second);
    return e;
}

// Tests here pass api.get() and g_api interchangeably although SetUp only constructs the object,
// so they rely on g_api pointing at it for the whole test.
struct WireTest : ::testing::Test
{
    void SetUp() override { api = std::make_unique<QuildaApi>(); }
    void TearDown() override
    {
        api.reset();
        // Without this, g_api would still point at the destroyed object when the next test starts.
        g_api = nullptr;
    }
    // Looks up by table key, which can differ from the wire's current name after a rename. A
    // missing key gives null.
    wire* get(const char* name) { return static_cast<wire*>(sm_get(api->wireTable, name)); }
    std::unique_ptr<QuildaApi> api;
};

// Owns a wire that belongs to no table. The destructor also runs when an ASSERT leaves the test
// early, so the wire is freed on that path too.
struct WireHolder
{
    wire* w = create_wire();
    ~WireHolder() { delete_wire(&w); }
};

} // namespace

TEST(Wire, LoadTablesGrow)
{
    WireHolder h;
    wire* w = h.w;
    w->set_name(w, "n");
    EXPECT_EQ(w->loadCapacity, 10u);
    EXPECT_EQ(w->driverPort, 0);
    std::vector<CellInstance> loads;
    for (int i = 0; i < 26; ++i)
        loads.push_back(element(("e" + std::to_string(i)).c_str(), {{"a", "n"}}, {}));
    // A second loop, because the wire keeps pointers to the elements: connecting while loads still
    // grows would leave them dangling when push_back reallocates the vector.
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(w->connectLoad(w, &loads[i], loads[i].inputs->head), 1);
        // The tenth load (i == 9) just fills the ten entries. Only the eleventh forces a growth,
        // to 25.
        if (i == 9)
            EXPECT_EQ(w->loadCapacity, 10u);
        if (i == 10)
            EXPECT_EQ(w->loadCapacity, 25u);
    }
    // The 26th load is one more than 25 entries can hold, which gives the second growth.
    EXPECT_EQ(w->loadCapacity, 62u);
    EXPECT_EQ(w->loadCount, 26u);

    // The tables' own block takes room for the loads held and half as many
    // again, not for the whole capacity: a wire of three loads asks for
    // four entries (a pointer and a port number each), not ten.
    WireHolder small;
    wire* s = small.w;
    s->set_name(s, "n");
    std::vector<std::size_t> asked;
    // The hook sees the size of each request. Returning false lets the allocation go on, returning
    // true makes it fail, so this one only records.
    const QuildaAllocFailHook previous = setQuildaAllocFailHook([&](std::size_t size) {
        asked.push_back(size);
        return false;
    });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s->connectLoad(s, &loads[i], loads[i].inputs->head), 1);
    setQuildaAllocFailHook(previous);
    // Comparing the whole vector also checks that there was exactly one request. Three loads and
    // half as many again, rounded down, make 3 + 1 = 4 entries, which is 4 * (8 + 4) = 48 bytes
    // with 8-byte pointers.
    EXPECT_EQ(asked, (std::vector<std::size_t>{4 * (sizeof(CellInstance*) + sizeof(std::int32_t))}));
    EXPECT_EQ(s->loadCapacity, 10u);
}

// The load and port tables stay paired through every growth (the first
// tables lie in the wire's own block, later ones in a block of their own),
// through removals and when a growth finds no memory.
TEST(Wire, LoadTablesKeepTheirEntriesWhenTheyGrow)
{
    WireHolder h;
    wire* w = h.w;
    w->set_name(w, "n");
    std::vector<CellInstance> loads;
    for (int i = 0; i < 160; ++i) {
        // Exactly one pin of each element is on "n", and its position is i % 3. The port number
        // can thus be worked out from the index, and a port table that slipped against the load
        // table shows up at once.
        const char* a = i % 3 == 0 ? "n" : "x";
        const char* b = i % 3 == 1 ? "n" : "x";
        const char* c = i % 3 == 2 ? "n" : "x";
        loads.push_back(element(("e" + std::to_string(i)).c_str(), {{"a", a}, {"b", b}, {"c", c}}, {}));
    }
    // An ASSERT in here returns from the lambda only; the test itself runs on after a failed
    // check.
    auto check = [&](std::uint32_t count) {
        ASSERT_EQ(w->loadCount, count);
        for (std::uint32_t i = 0; i < count; ++i) {
            ASSERT_EQ(w->loads[i], &loads[i]) << i;
            ASSERT_EQ(w->loadPorts[i], static_cast<std::int32_t>(i % 3)) << i;
        }
    };
    std::vector<std::uint32_t> capacities;
    // A changed loadCapacity marks a growth, so the entries are compared right after each one. The
    // empty list makes the first load count as a change as well.
    for (std::uint32_t i = 0; i < loads.size(); ++i) {
        ASSERT_EQ(w->connectLoad(w, &loads[i], nullptr), 1);
        if (capacities.empty() || capacities.back() != w->loadCapacity) {
            capacities.push_back(w->loadCapacity);
            check(i + 1);
        }
    }
    // Each capacity is two and a half times the one before, rounded down: 10, 25, 62 (from 62.5),
    // 155, 387 (from 387.5). The 160 loads are just enough to pass 155.
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{10, 25, 62, 155, 387}));
    check(160);

    // A growth without memory refuses the load and leaves the tables whole,
    // at each size where the tables move.
    WireHolder full;
    wire* f = full.w;
    f->set_name(f, "n");
    int refusals = 0;
    // Each load is first tried with every allocation failing. If the call needs no memory it
    // succeeds and the load is in; otherwise the same load is tried again with the hook restored,
    // so both paths end with i + 1 loads.
    for (std::uint32_t i = 0; i < 30; ++i) {
        const QuildaAllocFailHook previous = setQuildaAllocFailHook([](std::size_t) { return true; });
        const int refused = f->connectLoad(f, &loads[i], nullptr);
        setQuildaAllocFailHook(previous);
        // Despite the variable's name, 0 is the refusal: it holds what connectLoad returned, and 1
        // means the load was entered.
        if (refused == 0) {
            ++refusals;
            ASSERT_EQ(f->loadCount, i) << i;
            ASSERT_EQ(f->connectLoad(f, &loads[i], nullptr), 1) << i;
        }
        ASSERT_EQ(f->loadCount, i + 1);
        for (std::uint32_t k = 0; k <= i; ++k) {
            ASSERT_EQ(f->loads[k], &loads[k]) << i << "/" << k;
            ASSERT_EQ(f->loadPorts[k], static_cast<std::int32_t>(k % 3)) << i << "/" << k;
        }
    }
    EXPECT_EQ(f->loadCapacity, 62u);
    // A lower bound, since the tables may also ask for memory while loadCapacity stands still, as
    // the four-entry request for three loads shows.
    EXPECT_GE(refusals, 2) << "the growths to 25 and 62 need memory";
}

TEST(Wire, LoadsAndDrivers)
{
    WireHolder h;
    wire* w = h.w;
    w->set_name(w, "n");
    // Inputs 0 and 2 and output 1 are on "n"; b and y are on other wires and must be passed over.
    CellInstance twoPins = element("u", {{"a", "n"}, {"b", "m"}, {"c", "n"}}, {{"y", "x"}, {"z", "n"}});
    CellInstance other = element("v", {{"a", "n"}}, {});

    // A null port stands for every input of the element that is on this wire. The result is 1 for
    // success, not the number of entries, which is 2 here.
    EXPECT_EQ(w->connectLoad(w, &twoPins, nullptr), 1);
    EXPECT_EQ(w->loadCount, 2u);
    EXPECT_EQ(w->loadPorts[0], 0);
    EXPECT_EQ(w->loadPorts[1], 2);
    EXPECT_EQ(w->connectLoad(w, &twoPins, twoPins.inputs->head), 0) << "duplicate";
    EXPECT_EQ(w->connectLoad(w, &twoPins, twoPins.inputs->head->next), 0) << "port on another wire";
    EXPECT_EQ(w->connectLoad(w, nullptr, nullptr), 0) << "no element";
    EXPECT_EQ(w->connectLoad(w, &other, other.inputs->head), 1);
    EXPECT_EQ(w->loadCount, 3u);

    EXPECT_EQ(w->setDriver(w, &twoPins), 1);
    EXPECT_EQ(w->driver, &twoPins);
    // The element has one output and it is on another wire, so the expected 1 is the number of
    // outputs, one past the last valid port number.
    CellInstance noOutput = element("d", {}, {{"q", "other"}});
    EXPECT_EQ(w->setDriver(w, &noOutput), 1) << "no port on the wire: the output count";
    // An unset driver leaves driverPort at -1, while a new wire starts with 0. Only the driver
    // pointer tells whether the wire is driven.
    w->unsetDriver(w);
    EXPECT_EQ(w->driver, nullptr);
    EXPECT_EQ(w->driverPort, -1);

    // Removing one port's entry, then all of an element's, keeps the order.
    EXPECT_EQ(w->disconnectLoad(w, &twoPins, twoPins.inputs->tail), 1);
    EXPECT_EQ(w->loadCount, 2u);
    // The entries were twoPins/0, twoPins/2, other/0. Taking out the middle one must close the gap
    // without swapping the last entry into it.
    EXPECT_EQ(w->loads[0], &twoPins);
    EXPECT_EQ(w->loads[1], &other);
    // The entry returns at the end, so the two entries of twoPins now lie on either side of other.
    // The removal by element that follows has to find both, not just a run of neighbours.
    EXPECT_EQ(w->connectLoad(w, &twoPins, twoPins.inputs->tail), 1);
    EXPECT_EQ(w->disconnectLoad(w, &twoPins, nullptr), 1);
    EXPECT_EQ(w->loadCount, 1u);
    EXPECT_EQ(w->loads[0], &other);
    EXPECT_EQ(w->disconnectLoad(w, &twoPins, nullptr), 0);
    EXPECT_EQ(w->disconnectLoad(w, nullptr, nullptr), 0);
}

TEST(Wire, CopyRebuildsLoadsAndDriver)
{
    WireHolder h;
    wire* w = h.w;
    w->set_name(w, "n");
    CellInstance a = element("a", {{"i", "n"}, {"j", "n"}}, {});
    CellInstance d = element("d", {}, {{"o", "x"}, {"p", "n"}});
    w->connectLoad(w, &a, nullptr);
    w->setDriver(w, &d);
    wire* copy = copy_wire(w);
    EXPECT_STREQ(copy->name, "n");
    EXPECT_EQ(copy->driver, &d);
    // The copy refers to the same elements as the original and does not clone them. Port 1 is p,
    // the output on "n"; o at 0 is on another wire.
    EXPECT_EQ(copy->driverPort, 1);
    EXPECT_EQ(copy->loadCount, 2u);
    delete_wire(&copy);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(copy_wire(nullptr), nullptr);
}

TEST(Wire, PrintCallback)
{
    WireHolder h;
    h.w->set_name(h.w, "net");
    testing::internal::CaptureStdout();
    // The key passed in does not appear in the expected text; the printed name is the wire's own.
    sm_print_wire("key", h.w, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("Wire name :                    net\n") + "\tWire driver :         None\n" +
                  "\tWire load list :\n" + "\t                      None\n");
}

TEST_F(WireTest, EnteringElements)
{
    // The element is stored in the api before its ports are entered, because the wires keep its
    // address.
    api->elements.push_back(element("g", {{"a", "n1"}, {"b", "n2"}}, {{"y", "n3"}}));
    CellInstance* g = &api->elements.back();
    addLutPortsToWireTable(api.get(), g);
    addLutPortsToWireTable(api.get(), g); // a second time changes nothing
    ASSERT_NE(get("n1"), nullptr);
    EXPECT_EQ(get("n1")->loadCount, 1u);
    EXPECT_EQ(get("n2")->loads[0], g);
    EXPECT_EQ(get("n3")->driver, g);

    // Removal empties the wires' entries but leaves the wires in the table and the wire names on
    // the pins. That is why the element can be entered again below without any set-up.
    removeLutFromWireTable(api.get(), g);
    EXPECT_EQ(get("n1")->loadCount, 0u);
    EXPECT_EQ(get("n3")->driver, nullptr);
    EXPECT_STREQ(g->inputs->head->wireName, "n1");
    addLutPortsToWireTable(api.get(), g);
    EXPECT_EQ(get("n1")->loadCount, 1u);
    removeLutFromWireTable(nullptr, g);
}

TEST_F(WireTest, ReconnectingPorts)
{
    api->elements.push_back(element("g", {{"a", "n1"}}, {{"y", "old"}}));
    CellInstance* g = &api->elements.back();
    addLutPortsToWireTable(api.get(), g);

    // Reconnecting the driving port leaves the old wire undriven in the table.
    WireHolder fresh;
    fresh.w->set_name(fresh.w, "new");
    // Only the name of fresh.w matters: the table finds or makes its own wire called "new", so the
    // caller's wire stays with its holder.
    connectWireToPin(g_api, g, g->outputs->head, fresh.w);
    EXPECT_STREQ(g->outputs->head->wireName, "new");
    ASSERT_NE(get("old"), nullptr);
    EXPECT_EQ(get("old")->driver, nullptr);
    ASSERT_NE(get("new"), nullptr);
    EXPECT_NE(get("new"), fresh.w) << "the table makes its own wire";
    EXPECT_EQ(get("new")->driver, g);

    // After this g both drives "new" and is a load of it, which the table must allow.
    connectWireToPin(g_api, g, g->inputs->head, fresh.w);
    EXPECT_EQ(get("n1")->loadCount, 0u);
    EXPECT_EQ(get("new")->loadCount, 1u);

    CellInstance stranger = element("s", {{"a", "z"}}, {});
    connectWireToPin(g_api, g, stranger.inputs->head, fresh.w); // not a port of g
    EXPECT_STREQ(stranger.inputs->head->wireName, "z");

    // The pin does not exist, yet the wire named in the call is still made.
    connectWireToPinByName(g_api, g, "missing", "created");
    EXPECT_NE(get("created"), nullptr);
    connectWireToPinByName(g_api, g, "a", "n1");
    EXPECT_EQ(get("n1")->loads[0], g);
    EXPECT_EQ(get("new")->loadCount, 0u);
}

TEST_F(WireTest, ReconnectingRenamesInsideIpBlocks)
{
    CellInstance ip = element("ip", {{"a", "old"}}, {});
    CellInstance inner = element("inner", {{"x", "old"}, {"w", "old"}}, {{"o", "old"}});
    ip.subInstances.push_back(inner);
    api->elements.push_back(ip);
    CellInstance* stored = &api->elements.back();
    addLutPortsToWireTable(api.get(), stored);
    connectWireToPinByName(g_api, stored, "a", "new");
    // Both push_backs copied their element, so the new names must be read through the stored one;
    // the local ip and inner are separate objects.
    const CellInstance& sub = stored->subInstances.front();
    EXPECT_STREQ(sub.inputs->head->wireName, "new");
    EXPECT_STREQ(sub.inputs->head->next->wireName, "old") << "only the first input";
    EXPECT_STREQ(sub.outputs->head->wireName, "new");
}

TEST_F(WireTest, RenameKeepsTheTableKey)
{
    api->elements.push_back(element("u", {{"a", "n"}, {"b", "n"}}, {}));
    api->elements.push_back(element("d", {}, {{"y", "n"}}));
    // Entered only after both elements are stored, so that "n" has its loads and its driver when
    // the rename walks them to rewrite their pins.
    for (CellInstance& e : api->elements)
        addLutPortsToWireTable(api.get(), &e);
    wire* w = get("n");
    w->rename(w, "m");
    EXPECT_STREQ(w->name, "m");
    EXPECT_STREQ(api->elements.front().inputs->head->wireName, "m");
    EXPECT_STREQ(api->elements.front().inputs->tail->wireName, "m");
    EXPECT_STREQ(api->elements.back().outputs->head->wireName, "m");
    // The wire and its pins now say "m", but the table still files it under "n", so a lookup by
    // the pins' wire name finds nothing.
    EXPECT_EQ(get("n"), w);
    EXPECT_EQ(get("m"), nullptr);
    w->rename(w, nullptr);
    EXPECT_STREQ(w->name, "m");
}

// A wire made by the table holds its first name in its own block; new
// names (also the wire's own, and none) replace it.
TEST_F(WireTest, NamesOfTableWires)
{
    wire* w = wireNamed(api.get(), "first");
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->name, "first");
    // The argument points into the very storage being replaced, so set_name must not give up the
    // old text before it has read the new one. The same call is repeated below once a longer name
    // has taken the first one's place.
    w->set_name(w, w->name);
    EXPECT_STREQ(w->name, "first");
    w->set_name(w, "a much longer second name than the first");
    EXPECT_STREQ(w->name, "a much longer second name than the first");
    w->set_name(w, w->name);
    EXPECT_STREQ(w->name, "a much longer second name than the first");
    w->set_name(w, "");
    EXPECT_EQ(w->name, nullptr);
    w->set_name(w, "third");
    wire* copy = copy_wire(w);
    EXPECT_STREQ(copy->name, "third");
    delete_wire(&copy);
    EXPECT_EQ(wireNamed(api.get(), "first"), w) << "the table key stays";
    wire* unnamed = wireNamed(api.get(), "");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->name, nullptr);
}

TEST_F(WireTest, LutPinAliases)
{
    api->set_workingMode(NB2);
    EXPECT_EQ(getAliasForLutPin(api.get(), String("C")), "CTRC");
    EXPECT_EQ(getAliasForLutPin(api.get(), String("B")), "CTRB");
    // The match is exact in case: "C" gives CTRC, "c" does not.
    EXPECT_EQ(getAliasForLutPin(api.get(), String("c")), "");
    EXPECT_EQ(getAliasForLutPin(nullptr, String("C")), "");
}

// Both sides of the (load, port) set kept by wires with many loads: the
// duplicate check refuses a second entry, and entries removed one by one or
// in bulk can be entered again; below and above the size where the set is
// built.
TEST(Wire, ManyLoadsRefuseDuplicatesAndFollowRemovals)
{
    // The set is expected from 64 loads on, so 5 and 63 take the path without it, 64 sits on the
    // boundary, and 200 and 1500 are well past it.
    for (int count : {5, 63, 64, 200, 1500}) {
        SCOPED_TRACE(count);
        WireHolder h;
        wire* w = h.w;
        w->set_name(w, "clk");
        std::vector<CellInstance> loads;
        // The clock pin comes second, so the entries carry port 1 and not the 0 that an unset port
        // number could match by chance.
        for (int i = 0; i < count; ++i)
            loads.push_back(element(("f" + std::to_string(i)).c_str(), {{"d", "x"}, {"c", "clk"}}, {}));
        for (CellInstance& e : loads)
            ASSERT_EQ(w->connectLoad(w, &e, e.inputs->tail), 1);
        EXPECT_EQ(w->loadCapacity >= static_cast<std::uint32_t>(count), true);
        for (CellInstance& e : loads)
            EXPECT_EQ(w->connectLoad(w, &e, e.inputs->tail), 0) << "duplicate of " << e.name;
        EXPECT_EQ(w->connectLoad(w, &loads[0], nullptr), 0) << "duplicate through the element";
        EXPECT_EQ(w->loadCount, static_cast<std::uint32_t>(count));

        // One removed by port: it may come again, at the end.
        EXPECT_EQ(w->disconnectLoad(w, &loads[1], loads[1].inputs->tail), 1);
        EXPECT_EQ(w->connectLoad(w, &loads[1], loads[1].inputs->tail), 1);
        EXPECT_EQ(w->loads[w->loadCount - 1], &loads[1]);

        // Every third removed in one pass: the others keep their order.
        std::unordered_set<const CellInstance*> gone;
        // Index 1 is not a multiple of three, so the load that was just moved to the end is never
        // among those removed.
        for (int i = 0; i < count; i += 3)
            gone.insert(&loads[i]);
        // Each element has one pin on the wire, so the entries removed are as many as the elements
        // in the set.
        EXPECT_EQ(disconnectLoads_wire(w, gone), gone.size());
        std::vector<const CellInstance*> expected;
        for (int i = 0; i < count; ++i) {
            // Load 1 is left out here and appended after the loop, because its re-entry put it
            // last. With five loads the wire held 0, 2, 3, 4, 1; without 0 and 3 that leaves 2, 4,
            // 1.
            if (i != 1 && !gone.count(&loads[i]))
                expected.push_back(&loads[i]);
        }
        if (!gone.count(&loads[1]))
            expected.push_back(&loads[1]);
        ASSERT_EQ(w->loadCount, expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(w->loads[i], expected[i]) << i;
            EXPECT_EQ(w->loadPorts[i], 1) << i;
        }
        EXPECT_EQ(disconnectLoads_wire(w, gone), 0u) << "already gone";
        EXPECT_EQ(disconnectLoads_wire(w, {}), 0u);
        EXPECT_EQ(disconnectLoads_wire(nullptr, gone), 0u);
        // The removed ones enter again, once.
        for (const CellInstance* e : gone) {
            // The set holds const pointers because disconnectLoads_wire takes them so. The
            // elements in loads are not const, so casting it away is allowed.
            CellInstance* load = const_cast<CellInstance*>(e);
            EXPECT_EQ(w->connectLoad(w, load, load->inputs->tail), 1);
            EXPECT_EQ(w->connectLoad(w, load, load->inputs->tail), 0);
        }
        // Only the count is compared, since an unordered_set gives the loads back in no fixed
        // order.
        EXPECT_EQ(w->loadCount, static_cast<std::uint32_t>(count));
    }
}

// Held removals against removals at once, over random runs of connects and
// removals (by port, by element, two pins of one element on the wire, plain
// removals and compactions while holes stand): the live entries keep the
// order of the at-once wire throughout, and after the batch closes both
// wires are equal entry for entry. Wires below the index size remove at once.
TEST(Wire, HeldRemovalsKeepTheOrderOfRemovalsAtOnce)
{
    for (int count : {20, 64, 300}) {
        SCOPED_TRACE(count);
        std::vector<CellInstance> elements;
        for (int i = 0; i < count; ++i) {
            // Every seventh element enters twice, so a wire has more entries than elements: 20
            // elements give 23, still below 64, and 64 elements give 74.
            if (i % 7 == 0) // both pins on the net
                elements.push_back(element(("g" + std::to_string(i)).c_str(), {{"a", "net"}, {"b", "net"}}, {}));
            else
                elements.push_back(element(("f" + std::to_string(i)).c_str(), {{"d", "x"}, {"c", "net"}}, {}));
        }
        // Both wires list the same elements. This works because removing a load does not touch the
        // pin's wire name, so a pin taken off either wire can be connected again.
        WireHolder held, atOnce;
        for (wire* w : {held.w, atOnce.w}) {
            w->set_name(w, "net");
            for (CellInstance& e : elements)
                ASSERT_EQ(w->connectLoad(w, &e, nullptr), 1);
        }
        QuildaApi api;
        auto live = [](const wire* w) {
            std::vector<std::pair<const CellInstance*, std::int32_t>> entries;
            for (std::uint32_t i = 0; i < w->loadCount; ++i) {
                // loadCount includes the holes, so a walk over the table while a batch is open
                // must skip null loads. A hole also has port -1.
                if (w->loads[i])
                    entries.emplace_back(w->loads[i], w->loadPorts[i]);
                else
                    EXPECT_EQ(w->loadPorts[i], -1) << "a hole at " << i;
            }
            return entries;
        };
        // The seed is fixed per size, so a failing run repeats exactly, and the step number in the
        // message is enough to find the spot.
        std::mt19937 random(static_cast<unsigned>(count));
        bool sawHoles = false;
        {
            // The batch registers itself in api.loadRemovals, where disconnectLoadHeld finds it.
            // Leaving the block destroys it, which closes the holes and clears that pointer, so
            // the wires are declared outside to outlive it.
            LoadRemovalBatch batch(&api);
            EXPECT_EQ(api.loadRemovals, &batch);
            for (int step = 0; step < 4 * count; ++step) {
                CellInstance& e = elements[random() % elements.size()];
                // For an element with both pins on the net the tail is only b, so a removal by
                // port leaves the entry of a, while a null port takes both.
                CellPort* port = random() % 2 ? e.inputs->tail : nullptr;
                switch (random() % 8) {
                case 0:
                case 1:
                case 2: // removal
                    ASSERT_EQ(disconnectLoadHeld(&api, held.w, &e, port),
                              atOnce.w->disconnectLoad(atOnce.w, &e, port)) << step;
                    break;
                case 3: // removal at once on the held wire
                    ASSERT_EQ(held.w->disconnectLoad(held.w, &e, port), atOnce.w->disconnectLoad(atOnce.w, &e, port));
                    break;
                // One draw in eight on every fifth step is about one compaction in 40 steps,
                // roughly 30 over the 1200 steps of the largest size, so holes have time to pile
                // up in between.
                case 4:
                    if (step % 5 == 0)
                        batch.compact();
                    break;
                default: // back at the end
                    ASSERT_EQ(held.w->connectLoad(held.w, &e, port), atOnce.w->connectLoad(atOnce.w, &e, port));
                    break;
                }
                ASSERT_EQ(live(held.w), live(atOnce.w)) << "step " << step;
                sawHoles = sawHoles || loadHoles_wire(held.w) > 0;
            }
            // Checked in both directions: the small wire must never have shown a hole, and the
            // larger ones must have, or the run would not have tested held removals.
            EXPECT_EQ(sawHoles, count >= 64);
        }
        EXPECT_EQ(api.loadRemovals, nullptr);
        EXPECT_EQ(loadHoles_wire(held.w), 0u);
        ASSERT_EQ(held.w->loadCount, atOnce.w->loadCount);
        // Unlike live(), this compares the raw tables, so a leftover hole or a shifted entry would
        // show.
        for (std::uint32_t i = 0; i < held.w->loadCount; ++i) {
            EXPECT_EQ(held.w->loads[i], atOnce.w->loads[i]) << i;
            EXPECT_EQ(held.w->loadPorts[i], atOnce.w->loadPorts[i]) << i;
        }
        // Without a batch the removal happens at once.
        CellInstance& first = elements[1];
        // The result is ignored because the random run may have left this load on the wire; either
        // way it is listed once afterwards. Element 1 has a single pin on the net, so the removal
        // lowers the count by exactly one.
        held.w->connectLoad(held.w, &first, nullptr);
        const std::uint32_t before = held.w->loadCount;
        EXPECT_EQ(disconnectLoadHeld(&api, held.w, &first, nullptr), 1);
        EXPECT_EQ(held.w->loadCount, before - 1);
    }
}
