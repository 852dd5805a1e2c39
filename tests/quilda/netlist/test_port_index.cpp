// The name index of port lists (module ports, nodes, declared buses): the
// same answer as a scan of the list, whatever was done to the list between
// two lookups.
#include <gtest/gtest.h>

#include <cstdlib>

#include "netlist/PortListIndex.h"
#include "text/strUtil.h"

namespace {

CellPort* append(clist_io* list, const char* name)
{
    CellPort* port = new CellPort();
    port->name = strCopy(name);
    io_list_move_back(list, port);
    return port;
}

struct PortIndexTest : ::testing::Test
{
    clist_io* list = create_clist_io();
    PortListIndex index;
    ~PortIndexTest() override { io_list_delete(&list); }

    // The index agrees with the list's own first-of-name scan.
    void expectAsScan(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            EXPECT_EQ(index.find(list, name), io_list_get_by_name(list, name)) << name;
    }
};

} // namespace

TEST_F(PortIndexTest, FollowsAppendsAndRebuildsAfterOtherChanges)
{
    EXPECT_EQ(index.find(list, "a"), nullptr) << "empty list";
    EXPECT_EQ(index.find(nullptr, "a"), nullptr);
    EXPECT_EQ(index.find(list, nullptr), nullptr);

    CellPort* a = append(list, "a");
    CellPort* b = append(list, "b");
    append(list, "a"); // a second port of that name: the first is found
    EXPECT_EQ(index.find(list, "a"), a);
    EXPECT_EQ(index.find(list, "b"), b);

    // Appended after the first lookup, one and several at a time.
    CellPort* c = append(list, "c");
    EXPECT_EQ(index.find(list, "c"), c);
    for (const char* name : {"d", "e", "f"})
        append(list, name);
    expectAsScan({"a", "b", "c", "d", "e", "f", "g"});

    // A port removed from the middle, then the last removed and another
    // appended (same length).
    io_list_erase(list, b);
    expectAsScan({"a", "b", "c", "f"});
    io_list_erase_last(list);
    append(list, "g");
    expectAsScan({"a", "f", "g"});

    // The first "a" removed: the other takes its place.
    io_list_erase(list, a);
    expectAsScan({"a", "c", "g"});
    EXPECT_NE(index.find(list, "a"), nullptr);

    // Renamed in place.
    std::free(c->name);
    c->name = strCopy("renamed");
    expectAsScan({"c", "renamed"});

    // Two ports of one name exchanged: the other one is now the first.
    CellPort* firstG = io_list_get_by_name(list, "g");
    CellPort* secondG = append(list, "g");
    append(list, "h"); // the exchange leaves length and last port as they were
    EXPECT_EQ(index.find(list, "g"), firstG);
    io_list_swap(list, firstG, secondG);
    expectAsScan({"a", "g", "renamed"});
    EXPECT_EQ(index.find(list, "g"), secondG);

    io_list_clear(list);
    expectAsScan({"a", "c", "g", "renamed"});
    CellPort* again = append(list, "a");
    EXPECT_EQ(index.find(list, "a"), again);
}
