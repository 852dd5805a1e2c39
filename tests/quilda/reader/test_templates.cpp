// The template option parser, the template commands and lookups, pin roles
// and supply-net pin sets.
#include <vector>

#include "netlist/CellInstance.h"
#include "../shell/QuildaShellFixture.h"
#include "reader/TemplateParser.h"
#include "text/strUtil.h"

namespace {

// Puts the command name in front of the words as argv[0], so a test case lists only what follows
// the command. The words come in by value, so the insertion changes this call's copy alone. The
// result goes back to the test and is not stored in the mapper object. The command name can change
// the outcome: PinWords expects OE=BUFX to fill controlType under zkm_addIoControl but cellName
// under zkm_addIoTemplate.
TemplateData parse(QuildaApi* api, std::vector<const char*> words, const char* command = "zkm_setLutTemplate")
{
    words.insert(words.begin(), command);
    // The size is read after the insertion, so it counts the command too: {"-i", "a=A"} is passed
    // as three words.
    return parseTemplate(api, static_cast<int>(words.size()), words.data());
}

// Plain copy of the checked PinData fields, which lets a test compare and print whole pin lists.
// It is filled by position from brace lists, here and in pinsOf, so swapping two members of the
// same type would still compile but mix up the expected values.
struct Pin
{
    std::string name, cellName, controlType, controlOutput, mapPin;
    // In the cases below, direction is 1 for -i pins and 2 for -o pins. The match fields are 0
    // when no -s or -m word hit the pin, 1 for a hit on the cell pin name and 2 for a hit on the
    // template pin name.
    int direction, role, roleMatch, mapMatch;
};

// Keeps the order of the template's pins, so comparing the vectors also checks the order in which
// the parser stored them.
std::vector<Pin> pinsOf(const TemplateData& t)
{
    std::vector<Pin> pins;
    for (const TemplateData::PinData& p : t.pins)
        pins.push_back({p.name, p.cellName, p.controlType, p.controlOutput, p.mapPin, p.direction, p.role,
                        p.roleMatch, p.mapMatch});
    return pins;
}

// Compares all nine fields. A field added to Pin has to be added here as well, or a difference in
// it would go unnoticed.
bool operator==(const Pin& a, const Pin& b)
{
    return a.name == b.name && a.cellName == b.cellName && a.controlType == b.controlType &&
           a.controlOutput == b.controlOutput && a.mapPin == b.mapPin && a.direction == b.direction &&
           a.role == b.role && a.roleMatch == b.roleMatch && a.mapMatch == b.mapMatch;
}

// Lives in the same namespace as Pin so that GoogleTest finds it by argument-dependent lookup and
// prints readable pins when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Pin& p)
{
    return os << "{" << p.name << "," << p.cellName << "," << p.controlType << "," << p.controlOutput << ","
              << p.mapPin << "," << p.direction << "," << p.role << "," << p.roleMatch << "," << p.mapMatch << "}";
}

// Turns the flags into name and value pairs in list order, so that one comparison covers names,
// values and order.
std::vector<std::pair<std::string, bool>> flagsOf(const FlagList& flags)
{
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& f : flags)
        out.push_back({f.name, f.value});
    return out;
}

} // namespace

using Templates = QuildaShellTest;

TEST_F(Templates, LutTemplateOptions)
{
    // LE is in both cell lists, so the instance type tells which list was used: 1 for the LE
    // cells, 2 for the IO cells.
    run("zkm_setLeCells LE; zkm_setIoCells IO LE");
    TemplateData t = parse(&api(), {"-c", "LE", "-i", "a=A", "b=B", "-o", "y=Y", "-f", "F1=0", "F2"});
    EXPECT_EQ(t.cell, "LE");
    // The key type records how the template was keyed: 1 after -c, 2 after -lc, and 0 when neither
    // was given, as in the second half of this test.
    EXPECT_EQ(t.keyType, 1);
    EXPECT_EQ(t.instanceType, 2); // IO cells are looked up first
    EXPECT_EQ(pinsOf(t), (std::vector<Pin>{{"a", "A", "", "", "", 1, 1, 0, 0},
                                           {"b", "B", "", "", "", 1, 1, 0, 0},
                                           {"y", "Y", "", "", "", 2, 1, 0, 0}}));
    EXPECT_EQ(flagsOf(t.flags), (std::vector<std::pair<std::string, bool>>{{"F1", false}, {"F2", true}}));

    // With no -c the cell is filled in from the LE list, and the instance type is then 1 although
    // LE is an IO cell too.
    run("zkm_setLutTemplate -i a=A -o y=Y");
    EXPECT_EQ(api().lutTemplate.cell, "LE"); // the first LE cell
    EXPECT_EQ(api().lutTemplate.keyType, 0);
    EXPECT_EQ(api().lutTemplate.instanceType, 1);
    EXPECT_EQ(api().lutTemplate.type, TemplateData::LUT);
}

// Covers how one pin word is split. The first '=' ends the pin name, so a=b=c gives a and b=c,
// while =b gives a pin named b. A dot selects a control cell and its output: the last dot sets off
// the output, and an earlier one turns into '=', so a=x.y.z gives controlType x=y and
// controlOutput z. With nothing after the dot, as in a=buf., both stay empty.
TEST_F(Templates, PinWords)
{
    struct Case
    {
        const char* word;
        const char* command;
        Pin pin;
    } cases[] = {
        {"a=buf.O", "zkm_addIoTemplate", {"a", "", "buf", "O", "", 1, 1, 0, 0}},
        {"a=x.y.z", "zkm_addIoTemplate", {"a", "", "x=y", "z", "", 1, 1, 0, 0}},
        {"a=buf.", "zkm_addIoTemplate", {"a", "", "", "", "", 1, 1, 0, 0}},
        {"OE=BUFX", "zkm_addIoControl", {"OE", "", "BUFX", "", "", 1, 1, 0, 0}},
        {"OE=BUFX", "zkm_addIoTemplate", {"OE", "BUFX", "", "", "", 1, 1, 0, 0}},
        {"a=", "zkm_addIoTemplate", {"a", "", "", "", "", 1, 1, 0, 0}},
        {"=b", "zkm_addIoTemplate", {"b", "", "", "", "", 1, 1, 0, 0}},
        {"a=b=c", "zkm_addIoTemplate", {"a", "b=c", "", "", "", 1, 1, 0, 0}},
        {"=", "zkm_addIoTemplate", {"", "", "", "", "", 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        TemplateData t = parse(&api(), {"-i", c.word}, c.command);
        // Must stop the test on failure, because front() on an empty vector is undefined.
        ASSERT_EQ(t.pins.size(), 1u);
        EXPECT_EQ(pinsOf(t).front(), c.pin);
    }
}

TEST_F(Templates, SpecsMapAndOtherOptions)
{
    TemplateData t = parse(&api(), {"-i", "clk=CLK", "d=clk", "-s", "clk=clock", "D=e", "x=r", "-m", "d=I"});
    EXPECT_EQ(pinsOf(t), (std::vector<Pin>{{"clk", "CLK", "", "", "", 1, 1, 0, 0},
                                           {"d", "clk", "", "", "I", 1, 2, 1, 2}}));
    // Here no cell pin is called clk, so the -s word falls back to the pin name and gives match 2.
    // The -d is followed directly by another option, so it has no value and the direction stays 0.
    t = parse(&api(), {"-i", "clk=CLK", "-s", "clk=c", "-d", "-r", "rst", "--module-ports", "p", "-mp", "q",
                       "-inv", "A", "--default", "--single", "-ctrl", "C", "-lc", "L", "-c", "X"});
    EXPECT_EQ(t.pins.front().role, 2);
    EXPECT_EQ(t.pins.front().roleMatch, 2);
    EXPECT_EQ(t.direction, 0);
    EXPECT_EQ(t.role, 3);
    // The long and short spellings add to the same list; the second does not replace the first.
    EXPECT_EQ(t.modulePorts, (StringList{"p", "q"}));
    EXPECT_EQ(t.invertedPins, StringList{"A"});
    EXPECT_TRUE(t.isDefault);
    EXPECT_TRUE(t.isSingle);
    EXPECT_EQ(t.control, "C");
    EXPECT_EQ(t.keyType, 2); // --cell after --libcell keeps the library key
    EXPECT_EQ(parse(&api(), {"-c", "X", "-lc", "L"}).keyType, 2);

    struct RoleCase
    {
        const char* word;
        int role;
    } roles[] = {{"d", 1}, {"data", 1}, {"clk", 2}, {"clear", 3}, {"s", 4}, {"ena", 5}, {"gnd", 6}, {"0", 6},
                 {"vdd", 7}, {"1", 7}};
    // Each word gets its own parse, so no role carries over from the row before.
    for (const RoleCase& r : roles)
        EXPECT_EQ(parse(&api(), {"-r", r.word}).role, r.role) << r.word;
    EXPECT_EQ(parse(&api(), {"-d", "io"}).direction, 3);
    // Neither the -x nor a closing -d without a value disturbs the direction already set.
    EXPECT_EQ(parse(&api(), {"-d", "output", "-x", "-d"}).direction, 2);
    // Four words give three flags because a is named twice.
    EXPECT_EQ(parse(&api(), {"-f", "a=", "b=-0", "c=+7x", "a=0"}).flags.size(), 3u);
    EXPECT_FALSE(parse(&api(), {"-f", "a=", "a=0"}).flags.getByName("a")->value);
    // The number is too large for 64 bits, yet the flag still reads as true.
    EXPECT_TRUE(parse(&api(), {"-f", "a=", "c=99999999999999999999"}).flags.getByName("c")->value);
}

// Each bad word list must print exactly one message, stop with status 1 and leave g_api null. The
// -s option takes fewer roles than -r: gnd is role 6 for -r, but a=gnd is refused here, and the
// message quotes the whole word.
TEST_F(Templates, ParseErrorsDestroyTheObject)
{
    struct Case
    {
        std::vector<const char*> words;
        const char* message;
    } cases[] = {
        {{"-lc"}, "Error: Type not setted\n"},
        {{"-c", "-i"}, "Error: Cell not setted\n"},
        {{"-d", "sideways"}, "Error: Unknown direction 'sideways' setted\n"},
        {{"-r", "E"}, "Error: Unknown role 'E' setted\n"},
        {{"-i", "a=A", "-s", "a=gnd"}, "Error: Unknown role 'a=gnd' setted\n"},
        {{"-s", "a"}, "Error: incorrect values setted: 'a'\n"},
        {{"-m", "=a"}, "Error: incorrect values setted: '=a'\n"},
        {{"-f", "a=1=0"}, "Error: Cannot parse flag 'a=1=0'\n"},
    };
    for (const Case& c : cases) {
        // Creates the object anew for each case, since the case before ended with g_api null and
        // the lambda passes g_api straight to the parser.
        api();
        auto [status, out] = expectStop([&] { parse(g_api, c.words); });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(out, c.message);
        EXPECT_EQ(g_api, nullptr);
    }
}

TEST_F(Templates, CommandsCompleteAndStore)
{
    run("zkm_setIoCells IO; zkm_setLeCells LE");
    // With --default the template is stored twice, once among the IO templates and once among the
    // defaults with type DEFAULT_IO. The cell is not given, so it becomes IO, the first IO cell.
    run("zkm_addIoTemplate -lc IB -d in -r clock --default");
    // Same library cell with another direction and no role, so the lookups below have two IB
    // entries to choose from.
    run("zkm_addIoTemplate -lc IB -d out");
    run("zkm_addIoControlTemplate -lc CT -c IO");
    run("zkm_addIoControl -c LE");
    run("zkm_bindIoToPorts -lc BIO -mp a b");
    ASSERT_EQ(api().ioTemplates.size(), 2u);
    EXPECT_EQ(api().ioTemplates.front().cell, "IO");
    EXPECT_EQ(api().ioTemplates.front().instanceType, 2);
    EXPECT_EQ(api().ioTemplates.front().type, TemplateData::IO);
    ASSERT_EQ(api().defaultIoTemplates.size(), 1u);
    EXPECT_EQ(api().defaultIoTemplates.front().type, TemplateData::DEFAULT_IO);
    // A control template gets instance type 4 even though its cell is in the IO list.
    EXPECT_EQ(api().ioControlTemplates.front().instanceType, 4);
    EXPECT_EQ(api().ioControls.front().instanceType, 1);
    EXPECT_EQ(api().ioControls.front().type, TemplateData::IO_CONTROL);
    EXPECT_EQ(api().boundIos.front().cell, "IO");
    EXPECT_EQ(api().boundIos.front().modulePorts, (StringList{"a", "b"}));

    // Both IB entries fit; the first one stored, with direction 1, is returned.
    EXPECT_EQ(api().getTemplateByLibCell(TemplateData::IO, "IB").direction, 1);
    EXPECT_EQ(api().getTemplateByLibCellOrCell(TemplateData::IO, "IB").direction, 1);
    EXPECT_EQ(api().getTemplateByLibCellOrCell(TemplateData::IO_CONTROL_TEMPLATE, "CT").libCell, "CT");
    EXPECT_EQ(api().getTemplateByCell(TemplateData::IO_CONTROL, "LE").type, TemplateData::IO_CONTROL);
    EXPECT_EQ(api().getTemplateByCell(TemplateData::IO, "IO").type, 0); // keyed by library cell
    EXPECT_EQ(api().getTemplateByRoleDir(TemplateData::DEFAULT_IO, 2, 1, {}).libCell, "IB");
    // The last argument lists library cells to pass over. With IB excluded nothing is left, and a
    // template of type 0 is the answer for "not found".
    EXPECT_EQ(api().getTemplateByRoleDir(TemplateData::DEFAULT_IO, 2, 1, {"IB"}).type, 0);
    EXPECT_EQ(api().getTemplateByRoleDir(TemplateData::LUT, 0, 0, {}).type, 0);
    // Role 0 belongs to the second IB entry, so this returns direction 2 where the lookup without
    // a role returned 1.
    EXPECT_EQ(api().getTemplateByLibCellRole(TemplateData::IO, "IB", 0).direction, 2);
    EXPECT_EQ(api().getTemplateByCellRole(TemplateData::IO_CONTROL, "LE", 0).type, TemplateData::IO_CONTROL);
    EXPECT_EQ(api().getTemplateByLibCell(12, "IB").type, 0);
    EXPECT_EQ(api().getTemplateLibCells(TemplateData::IO), (StringList{"IB", "IB"}));
    EXPECT_EQ(api().getTemplateLibCells(TemplateData::LUT), StringList{});

    // Two entries share the cell CELLX but differ in type. Only the control template has a
    // direction, so the 1 below shows that the lookup kept to the requested type and fell back
    // from library cell to cell.
    run("zkm_addIoControl -c CELLX");
    run("zkm_addIoControlTemplate -c CELLX -d in");
    EXPECT_EQ(api().getTemplateByLibCellOrCell(TemplateData::IO_CONTROL_TEMPLATE, "CELLX").direction, 1);
}

TEST_F(Templates, TemplateRolesOnInstances)
{
    // CLK=clock names a cell pin, while r=reset and q=set name template pins; d has no role word
    // at all.
    TemplateData t = parse(&api(), {"-c", "LE", "-i", "d=D", "clk=CLK", "r=R", "-o", "q=Q", "-s", "CLK=clock",
                                    "r=reset", "q=set"});
    EXPECT_EQ(t.pinDestType("CLK"), 1);
    EXPECT_EQ(t.pinDestType("clk"), 2);
    EXPECT_EQ(t.pinDestType("x"), 0);
    CellInstance element = t.toInstance();
    // Cleared so that a role written to the first input would show: D has no --specs word and must
    // still be 0 after setPinRoles.
    element.inputs->head->role = 0;
    t.setPinRoles(element);
    std::vector<unsigned> roles;
    for (CellPort* p = element.inputs->head; p; p = p->next)
        roles.push_back(p->role);
    EXPECT_EQ(roles, (std::vector<unsigned>{0, 2, 3})); // entries without a --specs word are skipped
    EXPECT_EQ(element.outputs->head->role, 4u);
    EXPECT_TRUE(t.instTypeSuitable(element));
    element.cell = "OTHER";
    EXPECT_FALSE(t.instTypeSuitable(element));
    // This port has only a cell pin name, so role 2 must come from matching CLK.
    CellPort port;
    port.cellName = strCopy("CLK");
    t.setPinRole(&port);
    EXPECT_EQ(port.role, 2u);
    EXPECT_FALSE(TemplateData().instTypeSuitable(element));
}

TEST_F(Templates, PinRoleEntries)
{
    run("zkm_setPinRole -lc DFFR --role CK=clk R=rst");
    // The role words may come before the library cells.
    run("zkm_setPinRole --role D=d --libcell A B");
    run("zkm_setPinRole -r S=set");
    // An entry without role words is still stored, with an empty input list.
    run("zkm_setPinRole -c LE");
    ASSERT_EQ(api().pinRoles.size(), 4u);
    CellInstance* dffr = api().pinRoles.getByType("DFFR");
    ASSERT_NE(dffr, nullptr);
    ASSERT_EQ(dffr->inputs->count, 2u);
    EXPECT_STREQ(dffr->inputs->head->name, "CK");
    EXPECT_EQ(dffr->inputs->head->role, 2u);
    EXPECT_EQ(dffr->inputs->tail->role, 3u);
    EXPECT_EQ(api().pinRoles.getByType("B")->inputs->head->role, 1u);
    EXPECT_EQ(api().pinRoles.getByCell("LE")->inputs->count, 0u);

    // Called directly instead of through the interpreter, so the exception that stands for the
    // process exit does not have to pass through Tcl's C code. The count 5 must match the array.
    auto [status, out] = expectStop([&] {
        const char* argv[] = {"zkm_setPinRole", "-c", "LE", "-r", "CE=e"};
        g_api->setPinRole(5, argv);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Error: Unknown role 'e' setted\n");
    EXPECT_EQ(g_api, nullptr);
}

TEST_F(Templates, SupplyNetSets)
{
    // The -i and -o words of a supply-net set go to modulePorts, in the order given, and pins
    // stays empty. B.* is stored as written.
    run("zkm_setPinsWithSupplyNet -c LE -r gnd -i A B.* -o Y");
    run("zkm_setPinsWithoutSupplyNet -lc X -c LE -r vdd -i C");
    ASSERT_EQ(api().supplyNetTemplates.size(), 1u);
    const TemplateData& set = api().supplyNetTemplates.front();
    EXPECT_EQ(set.type, TemplateData::SUPPLY_NET);
    EXPECT_EQ(set.role, 6);
    EXPECT_TRUE(set.pins.empty());
    EXPECT_EQ(set.modulePorts, (StringList{"A", "B.*", "Y"}));
    EXPECT_EQ(api().noSupplyNetTemplates.front().type, TemplateData::NO_SUPPLY_NET);
    EXPECT_EQ(api().noSupplyNetTemplates.front().libCell, "X");
    // A role other than a supply is an ordinary command error here: the process is not stopped and
    // nothing is added to the list.
    EXPECT_EQ(eval("zkm_setPinsWithSupplyNet -c LE -r clock -i A"), TCL_ERROR);
    EXPECT_EQ(api().supplyNetTemplates.size(), 1u);
}
