// Cell instances, their pin and flag rendering, and instance lists.
#include <gtest/gtest.h>

#include <stdexcept>

#include "netlist/CellInstance.h"
#include "text/strUtil.h"

namespace {

// Appends a new port holding its own strCopy of each text, and returns it so that a caller can set
// further fields such as role. A null argument stays a null pointer instead of becoming an empty
// text; the print test and the "no cell pin" case depend on that difference.
CellPort* addPort(clist_io* list, const char* name, const char* cellName, const char* wireName = nullptr)
{
    CellPort* port = new CellPort();
    port->name = name ? strCopy(name) : nullptr;
    port->cellName = cellName ? strCopy(cellName) : nullptr;
    port->wireName = wireName ? strCopy(wireName) : nullptr;
    io_list_move_back(list, port);
    return port;
}

// Builds an instance from its three texts. The defaults give instances made by name alone the same
// type and cell, so tests that look up or compare by those must pass them.
CellInstance named(const char* name, const char* type = "T", const char* cell = "C")
{
    CellInstance e;
    e.name = String(name);
    e.type = String(type);
    e.cell = String(cell);
    return e;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Turns the rendered list into standard strings, so gtest can compare it with literals. Order is
// kept, so the tests below check the sequence of the pairs as well as their texts.
Pairs pairs(const List<std::pair<String, String>>& list)
{
    Pairs out;
    for (const auto& p : list)
        out.emplace_back(p.first, p.second);
    return out;
}

// Renders the pins with fixed patterns: square brackets on the port side, angle brackets on the
// cell side. Each side has one pattern for a run of bits and one for a single bit, so a joined
// pair reads D[1:0] with DI<1:0>, and a lone one D[0] with DI<0>.
Pairs pinBlock(const CellInstance& e, PinsFormat format)
{
    return pairs(e.joinPins(String("%1[%2:%3]"), String("[%1]"), String("%1<%2:%3>"), String("<%1>"), format));
}

// Renders the flags with angle brackets, the form the flag names in the cases use for their bits.
// The format chooses the number base of a joined run's value.
Pairs flagBlock(const CellInstance& e, ValueFormat format)
{
    return pairs(e.joinFlags(String("%1<%2:%3>"), String("<%1>"), format));
}

} // namespace

// Checks that copy construction and assignment share no ports, flags or nested instances with the
// source, by changing the copy and reading the original.
TEST(CellInstance, CopiesAreDeep)
{
    CellInstance ip = named("ip", "IPT");
    ip.kind = CellInstance::IP;
    ip.width = 5;
    ip.markIndex = 7;
    addPort(ip.inputs, "a", "A", "w");
    ip.flags.add(String("f1"), true);
    ip.flags.add(String("f2"), false);
    ip.pins.add(String("INIT"), String("4'h1"));
    CellInstance inner = named("inner", "X");
    addPort(inner.inputs, "x", "X");
    // The nested instance has a port of its own, so the checks below also reach the second level
    // of copying.
    ip.subInstances.push_back(inner);

    CellInstance copy(ip);
    EXPECT_EQ(copy.width, 5u);
    EXPECT_EQ(copy.markIndex, 7u);
    EXPECT_EQ(copy.kind, unsigned(CellInstance::IP));
    ASSERT_NE(copy.flags.getByName(String("f2")), nullptr);
    // Equal pointers would mean that the copy's lookup still leads into the flags of ip.
    EXPECT_NE(copy.flags.getByName(String("f2")), ip.flags.getByName(String("f2")));
    ASSERT_NE(copy.pins.getByName(String("INIT")), nullptr);
    ASSERT_NE(copy.subInstances.getByName(String("inner")), nullptr);
    // The old text is released before it is replaced. If the copy shared its ports with ip, the
    // original would now read "changed" instead of "x".
    std::free(copy.subInstances.front().inputs->head->name);
    copy.subInstances.front().inputs->head->name = strCopy("changed");
    std::free(copy.inputs->head->wireName);
    copy.inputs->head->wireName = strCopy("other");
    EXPECT_STREQ(ip.subInstances.front().inputs->head->name, "x");
    EXPECT_STREQ(ip.inputs->head->wireName, "w");

    CellInstance assigned;
    assigned = ip;
    EXPECT_EQ(assigned.inputs->count, 1u);
    EXPECT_NE(assigned.inputs->head, ip.inputs->head);
    // Self-assignment through a reference: an operator that dropped its own ports before copying
    // would end with a count of 0 instead of 1.
    const CellInstance& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.inputs->count, 1u);

    // Assigning a new instance must clear what was there: texts, kind, ports, nested instances and
    // flags all go back to their starting state.
    assigned = CellInstance();
    EXPECT_TRUE(assigned.name.empty());
    EXPECT_EQ(assigned.kind, 0u);
    EXPECT_EQ(assigned.inputs->count, 0u);
    EXPECT_TRUE(assigned.subInstances.empty());
    EXPECT_TRUE(assigned.flags.empty());
}

// Only b has a port, a kind and a flag, and the two still compare equal. A different table is
// enough to make them unequal. CellInstanceList::remove is tested below with instances that differ
// in type.
TEST(CellInstance, EqualityComparesIdentityTexts)
{
    CellInstance a = named("u", "T", "C");
    CellInstance b = named("u", "T", "C");
    addPort(b.inputs, "p", "P");
    b.kind = CellInstance::LE;
    b.flags.add(String("f"), true);
    EXPECT_TRUE(a == b);
    b.table = String("0110");
    EXPECT_TRUE(a != b);
}

// Compares the whole output character by character, so a change of spacing or punctuation in print
// fails here. A kind that was never set prints as ERROR.
TEST(CellInstance, PrintOfANewInstance)
{
    CellInstance e;
    testing::internal::CaptureStdout();
    e.print();
    const std::string rule(60, '*');
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nLogical element data printing:\n" + rule + "\n\t      Name: ;\n\t      Type: ;\n\t Cell Name: " +
                  "\t Cell Type: ERROR;\n\t     Width: 0;\n\t     Table: ;\n\tInputs(0):\n\tOutputs(0):\n" +
                  "\t Funcs(0):\n\tFlags(0):\n\tlibItem: 0\n\tusesLut: 0\n\tusesReg: 0\n" + rule + "\n");
}

// Covers what the empty instance cannot show: the direction and role lines of an IO kind, ports,
// functions and flags.
TEST(CellInstance, PrintOfAnIoInstance)
{
    CellInstance e = named("io1", "IBUF", "IOC");
    e.kind = CellInstance::IO;
    e.direction = CellPort::INPUT;
    e.role = CellPort::CLOCK;
    // The null name must print as the NULL marker line. The role set here adds the "Type     :
    // CLOCK" line after the port; the output port below sets no role and has no such line.
    addPort(e.inputs, nullptr, "PAD", "clk")->role = CellPort::CLOCK;
    addPort(e.outputs, "O", nullptr, "n1");
    e.functions.emplace_back(String("O"), String("PAD"));
    e.flags.add(String("F"), true);
    testing::internal::CaptureStdout();
    e.print();
    const std::string rule(60, '*');
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nLogical element data printing:\n" + rule +
                  "\n\t      Name: io1;\n\t      Type: IBUF;\n\t Cell Name: IOC\t Cell Type: CellPort"
                  "\tDirection: INPUT\n\tType     : CLOCK\n;\n\t     Width: 0;\n\t     Table: ;\n\tInputs(1):\n"
                  "\t\t  Name:NULL;  <<==================== NULL\n\t\t  Wire:clk;\n\t\tleWire:PAD;\n"
                  "\tType     : CLOCK\n\tOutputs(1):\n\t\t  Name:O;\n\t\t  Wire:n1;\n"
                  "\t\tleWire:NULL;  <<==================== NULL\n\t Funcs(1):\n\t\tO = PAD\n\tFlags(1):\n"
                  "\t\t0: 'F' = 1;\n\tlibItem: 0\n\tusesLut: 0\n\tusesReg: 0\n" +
                  rule + "\n");
}

TEST(CellInstance, PinBlocks)
{
    struct Case
    {
        const char* title;
        std::vector<std::pair<const char*, const char*>> inputs;
        std::vector<std::pair<const char*, const char*>> outputs;
        // Expected result for PIN, which lists each port in the order added. Left empty, it skips
        // the PIN check for that case.
        Pairs pin;
        // Expected result for BUS. It is compared in every case, so an empty one means that
        // nothing may be rendered.
        Pairs bus;
    };
    // BUS joins neighbouring bits only while port and cell bits fall together: D[1], D[0] on
    // DI<1>, DI<0> become D[1:0], but on DI<0>, DI<1> they stay single. A missing bit ends a run,
    // so bits 3, 2 and 0 give D[3:2] and D[0]. A port without a cell pin has an empty second text
    // in PIN and is left out in BUS.
    const Case cases[] = {
        {"run", {{"D[1]", "DI<1>"}, {"D[0]", "DI<0>"}}, {}, {{"D[1]", "DI<1>"}, {"D[0]", "DI<0>"}},
         {{"D[1:0]", "DI<1:0>"}}},
        {"rising cell bits", {{"D[0]", "DI<1>"}, {"D[1]", "DI<0>"}}, {}, {{"D[0]", "DI<1>"}, {"D[1]", "DI<0>"}},
         {{"D[1]", "DI<0>"}, {"D[0]", "DI<1>"}}},
        {"gap", {{"D[3]", "DI<3>"}, {"D[2]", "DI<2>"}, {"D[0]", "DI<0>"}}, {}, {},
         {{"D[3:2]", "DI<3:2>"}, {"D[0]", "DI<0>"}}},
        {"cell bases differ", {{"D[1]", "X<1>"}, {"D[0]", "Y<0>"}}, {}, {}, {{"D[1]", "X<1>"}, {"D[0]", "Y<0>"}}},
        {"inputs and outputs share groups", {{"D[0]", "DI<0>"}}, {{"D[1]", "DI<1>"}}, {},
         {{"D[1:0]", "DI<1:0>"}}},
        {"byte order of bases", {{"a", "x"}, {"D[0]", "d"}, {"CLK", "C"}, {"B", "b"}, {"A", "a"}}, {}, {},
         {{"A", "a"}, {"B", "b"}, {"CLK", "C"}, {"D[0]", "d"}, {"a", "x"}}},
        {"no cell pin", {{"A", nullptr}}, {}, {{"A", ""}}, {}},
        {"bit part that is no number", {{"D[x]", "Q<1>"}, {"D[y]", "Q<0>"}}, {}, {},
         {{"D[x]", "Q<1>"}, {"D[y]", "Q<0>"}}},
    };
    for (const Case& c : cases) {
        CellInstance e;
        for (const auto& p : c.inputs)
            addPort(e.inputs, p.first, p.second);
        for (const auto& p : c.outputs)
            addPort(e.outputs, p.first, p.second);
        if (!c.pin.empty())
            EXPECT_EQ(pinBlock(e, PIN), c.pin) << c.title;
        EXPECT_EQ(pinBlock(e, BUS), c.bus) << c.title;
    }
    // A single-bit pattern without %1 has no place for the bit number, and the result is an empty
    // block.
    CellInstance e;
    addPort(e.inputs, "D[0]", "DI<0>");
    EXPECT_TRUE(e.joinPins(String("%1[%2:%3]"), String("[]"), String("%1<%2:%3>"), String("<%1>"), BUS).empty());
}

TEST(CellInstance, FlagBlocks)
{
    struct Case
    {
        const char* title;
        // Name and value in the order added. The order matters where a plain flag and the bits of
        // its bus share a base name.
        std::vector<std::pair<const char*, bool>> flags;
        ValueFormat format;
        Pairs expected;
    };
    const Case cases[] = {
        {"bus in binary", {{"INIT<3>", true}, {"INIT<2>", false}, {"INIT<1>", true}, {"INIT<0>", true}}, BIN,
         {{"INIT<3:0>", "1011"}}},
        {"bus in hex", {{"INIT<3>", true}, {"INIT<2>", false}, {"INIT<1>", true}, {"INIT<0>", true}}, HEX,
         {{"INIT<3:0>", "B"}}},
        {"bus in octal", {{"I<4>", true}, {"I<3>", true}, {"I<2>", false}, {"I<1>", true}, {"I<0>", false}}, OCT,
         {{"I<4:0>", "32"}}},
        {"bus in decimal", {{"I<2>", true}, {"I<1>", false}, {"I<0>", true}}, DEC, {{"I<2:0>", "5"}}},
        {"runs", {{"INIT<3>", true}, {"INIT<1>", false}}, BIN, {{"INIT<3>", "1"}, {"INIT<1>", "0"}}},
        {"one-bit run converted", {{"A<3>", true}, {"A<1>", true}, {"A<0>", true}}, HEX,
         {{"A<3>", "1"}, {"A<1:0>", "3"}}},
        {"no format", {{"INIT<3>", true}, {"INIT<1>", false}}, NO_FORMAT, {{"INIT<3>", "1"}, {"INIT<1>", "0"}}},
        {"plain flag", {{"MODE", true}}, HEX, {{"MODE", "1"}}},
        // A flag without a bit part replaces the bits before it; later bits join it.
        {"plain flag after its bus", {{"INIT<1>", true}, {"INIT<0>", false}, {"INIT", true}}, BIN, {{"INIT", "1"}}},
        {"plain flag before its bus", {{"INIT", false}, {"INIT<1>", true}, {"INIT<0>", false}}, BIN,
         {{"INIT<1:0>", "10"}, {"INIT", "0"}}},
    };
    for (const Case& c : cases) {
        CellInstance e;
        for (const auto& f : c.flags)
            e.flags.add(String(f.first), f.second);
        EXPECT_EQ(flagBlock(e, c.format), c.expected) << c.title;
    }
    EXPECT_TRUE(flagBlock(CellInstance(), HEX).empty());
}

TEST(CellInstanceList, IndexesByNameTypeAndCell)
{
    CellInstanceList list;
    list.push_back(named("u1", "A", "C1"));
    list.push_back(named("u1", "B", "C2"));
    EXPECT_EQ(list.size(), 2u);
    // Two elements are named u1; the lookup by name returns the one added first.
    EXPECT_EQ(list.getByName(String("u1"))->type, "A");
    EXPECT_EQ(list.getByType(String("B"))->cell, "C2");
    EXPECT_EQ(list.getTypes(), (StringList{"A", "B"}));
    EXPECT_EQ(list.getCells(), (StringList{"C1", "C2"}));
    EXPECT_TRUE(list.getByTypeAll(String("none")).empty());
    EXPECT_FALSE(list.hasType(String("none")));
    // get throws for an unknown name, where getByName returns null.
    EXPECT_THROW(list.get(String("none")), std::out_of_range);

    // A rename in place keeps the old key until resetMap.
    list.front().name = String("renamed");
    EXPECT_NE(list.getByName(String("u1")), nullptr);
    EXPECT_EQ(list.getByName(String("renamed")), nullptr);
    // Once the index is rebuilt, the first element is found as "renamed", and "u1" leads to the
    // second element, which its namesake had hidden.
    list.resetMap();
    EXPECT_EQ(list.getByName(String("renamed")), &list.front());
    EXPECT_EQ(list.getByName(String("u1")), &list.back());

    CellInstanceList copy(list);
    // The copy's index must point at the copy's own elements, not into the list it was made from.
    EXPECT_NE(copy.getByName(String("renamed")), list.getByName(String("renamed")));
    EXPECT_EQ(copy.getByName(String("renamed")), &copy.front());

    CellInstance changed = named("u1", "X", "C9");
    // add overwrites the element that already has this name and returns its address; a new name is
    // appended. So of the two calls only "u2" grows the list, from 2 to 3.
    CellInstance* stored = list.add(changed);
    EXPECT_EQ(stored, &list.back());
    EXPECT_EQ(stored->type, "X");
    EXPECT_EQ(list.add(named("u2"))->name, "u2");
    EXPECT_EQ(list.size(), 3u);
}

TEST(CellInstanceList, Sorting)
{
    CellInstanceList list;
    for (const char* name : {"u10", "u2", "u1"})
        list.push_back(named(name, name));
    list.sortByName();
    // Names sort as text, not by number, so u10 comes before u2. The loop below reads the elements
    // themselves, since the list of names alone would not prove that they moved.
    EXPECT_EQ(list.getNames(), (StringList{"u1", "u10", "u2"}));
    std::vector<std::string> order;
    for (const CellInstance& e : list)
        order.push_back(e.name);
    EXPECT_EQ(order, (std::vector<std::string>{"u1", "u10", "u2"}));
    EXPECT_EQ(list.getByName(String("u1")), &list.front());

    CellInstanceList marks;
    for (unsigned m : {3u, 1u, 3u, 2u}) {
        // The name records the position of insertion, m0 to m3, so that elements with equal marks
        // can be told apart.
        CellInstance e = named(("m" + std::to_string(marks.size())).c_str());
        e.markGlobalIndex = m;
        marks.push_back(e);
    }
    marks.sortByMarkGlobalIndex();
    order.clear();
    for (const CellInstance& e : marks)
        order.push_back(e.name);
    // The marks in order of insertion are 3, 1, 3, 2. The sort is stable: m0 and m2 both have 3
    // and keep their order.
    EXPECT_EQ(order, (std::vector<std::string>{"m1", "m3", "m0", "m2"}));

    CellInstanceList types;
    for (const char* t : {"b", "a", "b", "B"})
        types.push_back(named("x", t));
    // Each type is listed once, in byte order, so the capital B comes before a.
    EXPECT_EQ(types.getTypes(), (StringList{"B", "a", "b"}));
}

TEST(CellInstanceList, Remove)
{
    CellInstanceList list;
    list.push_back(named("u", "T", "C"));
    list.push_back(named("v", "T", "C"));
    list.push_back(named("u", "T", "C"));
    // Removes by equality, not by address: the argument is a separate object, and both equal
    // elements go, leaving one of three.
    list.remove(named("u", "T", "C"));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.getByName(String("u")), nullptr);
    EXPECT_EQ(list.getByTypeAll(String("T")).size(), 1u);
    EXPECT_EQ(list.getByCell(String("C"))->name, "v");

    // An element of that name that is not equal keeps its entry.
    list.push_back(named("w", "T1", "C"));
    list.remove(named("w", "T2", "C"));
    EXPECT_NE(list.getByName(String("w")), nullptr);
    list.push_back(named("w", "T2", "C"));
    // The name entry led to the T1 element. After its removal the name must lead to the remaining
    // T2 element, neither vanishing nor pointing at the removed one.
    list.remove(named("w", "T1", "C"));
    ASSERT_NE(list.getByName(String("w")), nullptr);
    EXPECT_EQ(list.getByName(String("w"))->type, "T2");
}

TEST(CellInstanceList, Lookups)
{
    CellInstanceList list;
    CellInstance io = named("i1", "IBUF");
    io.kind = CellInstance::IO;
    io.role = CellPort::DATA;
    io.direction = CellPort::INPUT;
    list.push_back(io);
    // The list holds its own copy, so io can be changed and added again as a second input with the
    // same role and direction.
    io.name = String("i2");
    io.type = String("IB2");
    list.push_back(io);
    CellInstance le = named("le", "LUT");
    le.kind = CellInstance::LE;
    le.role = CellPort::DATA;
    le.direction = CellPort::INPUT;
    le.usesLut = 1;
    list.push_back(le);
    CellInstance reg = named("reg_q", "DFF");
    reg.usesReg = 1;
    // A role number that no other element here has, so lookups by it can only find reg_q.
    reg.role = 6;
    list.push_back(reg);

    // The list of types names those to pass over: without IBUF the answer is i2. With both types
    // excluded the result is null, although le has the same role and direction, because its kind
    // is not IO.
    EXPECT_EQ(list.getIo(CellPort::DATA, CellPort::INPUT, StringList{"IBUF"})->name, "i2");
    EXPECT_EQ(list.getIo(CellPort::DATA, CellPort::INPUT, StringList{"IBUF", "IB2"}), nullptr);
    // i1 and i2 come earlier with the same role, so only the kind can select le.
    EXPECT_EQ(list.getByRoleAndCellType(CellPort::DATA, CellInstance::LE)->name, "le");
    EXPECT_EQ(list.getByRole(6)->name, "reg_q");
    EXPECT_EQ(list.getCombinational()->name, "le");
    EXPECT_EQ(list.getSequential()->name, "reg_q");
    EXPECT_EQ(list.getByPartialName(String("_q"))->name, "reg_q");
    EXPECT_EQ(list.getByPartialType(String("B2"))->name, "i2");
    EXPECT_EQ(list.getByTypeAndRole(String("DFF"), 6)->name, "reg_q");
    EXPECT_EQ(list.getByCellAndRole(String("C"), 6)->name, "reg_q");
}

TEST(CellInstanceList, UniquesByType)
{
    CellInstanceList luts;
    luts.push_back(named("l1", "T4"));
    luts.push_back(named("l2", "T4"));
    luts.push_back(named("l3", "T3"));
    const CellInstanceList uniques = luts.getUniqsByType(true, false, true);
    ASSERT_EQ(uniques.size(), 2u);
    // One element is kept for each type, ordered by type: T3 before T4. Of the two T4 elements the
    // first added, l1, stays.
    EXPECT_EQ(uniques.front().name, "l3");
    EXPECT_EQ(uniques.back().name, "l1");

    CellInstance ip = named("ip", "IP");
    ip.kind = CellInstance::IP;
    ip.subInstances.push_back(named("x", "X"));
    CellInstance bb = named("bb", "BB");
    bb.kind = CellInstance::BLACK_BOX;
    ip.subInstances.push_back(bb);
    CellInstanceList withIp;
    withIp.push_back(ip);
    const CellInstanceList found = withIp.getUniqsByType(true, false, false);
    // The nested X is listed beside its IP, while the nested black box is left out.
    EXPECT_EQ(found.getTypes(), (StringList{"IP", "X"}));

    CellInstanceList boxes;
    boxes.push_back(bb);
    // A black box at the top level is left out too, so the result is empty.
    EXPECT_TRUE(boxes.getUniqsByType(true, true, false).empty());

    CellInstance joined = named("j", "LE");
    joined.components.push_back(named("lut", "L"));
    CellInstanceList withJoined;
    withJoined.push_back(joined);
    // The two calls differ only in the second argument: with true the type of the component, L, is
    // listed as well, with false only the LE itself.
    EXPECT_EQ(withJoined.getUniqsByType(false, true, true).getTypes(), (StringList{"L", "LE"}));
    EXPECT_EQ(withJoined.getUniqsByType(false, false, true).getTypes(), (StringList{"LE"}));
}
