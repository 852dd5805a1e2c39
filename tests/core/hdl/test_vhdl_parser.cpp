// The VHDL reader: entities, ports, architectures, packages and
// configurations, re-parsing across files and hostile input.

#include <gtest/gtest.h>

#include "hdl/VhdlParser.h"
#include "HdlTestSupport.h"

namespace {

// One row of the VHDL table: the units expected in the record and, apart from them, the names
// expected in the index.
struct SourceCase {
    const char* title;
    const char* source;
    std::vector<const char*> units;      // describeRecord(): modules, then packages
    // An empty list skips the index check, so a row cannot use it to demand an empty index.
    std::vector<const char*> keys = {};  // index keys, sorted
};

// Must stay in the namespace of SourceCase, where GoogleTest looks it up to print the title of a
// failed case.
void PrintTo(const SourceCase& c, std::ostream* os)
{
    *os << c.title;
}

class VhdlSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(VhdlSource, Units)
{
    SourceFolder folder;
    HDLFileData* record = folder.add(QStringLiteral("a.vhd"), GetParam().source);
    // The file ending selects the reader. If it chose another one, comparing units would tell
    // nothing, so the test stops here.
    ASSERT_EQ(record->type, VHDL);
    QStringList expected;
    for (const char* line : GetParam().units)
        expected << QString::fromUtf8(line);
    EXPECT_EQ(describeRecord(record), expected);
    if (!GetParam().keys.empty()) {
        QStringList keys = folder.index.keys();
        // Both sides are compared as sorted lists, so the order in which the index returns its
        // keys does not matter; the table must list them sorted.
        keys.sort();
        QStringList expectedKeys;
        for (const char* key : GetParam().keys)
            expectedKeys << QString::fromUtf8(key);
        EXPECT_EQ(keys, expectedKeys);
    }
}

// VHDL names ignore case, so the index key is lower case while the unit keeps its spelling:
// Counter is found under "counter". The range of a vector port goes to a[], "7 downto 0" as [7:0]
// and "0 to 7" as [0:7]. An integer counts as 32 bits, so "range 0 to 255" still gives a[31:0],
// and integer_vector (0 to 3) gives v[31:0] a[0:3]. An architecture whose entity is unknown makes
// a unit without ports; a configuration makes none.
INSTANTIATE_TEST_SUITE_P(Hdl, VhdlSource, ::testing::Values(
    SourceCase{"counter",
        "entity counter is port ( clk : in std_logic; q : out std_logic_vector (7 downto 0) ); end counter;\n",
        {"module counter ports(clk in, q out bus a[7:0])"}, {"counter"}},
    SourceCase{"upper case is one statement and END <name> closes it",
        "ENTITY Counter IS PORT ( clk : IN std_logic; q : OUT std_logic_vector (0 to 7) ); END Counter;\n",
        {"module Counter ports(clk in, q out bus a[0:7])"}, {"counter"}},
    SourceCase{"ranges in capitals read like lower-case ones",
        "ENTITY c IS PORT ( q : OUT STD_LOGIC_VECTOR (3 DOWNTO 0); r : IN BIT_VECTOR (0 TO 1) ); END c;\n",
        {"module c ports(q out bus a[3:0], r in bus a[0:1])"}, {"c"}},
    SourceCase{"end entity in any case closes; the next architecture is not attached to it",
        "ENTITY a IS PORT (x : in bit); END ENTITY;\narchitecture rtl of other is begin end rtl;\n"
        "entity b is port (y : out bit); end entity;\narchitecture rtl of other2 is begin end rtl;\n",
        {"module a ports(x in)", "module other", "module b ports(y out)", "module other2"},
        {"a", "b", "other", "other2"}},
    SourceCase{"port types and ranges",
        "entity e is\n  generic (N : integer := 8);\n  port (\n"
        "    clk : in std_logic;\n    rst : in std_logic := '0';\n    d : in std_logic_vector(N-1 downto 0);\n"
        "    i : in integer range 0 to 255;\n    iv : out integer_vector (0 to 3);\n"
        "    a, b : inout bit_vector( 0 to 3 );\n    bv : in boolean_vector;\n    u : out unsigned(3 downto 0);\n"
        "    buf : buffer std_logic;\n    odd : linkage std_logic;\n    n\n  );\nend e;\n",
        {"module e ports(clk in, rst in, d in bus a[N-1:0], i in bus a[31:0], iv out bus v[31:0] a[0:3], "
         "a inout bus a[0:3], b inout bus a[0:3], bv in, u out, buf out)"}},
    SourceCase{"direct instantiation is no entity",
        "entity top is port (a : in bit); end top;\narchitecture rtl of top is\n  signal s : bit;\nbegin\n"
        "  u1 : entity work.sub port map (a => s);\n  u2: entity work.sub2(rtl) port map (a => s);\nend rtl;\n"
        "architecture x of Unknown is begin end x;\n",
        {"module top ports(a in)", "module Unknown"}, {"top", "unknown"}},
    SourceCase{"an entity declared again gets its ports once",
        "entity e is port (a : in bit); end e;\nentity e is port (a : in bit; b : out bit); end e;\n"
        "ENTITY f IS PORT (a : in bit);\nENTITY f IS PORT (a : in bit);\n",
        {"module e ports(a in, b out)"}, {"e"}},
    SourceCase{"architecture without entity, and configuration",
        "architecture rtl of lonely is begin end rtl;\nconfiguration cfg of lonely is for rtl end for; end cfg;\n",
        {"module lonely"}, {"lonely"}},
    SourceCase{"packages, bodies and generic packages",
        "package p is\n  constant c : integer := 1;\nend package p;\npackage body p is\nend package body p;\n"
        "package q is\n  generic (package fp is new work.gen generic map (<>));\nend package;\n"
        "PACKAGE R IS END PACKAGE R;\n",
        {"package p", "package q", "package R"}, {"p", "q", "r"}},
    SourceCase{"literals and comments",
        "-- entity fake is port (z : in bit); end fake;\n"
        "entity e is port (a : in bit; -- b : in bit;\n  c : in bit); end e;\n"
        "architecture rtl of e is\n  constant s : string := \"entity x is ; -- (\";\nbegin\n"
        "  p : process begin if a = '(' then null; end if; wait; end process;\n"
        "  q <= t'(a);\nend rtl;\npackage after is end after;\n",
        {"module e ports(a in, c in)", "package after"}, {"after", "e"}},
    SourceCase{"a keyword without its name stops the file",
        "entity e is port (a : in bit); end e;\narchitecture rtl of\n;entity later is end later;\n",
        {"module e ports(a in)"}, {"e"}},
    SourceCase{"an entity keyword without name only skips its statement",
        "entity\n; entity e is end e;\n",
        {"module e"}, {"e"}}));

// One unit is shared by two records: ent.vhd defines it and arch.vhd describes it. The steps show
// which record keeps the unit alive when either file is read again.
TEST(VhdlParser, ArchitectureInAnotherFileSurvivesAReparse)
{
    SourceFolder folder;
    HDLFileData* ent = folder.add(QStringLiteral("ent.vhd"), "entity e is port (a : in bit); end e;\n");
    HDLFileData* arch = folder.add(QStringLiteral("arch.vhd"), "architecture rtl of e is begin end rtl;\n");
    HdlConstruction* e = ent->modules.first();
    // The architecture makes no second unit when the entity is already in the index; its record
    // lists the very same object.
    EXPECT_EQ(arch->modules.first(), e);
    EXPECT_EQ(e->definitionFileData, ent);
    EXPECT_EQ(e->descriptionFileData, arch);

    // The entity's file again: the old unit keeps its architecture link and
    // its entry, and the declaration makes a new unit.
    EXPECT_EQ(folder.parse(QStringLiteral("ent.vhd")), ent);
    ASSERT_EQ(ent->modules.size(), 1);
    HdlConstruction* fresh = ent->modules.first();
    EXPECT_NE(fresh, e);
    // Only the link to the file being read again is cleared. The link to arch.vhd still holds,
    // which is why e can be read here.
    EXPECT_EQ(e->definitionFileData, nullptr);
    EXPECT_EQ(e->descriptionFileData, arch);
    // Two units now share the key, the newer first.
    EXPECT_EQ(folder.indexed(QStringLiteral("e")), (QList<HdlConstruction*>{fresh, e}));
    EXPECT_EQ(portNames(fresh), QStringList{QStringLiteral("a")});

    // The architecture's file again: the old unit goes, the architecture now
    // describes the new one.
    folder.parse(QStringLiteral("arch.vhd"));
    // After the first re-parse arch.vhd was the last file holding e, so reading that file again
    // removes it. From here on e must not be followed.
    EXPECT_EQ(folder.indexed(QStringLiteral("e")), QList<HdlConstruction*>{fresh});
    EXPECT_EQ(arch->modules.toList(), QList<HdlConstruction*>{fresh});
    EXPECT_EQ(fresh->descriptionFileData, arch);
}

// Package p has a body in another file and so outlives the re-parse. Package gone belongs to
// pkg.vhd alone and must disappear from every place that links to it.
TEST(VhdlParser, ReparseDropsThePackagesOfTheFile)
{
    SourceFolder folder;
    HDLFileData* pkg = folder.add(QStringLiteral("pkg.vhd"), "package p is end p;\npackage gone is end gone;\n");
    HDLFileData* body = folder.add(QStringLiteral("body.vhd"), "package body p is end p;\n");
    auto* user = dynamic_cast<VhdlFileData*>(folder.add(QStringLiteral("user.vhd"), "entity u is end u;\n"));
    // value(0) gives null for an empty list, where first() would not be allowed, so the assertion
    // below can report the missing package.
    HdlConstruction* gone = folder.indexed(QStringLiteral("gone")).value(0);
    ASSERT_TRUE(gone);
    // Plants a link to gone in two places, the used packages of a file and the children of a unit,
    // since a destroyed package must be taken out of both.
    user->usedPackages.append(gone);
    user->modules.first()->children.append(gone);

    folder.write(QStringLiteral("pkg.vhd"), "package p is end p;\n");
    folder.parse(QStringLiteral("pkg.vhd"));
    EXPECT_TRUE(folder.indexed(QStringLiteral("gone")).isEmpty());
    EXPECT_TRUE(user->usedPackages.isEmpty());
    EXPECT_TRUE(user->modules.first()->children.isEmpty());
    auto* pkgRecord = dynamic_cast<VhdlFileData*>(pkg);
    ASSERT_EQ(pkgRecord->vhdlPackages.size(), 1);
    // The declaration and the body still share one object: reading pkg.vhd again joins the p that
    // body.vhd holds and does not make a second one.
    EXPECT_EQ(pkgRecord->vhdlPackages.first(), dynamic_cast<VhdlFileData*>(body)->vhdlPackages.first());
}

TEST(VhdlParser, DeletingARecordLeavesNoDanglingLinks)
{
    SourceFolder folder;
    folder.add(QStringLiteral("ent.vhd"), "entity e is end e;\n");
    folder.add(QStringLiteral("arch.vhd"), "architecture rtl of e is begin end rtl;\n");
    HDLFileData* ent = folder.record(QStringLiteral("ent.vhd"));
    // Order matters: the units are released while the record still exists, then the record leaves
    // the folder's list, and only then is it deleted. Otherwise units or the list would keep a
    // pointer to freed memory.
    HdlParser::releaseUnits(folder.index, ent);
    folder.records.removeOne(ent);
    delete ent;
    // Lookups of the next parse read the links of every unit under "e".
    folder.add(QStringLiteral("more.vhd"), "architecture other of e is begin end other;\n");
    // The unit left by arch.vhd is found and reused, so the second architecture adds no other unit
    // under "e".
    EXPECT_EQ(folder.indexed(QStringLiteral("e")).size(), 1);
}

TEST(VhdlParser, StatementsIgnoreLiteralsAndSplitAtLowerCaseIs)
{
    // A statement ends at ';' or at a lower-case "is", and neither is kept. The semicolon between
    // the two ports does not split, because it is inside parentheses. The final "x" has no end
    // mark and is dropped.
    EXPECT_EQ(VhdlParser::splitStatements(QStringLiteral("entity e is\n port (a : in bit; b : in bit);\nEND e;x")),
              (QStringList{QStringLiteral("entity e "), QStringLiteral(" port (a : in bit; b : in bit)"),
                           QStringLiteral(" END e")}));
    // Marks within literals do not count: the string hides "; is (", and '(' opens no group, which
    // would otherwise swallow the next semicolon. The upper-case IS does not split.
    EXPECT_EQ(VhdlParser::splitStatements(QStringLiteral("a := \"; is (\"; b <= '('; c IS d;")),
              (QStringList{QStringLiteral("a := \"; is (\""), QStringLiteral(" b <= '('"), QStringLiteral(" c IS d")}));
}

TEST(VhdlParser, HostileInputEndsCleanly)
{
    // The lone brackets and quotes test nesting and literals that do not close. The name "e.(x"
    // contains characters that are special in a regular expression, so a search for its end must
    // take them literally.
    QList<QByteArray> sources{QByteArray(200000, '('), QByteArray(200000, ')'), QByteArray(50000, '\''),
                              QByteArray("entity e is port (a : in"), QByteArray("\"never closed"),
                              QByteArray("entity e.(x is port (a : in bit); end e.(x;"),
                              QByteArray("entity ( is ; end ( ;"), QByteArray("package body"),
                              QByteArray("configuration c of"), QByteArray("is is is is ; ; ;")};
    // Each round closes its parenthesis and has a semicolon, so the text breaks into at least
    // 30000 statements instead of staying one long group.
    QByteArray words;
    for (int i = 0; i < 30000; ++i)
        words += "entity architecture of package body configuration port end is ; ( ) : ";
    sources << words;
    expectCleanParses(QStringLiteral("h.vhd"), sources, VHDL);
}

} // namespace
