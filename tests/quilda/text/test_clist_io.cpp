// Cell ports and port lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "QuildaTestSupport.h"
#include "text/clist_io.h"
#include "text/clist_pchar.h"
#include "text/strUtil.h"
#include "text/TextPool.h"
#include "text/strmap.h"

namespace {

using Strings = std::vector<std::string>;

// Checks CellPort and the doubly linked list that holds it: copying, pooled texts, linking and
// unlinking, swapping, sorting, searching and printing. The helpers build ports with strCopy texts
// and move them into a list, which owns them from then on. Tests mostly read a list back through
// walk, which also verifies the backward links, the count and the two end pointers, so a check of
// order is a check of structure too. Ports that were removed, popped or unlinked belong to the
// test again and must be deleted there, while erasing, clearing or deleting the list destroys the
// ports it still holds.
CellPort* makePort(const char* name, const char* wire = nullptr, const char* cell = nullptr)
{
    auto* p = new CellPort();
    p->name = strCopy(name);
    p->wireName = strCopy(wire);
    p->cellName = strCopy(cell);
    return p;
}

// Moves the new ports rather than pushing them, because a push would store a copy and leave the
// original to be deleted here. The caller releases everything with one io_list_delete.
clist_io* listOf(std::initializer_list<const char*> names)
{
    clist_io* list = create_clist_io();
    for (const char* n : names)
        io_list_move_back(list, makePort(n));
    return list;
}

std::vector<std::string> walk(const clist_io* list)
{
    return walkList(list, [](const CellPort* n) { return n->name; });
}

// Overwrites dimensionCount and arrayDims without releasing earlier values, so use it only on a
// port that has no ranges yet. The table and its pairs come from malloc and must be released with
// free. The pair {7, 0} becomes arrayDims[0][0] = 7 and arrayDims[0][1] = 0.
void setRanges(CellPort* p, std::initializer_list<std::pair<int, int>> ranges)
{
    p->dimensionCount = static_cast<unsigned>(ranges.size());
    p->arrayDims = static_cast<std::int32_t**>(std::malloc(sizeof(std::int32_t*) * ranges.size()));
    int i = 0;
    for (const auto& r : ranges) {
        p->arrayDims[i] = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * 2));
        p->arrayDims[i][0] = r.first;
        p->arrayDims[i][1] = r.second;
        ++i;
    }
}

} // namespace

// Each field set here gets a value other than that of a blank port, so a field that the copy
// constructor leaves out shows up as a mismatch.
TEST(ClistIo, DeepCopyOutlivesTheSource)
{
    CellPort* source = makePort("data", "w1", "data3");
    source->busName = strCopy("bus");
    source->direction = CellPort::INOUT;
    source->role = CellPort::RESET;
    source->isBus = 1;
    source->isBusBit = 1;
    source->frontArray = 1;
    source->pinKind = 2;
    source->brackets[0] = '<';
    source->brackets[1] = '>';
    // One falling range, one rising range with a negative bound and one of a single element: the
    // bounds must be copied as they are, neither sorted nor made unsigned.
    setRanges(source, {{7, 0}, {-1, 2}, {3, 3}});

    CellPort* copy = new CellPort(*source);
    // The source goes before anything is compared. A copy that shared a text or the range table
    // would now point to freed memory.
    delete source;

    EXPECT_STREQ(copy->name, "data");
    EXPECT_STREQ(copy->busName, "bus");
    EXPECT_STREQ(copy->wireName, "w1");
    EXPECT_STREQ(copy->cellName, "data3");
    EXPECT_EQ(copy->direction, static_cast<unsigned>(CellPort::INOUT));
    EXPECT_EQ(copy->role, static_cast<unsigned>(CellPort::RESET));
    EXPECT_EQ(copy->isBus, 1u);
    EXPECT_EQ(copy->isBusBit, 1u);
    EXPECT_EQ(copy->frontArray, 1u);
    EXPECT_EQ(copy->pinKind, 2u);
    EXPECT_EQ(copy->brackets[0], '<');
    EXPECT_EQ(copy->brackets[1], '>');
    ASSERT_EQ(copy->dimensionCount, 3u);
    const int expected[3][2] = {{7, 0}, {-1, 2}, {3, 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copy->arrayDims[i][0], expected[i][0]);
        EXPECT_EQ(copy->arrayDims[i][1], expected[i][1]);
    }
    // A copy has to stand alone, since it may be moved into a list of its own.
    EXPECT_EQ(copy->next, nullptr);
    EXPECT_EQ(copy->prev, nullptr);

    const CellPort blank;
    EXPECT_EQ(blank.name, nullptr);
    EXPECT_EQ(blank.direction, 0u);
    EXPECT_EQ(blank.role, 0u);
    EXPECT_EQ(blank.dimensionCount, 0u);
    EXPECT_EQ(blank.arrayDims, nullptr);
    EXPECT_EQ(blank.brackets[0], '\0');
    // With no dimensions there is no table to copy, so the pointer must stay null instead of
    // becoming an empty allocation.
    const CellPort blankCopy(blank);
    EXPECT_EQ(blankCopy.arrayDims, nullptr);
    delete copy;
}

TEST(ClistIo, PooledTextsAreSharedNeverFreed)
{
    // A pooled text belongs to the pool: copies share it, replacing or
    // destroying the port leaves it (the sanitizer build would see a wrong
    // free), and an own text set over it is the port's again.
    TextPool pool;
    auto* port = new CellPort();
    port->setPooledText(&CellPort::name, pool.intern("I0"));
    port->setPooledText(&CellPort::wireName, pool.intern("_012_"));
    // Same characters as the pooled name but an allocation of its own. Whether a text is pooled is
    // remembered for each field and does not follow from its contents.
    port->cellName = strCopy("I0");
    EXPECT_TRUE(port->isPooled(&CellPort::name));
    EXPECT_FALSE(port->isPooled(&CellPort::cellName));

    clist_io* list = create_clist_io();
    io_list_move_back(list, port);
    clist_io* copies = create_clist_io();
    // Appending copies the port, so after two calls the second list holds two copies and the first
    // list still owns the original.
    io_list_append(copies, list);
    io_list_append(copies, list);
    for (const CellPort* c = copies->head; c; c = c->next) {
        // EXPECT_EQ on character pointers compares addresses. Interning the same text again yields
        // the same address, so equality here means shared, while EXPECT_NE with EXPECT_STREQ below
        // means copied.
        EXPECT_EQ(c->name, pool.intern("I0"));
        EXPECT_EQ(c->wireName, pool.intern("_012_"));
        EXPECT_NE(c->cellName, port->cellName);
        EXPECT_STREQ(c->cellName, "I0");
        EXPECT_TRUE(c->isPooled(&CellPort::wireName));
        EXPECT_FALSE(c->isPooled(&CellPort::cellName));
    }

    // Replaced by an own copy (the port's own text as source), by another
    // pooled text, taken over, cleared.
    port->setText(&CellPort::wireName, port->wireName);
    // The text passed in was the one the field itself pointed to. The field now has a new
    // allocation with the same characters, hence a different address and an equal string.
    EXPECT_FALSE(port->isPooled(&CellPort::wireName));
    EXPECT_NE(port->wireName, pool.intern("_012_"));
    EXPECT_STREQ(port->wireName, "_012_");
    port->setPooledText(&CellPort::wireName, pool.intern("ZK_I_a"));
    EXPECT_TRUE(port->isPooled(&CellPort::wireName));
    // The new string is handed over to the port, so the test must not free it.
    port->takeText(&CellPort::wireName, strCopy("taken"));
    EXPECT_FALSE(port->isPooled(&CellPort::wireName));
    EXPECT_STREQ(port->wireName, "taken");
    // Null clears the field and does not count as a pooled text, although it was set through the
    // pooled setter.
    port->setPooledText(&CellPort::cellName, nullptr);
    EXPECT_EQ(port->cellName, nullptr);
    EXPECT_FALSE(port->isPooled(&CellPort::cellName));
    port->setText(&CellPort::name, nullptr);
    EXPECT_EQ(port->name, nullptr);

    // The lists go while the pool is still alive. That its texts can be read afterwards shows that
    // no port freed them.
    io_list_delete(&list);
    io_list_delete(&copies);
    EXPECT_STREQ(pool.intern("I0"), "I0");
    EXPECT_STREQ(pool.intern("_012_"), "_012_");
}

TEST(ClistIo, SurgeryKeepsLinksCountHeadAndTail)
{
    // With ten ports the two halves meet between positions 4 and 5, so the lookups below take the
    // walk from each end right at its limit.
    clist_io* list = listOf({"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"});
    EXPECT_STREQ(io_list_get_at(list, 4)->name, "p4"); // from the head
    EXPECT_STREQ(io_list_get_at(list, 5)->name, "p5"); // from the tail
    EXPECT_STREQ(io_list_get_at(list, 9)->name, "p9");
    // Positions start at 0, so the count itself is the first one that is out of range.
    EXPECT_EQ(io_list_get_at(list, 10), nullptr);

    io_list_erase_at(list, 0);
    EXPECT_EQ(walk(list), (Strings{"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"}));
    io_list_erase(list, list->tail);
    EXPECT_EQ(walk(list), (Strings{"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"}));
    io_list_erase_first(list);
    io_list_erase_last(list);
    EXPECT_EQ(walk(list), (Strings{"p2", "p3", "p4", "p5", "p6", "p7"}));
    // Six ports are left, so position 6 lies just past the end: erasing does nothing and removing
    // returns null.
    io_list_erase_at(list, 6);
    EXPECT_EQ(io_list_remove_at(list, 6), nullptr);
    EXPECT_EQ(list->count, 6u);

    // Position 2 of p2 to p7 is p4. The port comes back unlinked and owned by the test, which puts
    // it into the list again further down.
    CellPort* removed = io_list_remove_at(list, 2);
    EXPECT_STREQ(removed->name, "p4");
    EXPECT_EQ(removed->next, nullptr);
    EXPECT_EQ(walk(list), (Strings{"p2", "p3", "p5", "p6", "p7"}));
    CellPort* front = io_list_pop_front(list);
    CellPort* back = io_list_pop_back(list);
    EXPECT_STREQ(front->name, "p2");
    EXPECT_STREQ(back->name, "p7");
    EXPECT_EQ(walk(list), (Strings{"p3", "p5", "p6"}));
    // The pushes store copies, so front and back stay with the test and are deleted below. The
    // removed port is linked in itself and must not be deleted here, as the list will do that.
    io_list_push_front(list, back);  // copies
    io_list_push_back(list, front);
    io_list_move_back(list, removed); // the port itself
    EXPECT_EQ(walk(list), (Strings{"p7", "p3", "p5", "p6", "p2", "p4"}));
    EXPECT_EQ(list->tail, removed);
    delete front;
    delete back;

    // Erasing a null port is accepted, and once the list is cleared, erasing or popping at either
    // end has to cope with null end pointers.
    io_list_erase(list, nullptr);
    io_list_clear(list);
    EXPECT_EQ(walk(list), Strings{});
    io_list_erase_first(list);
    EXPECT_EQ(io_list_pop_back(list), nullptr);

    clist_io* one = listOf({"only"});
    // The only port is head and tail at once, so both pointers must become null.
    io_list_erase(one, one->head);
    EXPECT_EQ(walk(one), Strings{});
    io_list_delete(&one);
    EXPECT_EQ(one, nullptr);
    io_list_delete(&list);
    io_list_delete(nullptr);
}

TEST(ClistIo, Swap)
{
    // The numbers a and b are positions before the swap. For a to e with 1 and 3, b and d trade
    // places and give a, d, c, b, e.
    struct Row { std::vector<const char*> names; int a, b; Strings expected; };
    // Neighbours appear in both orders because their links point at each other: exchanging links
    // one by one could leave a port pointing to itself. Other rows touch the head, the tail or
    // both, and the last one swaps a port with itself.
    const Row rows[] = {
        {{"a", "b", "c"}, 0, 1, {"b", "a", "c"}},
        {{"a", "b", "c"}, 1, 0, {"b", "a", "c"}},
        {{"a", "b", "c"}, 1, 2, {"a", "c", "b"}},
        {{"a", "b", "c"}, 2, 1, {"a", "c", "b"}},
        {{"a", "b", "c", "d", "e"}, 1, 3, {"a", "d", "c", "b", "e"}},
        {{"a", "b", "c", "d", "e"}, 0, 4, {"e", "b", "c", "d", "a"}},
        {{"a", "b", "c", "d", "e"}, 4, 0, {"e", "b", "c", "d", "a"}},
        {{"a", "b"}, 0, 1, {"b", "a"}},
        {{"a", "b"}, 1, 0, {"b", "a"}},
        {{"a", "b", "c"}, 0, 2, {"c", "b", "a"}},
        {{"a", "b", "c"}, 1, 1, {"a", "b", "c"}},
    };
    for (const Row& r : rows) {
        clist_io* list = create_clist_io();
        for (const char* n : r.names)
            io_list_move_back(list, makePort(n));
        // Both ports are looked up before the swap, while the positions still mean what the row
        // says.
        io_list_swap(list, io_list_get_at(list, r.a), io_list_get_at(list, r.b));
        EXPECT_EQ(walk(list), r.expected) << r.a << "<->" << r.b;
        io_list_delete(&list);
    }
    clist_io* list = listOf({"a", "b"});
    clist_io* other = listOf({"x"});
    io_list_swap(list, list->head, other->head); // not in the list: nothing happens
    io_list_swap(list, nullptr, list->head);
    io_list_swap(nullptr, list->head, list->tail);
    // One walk covers all three refused swaps, since any of them would have changed the order or
    // broken a link.
    EXPECT_EQ(walk(list), (Strings{"a", "b"}));
    EXPECT_EQ(io_list_index_of(list, other->head), -1);
    EXPECT_EQ(io_list_has(list, other->head), 0);
    EXPECT_EQ(io_list_has(list, list->tail), 1);
    EXPECT_EQ(io_list_index_of(list, list->tail), 1);
    EXPECT_EQ(io_list_index_of(list, nullptr), -1);
    EXPECT_EQ(io_list_has(nullptr, list->head), 0);
    io_list_delete(&list);
    io_list_delete(&other);
}

TEST(ClistIo, SortAppendAndNames)
{
    // Runs of digits are compared by value, so a9 comes before a10. A plain character comparison
    // would put a10 first, because '1' is less than '9'.
    clist_io* list = listOf({"b", "a10", "a9"});
    io_list_sort_by_name(list);
    EXPECT_EQ(walk(list), (Strings{"a9", "a10", "b"}));

    clist_io* wires = create_clist_io();
    io_list_move_back(wires, makePort("p", "n2"));
    io_list_move_back(wires, makePort("q", "n10"));
    io_list_move_back(wires, makePort("r", "n1"));
    // The wires n1, n2, n10 decide the order and the names just follow: r, p, q.
    io_list_sort_by_wire(wires);
    EXPECT_EQ(walk(wires), (Strings{"r", "p", "q"}));

    io_list_append(list, wires);
    EXPECT_EQ(walk(list), (Strings{"a9", "a10", "b", "r", "p", "q"}));
    // The list is source and target at once, so the backward walk must cover just the three ports
    // that were there at the start and not the copies being added.
    io_list_rappend(wires, wires);
    EXPECT_EQ(walk(wires), (Strings{"r", "p", "q", "q", "p", "r"}));
    EXPECT_NE(wires->tail, wires->head); // copies, not the same nodes

    // A missing target and a missing source are each reported by one line on stderr, and the list
    // that was given stays as it is.
    testing::internal::CaptureStderr();
    io_list_append(nullptr, wires);
    io_list_rappend(wires, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error! Empty list has been occured.\nError! Empty list has been occured.\n");

    clist_pchar* names = create_clist_pchar_io_names(list);
    Strings got;
    for (pchar* n = names->head; n; n = n->next)
        got.push_back(n->str);
    EXPECT_EQ(got, (Strings{"a9", "a10", "b", "r", "p", "q"}));
    pchar_list_delete(&names);
    EXPECT_EQ(create_clist_pchar_io_names(nullptr), nullptr);

    testing::internal::CaptureStdout();
    print_IO_names(wires);
    print_IO_wires(wires);
    // Both printers write one text per line and an empty line at the end. The wires follow the
    // ports r, p, q, q, p, r.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "r\np\nq\nq\np\nr\n\nn1\nn2\nn10\nn10\nn2\nn1\n\n");
    io_list_delete(&list);
    io_list_delete(&wires);
}

TEST(ClistIo, Searches)
{
    clist_io* list = create_clist_io();
    CellPort* a = makePort("a", "w1", "data0");
    a->direction = CellPort::INPUT;
    a->role = CellPort::DATA;
    CellPort* clk = makePort("clk", "w2", "clk");
    clk->direction = CellPort::INPUT;
    clk->role = CellPort::CLOCK;
    clk->busName = strCopy("bus"); // not a bus bit
    // Second port with the name "a". A search by name must return the first one, and only the cell
    // name tells them apart.
    CellPort* a2 = makePort("a", "w3", "data1");
    a2->direction = CellPort::OUTPUT;
    a2->role = CellPort::DATA;
    a2->isBusBit = 1;
    a2->busName = strCopy("bus");
    // Null texts at the end of the list: a search that fails, such as the one for "A", has to get
    // past this port without reading its name.
    CellPort* unnamed = makePort(nullptr);
    for (CellPort* p : {a, clk, a2, unnamed})
        io_list_move_back(list, p);

    EXPECT_EQ(io_list_get_by_name(list, "a"), a);
    EXPECT_EQ(io_list_get_by_name(list, "A"), nullptr);
    // Looking for null finds nothing, even though a port without a name is in the list.
    EXPECT_EQ(io_list_get_by_name(list, nullptr), nullptr);
    EXPECT_EQ(io_list_get_by_name_and_cellName(list, "a", "data1"), a2);
    EXPECT_EQ(io_list_get_by_wire(list, "w2"), clk);
    EXPECT_EQ(io_list_get_by_cellName(list, "data1"), a2);
    EXPECT_EQ(io_list_get_by_busName(list, "bus"), a2); // clk's bus name does not count
    EXPECT_EQ(io_list_get_by_role(list, CellPort::CLOCK), clk);
    // Zero is matched like any other role, so it finds the port whose role was never set.
    EXPECT_EQ(io_list_get_by_role(list, 0), unnamed);
    EXPECT_EQ(io_list_get_by_direction(list, CellPort::OUTPUT), a2);
    EXPECT_EQ(io_list_get_by_role_and_direction(list, CellPort::DATA, CellPort::OUTPUT), a2);
    // Both conditions must hold for the same port. There is a clock and there is an output, but
    // the clock is an input.
    EXPECT_EQ(io_list_get_by_role_and_direction(list, CellPort::CLOCK, CellPort::OUTPUT), nullptr);
    EXPECT_EQ(io_list_index_of_name(list, "a"), 0);
    EXPECT_EQ(io_list_index_of_name(list, nullptr), -1);
    EXPECT_EQ(io_list_index_of_wire(list, "w3"), 2);
    EXPECT_EQ(io_list_index_of_wire(list, "absent"), -1);
    EXPECT_EQ(io_list_index_of_cellName(list, "clk"), 1);
    EXPECT_EQ(io_list_get_by_name(nullptr, "a"), nullptr);
    // Returns the very same port, so there is no second object to delete.
    EXPECT_EQ(share_io(a), a);

    io_list_clear_list(list); // unlinks only: the ports are still ours
    EXPECT_EQ(walk(list), Strings{});
    EXPECT_EQ(a->next, nullptr);
    for (CellPort* p : {a, clk, a2, unnamed})
        delete p;
    io_list_delete(&list);
}

TEST(ClistIo, TextsAndDump)
{
    // Numbers outside the known roles and directions give a text too, never null.
    EXPECT_STREQ(ioTypeToStr(0), "UNKNOWN");
    EXPECT_STREQ(ioTypeToStr(3), "RESET");
    EXPECT_STREQ(ioTypeToStr(4), "SET");
    EXPECT_STREQ(ioTypeToStr(5), "UNKNOWN");
    EXPECT_STREQ(ioDirectionToStr(2), "OUTPUT");
    EXPECT_STREQ(ioDirectionToStr(4), "UNKNOWN");

    CellPort* p = makePort("d", "w", "data3");
    p->direction = CellPort::OUTPUT;
    // The dump prints ERROR for role 0, while ioTypeToStr gives UNKNOWN for it. The two wordings
    // are separate.
    p->role = 0;
    p->isBus = 1;
    setRanges(p, {{3, 0}, {1, 2}});
    testing::internal::CaptureStdout();
    p->print();
    const std::string rule(60, '*');
    // The whole dump is compared, blanks included. Ranges appear in the stored order, so {1, 2} is
    // printed as [1:2] and not turned round.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nIO data printing:\n" + rule + "\n\tName     : d\n\tDirection: OUTPUT\n\tType     : ERROR\n"
              "\tisBus    : 1\n\tWire     : w\n\tLEwire   : data3\n\nFront arr: 0\n\tDimension: 2\n"
              "\t\tArray 0: [3:0]\n\t\tArray 1: [1:2]\n" + rule + "\n");
    delete p;
}

TEST(ClistIo, MapCallbacks)
{
    // The map gets the two callbacks here and applies them to its values, so the ports put in
    // below are the map's to destroy.
    strmap* map = sm_new_wf(10, sm_del_io, sm_print_io);
    sm_put(map, "a", makePort("a"));
    sm_put(map, "b", makePort("b"));
    testing::internal::CaptureStdout();
    sm_dump(map, stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    // This searches the entire output, so the key "a" must not appear in it either.
    EXPECT_EQ(out.find("a"), std::string::npos) << "the port printer writes nothing";

    void* slot = makePort("c");
    // Takes the address of the slot, deletes the port and sets the slot to null. That is what
    // makes the second call harmless.
    sm_del_io(&slot);
    EXPECT_EQ(slot, nullptr);
    sm_del_io(&slot);
    sm_del_io(nullptr);
    sm_delete(map); // destroys both ports
}
