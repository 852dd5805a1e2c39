// Design-unit and file records: defaults, levels, path splitting, unit
// lists and what happens to pointers when units or records go away.

#include <gtest/gtest.h>

#include <memory>

#include "HdlTestSupport.h"

namespace {

using Unit = HdlConstruction;

// Pins down how units, file records and the index refer to each other by plain pointers, and how
// these pointers are cleaned up. Levels spread from a unit to its children along the longest path,
// with cycles cut. Deleting a unit takes it out of the lists that hold it, and deleting a record
// clears the file links that lead to it. releaseUnits builds on both: it empties a record and
// deletes just those units that no other record keeps.
TEST(HdlRecords, NewUnitPortAndParameterDefaults)
{
    Unit unit(Unit::MODULE);
    EXPECT_TRUE(unit.name.isEmpty());
    EXPECT_EQ(unit.level, -1);
    EXPECT_EQ(unit.type, Unit::MODULE);
    EXPECT_TRUE(unit.ports.isEmpty());
    EXPECT_TRUE(unit.params.isEmpty());
    EXPECT_TRUE(unit.children.isEmpty());
    EXPECT_EQ(unit.definitionFileData, nullptr);
    EXPECT_EQ(unit.descriptionFileData, nullptr);
    EXPECT_EQ(unit.configurationFileData, nullptr);
    EXPECT_EQ(unit.componentFileData, nullptr);

    ValuebleConstruction define(Unit::DEFINE);
    EXPECT_EQ(define.type, Unit::DEFINE);
    EXPECT_TRUE(define.value.isEmpty());
    EXPECT_EQ(define.level, -1);

    ModulePort port;
    EXPECT_TRUE(port.name.isEmpty());
    EXPECT_EQ(port.cellType, CELL_NONE);
    EXPECT_EQ(port.instance, nullptr);
    EXPECT_FALSE(port.isBus);
    EXPECT_TRUE(port.isCompleted);
    EXPECT_EQ(port.length, 0);
    EXPECT_TRUE(port.startIndexVector.isEmpty() && port.endIndexVector.isEmpty());
    EXPECT_TRUE(port.startIndexArr1.isEmpty() && port.endIndexArr1.isEmpty());
    EXPECT_TRUE(port.startIndexArr2.isEmpty() && port.endIndexArr2.isEmpty());
    EXPECT_EQ(port.role, NONE_ROLE);

    // Ports and parameters are values.
    port.name = QStringLiteral("a");
    port.startIndexVector = QStringLiteral("0");
    // The copy is changed independently of the original: renaming port afterwards leaves "a" in
    // the copy.
    ModulePort copy = port;
    port.name = QStringLiteral("b");
    EXPECT_EQ(copy.name, QStringLiteral("a"));
    EXPECT_EQ(copy.startIndexVector, QStringLiteral("0"));
}

// Builds units named by the letters of `names` and links "AB" pairs as
// parent -> child, in the given order.
struct Graph {
    // The map owns the units, while children lists hold bare pointers. The units live on the heap,
    // so their addresses stay valid as the map grows.
    std::map<char, std::unique_ptr<Unit>> units;
    // Creates the unit on first use, so link() and the level checks can name any letter without
    // declaring it.
    Unit* operator[](char c)
    {
        auto& u = units[c];
        if (!u) {
            u = std::make_unique<Unit>(Unit::MODULE);
            u->name = QString(QChar(c));
        }
        return u.get();
    }
    // "TA" appends A to the children of T. Pairs are applied from left to right, so their order in
    // the string sets the order in which children are visited.
    void link(const char* pairs)
    {
        for (const QString& pair : QString::fromLatin1(pairs).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            (*this)[pair.at(0).toLatin1()]->children.append((*this)[pair.at(1).toLatin1()]);
    }
};

struct LevelCase {
    const char* links;  // "TA TC AC": parent and child letters
    const char* levels; // "T0 A1 C2" after setLevel(0) on T
};

class SetLevel : public ::testing::TestWithParam<LevelCase> {};

// Each entry such as "C2" is split into the letter of the unit and the level expected for it.
TEST_P(SetLevel, LongestPathFromTheTop)
{
    Graph g;
    g.link(GetParam().links);
    g['T']->setLevel(0, {});
    for (const QString& level : QString::fromLatin1(GetParam().levels).split(QLatin1Char(' ')))
        EXPECT_EQ(g[level.at(0).toLatin1()]->level, level.mid(1).toInt()) << "unit " << level.toStdString();
}

// In "TC TA AC", C first gets 1 directly from T and is then raised to 2 through A, so the result
// does not depend on the order of children. In the last case D is reached from A and from B, both
// at level 1, which gives D 2 and E 3.
INSTANTIATE_TEST_SUITE_P(HdlRecords, SetLevel,
    ::testing::Values(
        LevelCase{"TA AC TC", "T0 A1 C2"},       // C reached by a longer path later
        LevelCase{"TC TA AC", "T0 A1 C2"},       // ... or first by the short one
        LevelCase{"TA AB BA", "T0 A1 B2"},       // cycle A -> B -> A is cut
        LevelCase{"TA AT", "T0 A1"},             // back to the top: top keeps 0
        LevelCase{"TA TB AD BD DE", "T0 A1 B1 D2 E3"}));

// The walk goes from A to B and back to A, which would raise A to 2 if the start did not count as
// part of the path.
TEST(HdlRecords, SetLevelCycleFromItsOwnUnit)
{
    Graph g;
    g.link("AB BA");
    g['A']->setLevel(0, {});
    EXPECT_EQ(g['A']->level, 0);
    EXPECT_EQ(g['B']->level, 1);
}

TEST(HdlRecords, SetLevelNeverLowersAndSkipsPredecessors)
{
    Graph g;
    g.link("AB BC");
    // The level grows by one per step from the given start: A 5, B 6, C 7.
    g['A']->setLevel(5, {});
    EXPECT_EQ(g['C']->level, 7);
    g['A']->setLevel(1, {}); // not above: nothing changes, also below
    EXPECT_EQ(g['A']->level, 5);
    EXPECT_EQ(g['B']->level, 6);
    EXPECT_EQ(g['C']->level, 7);

    Graph h;
    h.link("AB BC");
    h['A']->setLevel(0, {h['C']}); // C counts as on the path already
    // B is raised as usual, but C, passed in as a predecessor, keeps the initial -1.
    EXPECT_EQ(h['B']->level, 1);
    EXPECT_EQ(h['C']->level, -1);
}

// With one child per unit the depth equals the chain length, so a setLevel that called itself for
// each child would need 200000 nested calls.
TEST(HdlRecords, SetLevelOnADeepChainDoesNotExhaustTheStack)
{
    std::vector<std::unique_ptr<Unit>> chain;
    for (int i = 0; i < 200000; ++i) {
        chain.push_back(std::make_unique<Unit>(Unit::MODULE));
        if (i > 0)
            chain[i - 1]->children.append(chain[i].get());
    }
    chain.front()->setLevel(0, {});
    EXPECT_EQ(chain.back()->level, 199999);
}

TEST(HdlRecords, DestroyedUnitLeavesEveryList)
{
    VerilogFileData record(QStringLiteral("/p/a.v"));
    VhdlFileData vhdl(QStringLiteral("/p/b.vhd"));
    auto parent = std::make_unique<Unit>(Unit::MODULE);
    auto* child = new Unit(Unit::MODULE);
    auto* grandChild = new Unit(Unit::MODULE);
    // The child is appended twice on purpose: its deletion has to remove every occurrence, not
    // just the first.
    parent->children.append(child);
    parent->children.append(child);
    child->children.append(grandChild);
    record.modules.append(child);
    record.defines.append(child);
    vhdl.usedPackages.append(child);

    // The record appears once although it lists the child under both modules and defines. The VHDL
    // record is not reported, because using a package does not define it.
    EXPECT_EQ(child->definingRecords(), QList<HDLFileData*>{&record});
    // Deleting a unit does not delete its children; grandChild is still used below.
    delete child;
    EXPECT_TRUE(parent->children.isEmpty());
    EXPECT_TRUE(record.modules.isEmpty());
    EXPECT_TRUE(record.defines.isEmpty());
    EXPECT_TRUE(vhdl.usedPackages.isEmpty());

    // A unit whose children outlive it, and a list that outlives its units.
    parent->children.append(grandChild);
    // The parent goes first here, so deleting grandChild afterwards must not reach into the list
    // of a destroyed parent.
    parent.reset();
    record.modules.append(grandChild);
    delete grandChild;
    EXPECT_TRUE(record.modules.isEmpty());
}

TEST(HdlRecords, UnitListReadsLikeAList)
{
    Unit a(Unit::MODULE), b(Unit::MODULE), c(Unit::MODULE);
    Unit owner(Unit::MODULE);
    owner.children << &a << &b;
    // Inserting at 1 puts c between the others, giving a, c, b.
    owner.children.insert(1, &c);
    const QList<HdlConstruction*> asList = owner.children;
    EXPECT_EQ(asList, (QList<HdlConstruction*>{&a, &c, &b}));
    EXPECT_EQ(owner.children.indexOf(&b), 2);
    EXPECT_TRUE(owner.children.contains(&c));
    // takeAt removes the element as well as returning it, leaving c, b; removeAll then drops b,
    // and the loop sees c alone.
    EXPECT_EQ(owner.children.takeAt(0), &a);
    EXPECT_EQ(owner.children.removeAll(&b), 1);
    int seen = 0;
    for (HdlConstruction* unit : owner.children) {
        EXPECT_EQ(unit, &c);
        ++seen;
    }
    EXPECT_EQ(seen, 1);
    owner.children = QList<HdlConstruction*>{&a, &b};
    EXPECT_EQ(owner.children.toList(), (QList<HdlConstruction*>{&a, &b}));
}

struct PathCase {
    const char* path;
    const char* filename;
    const char* dir;
};

class FileRecordPath : public ::testing::TestWithParam<PathCase> {};

// The full path is kept as given, and the name and directory are cut from it at the last "/".
// Backslashes are ordinary characters, so "C:\work\top.v" stays whole as the file name.
TEST_P(FileRecordPath, SplitsAtForwardSlashesOnly)
{
    HDLFileData record(QString::fromUtf8(GetParam().path));
    EXPECT_EQ(record.absoluteFilePath, QString::fromUtf8(GetParam().path));
    EXPECT_EQ(record.filename, QString::fromUtf8(GetParam().filename));
    EXPECT_EQ(record.absoluteDirPath, QString::fromUtf8(GetParam().dir));
    EXPECT_EQ(record.type, UnknownFileType);
    EXPECT_EQ(record.library, nullptr);
    EXPECT_TRUE(record.isActive());
    EXPECT_TRUE(record.modules.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(HdlRecords, FileRecordPath,
    ::testing::Values(PathCase{"C:/work/prj/src/top.v", "top.v", "C:/work/prj/src"},
                      PathCase{"top.v", "top.v", ""},
                      PathCase{"/work/src/", "", "/work/src"},
                      PathCase{"", "", ""},
                      PathCase{"C:\\work\\top.v", "C:\\work\\top.v", ""},
                      PathCase{"/top.v", "top.v", ""}));

TEST(HdlRecords, ModuleDataOrderAndTypes)
{
    Unit module(Unit::MODULE), define1(Unit::DEFINE), define2(Unit::DEFINE), function(Unit::FUNCTION);
    VerilogFileData verilog(QStringLiteral("/p/a.v"));
    EXPECT_EQ(verilog.type, Verilog);
    // The lists are filled out of order on purpose. getModuleDatas must return modules, then
    // defines, then functions, keeping the order of insertion inside each list.
    verilog.functions.append(&function);
    verilog.defines.append(&define1);
    verilog.modules.append(&module);
    verilog.defines.append(&define2);
    EXPECT_EQ(verilog.getModuleDatas(), (QList<HdlConstruction*>{&module, &define1, &define2, &function}));

    Unit entity(Unit::MODULE), package(Unit::PACKAGE), used(Unit::PACKAGE);
    VhdlFileData vhdl(QStringLiteral("/p/a.vhd"));
    EXPECT_EQ(vhdl.type, VHDL);
    // A used package belongs to another file, so it must not show up among the units of this
    // record.
    vhdl.usedPackages.append(&used);
    vhdl.vhdlPackages.append(&package);
    vhdl.modules.append(&entity);
    EXPECT_EQ(vhdl.getModuleDatas(), (QList<HdlConstruction*>{&entity, &package}));

    HDLFileData plain(QStringLiteral("/p/a.tcl"));
    plain.modules.append(&module);
    EXPECT_EQ(plain.getModuleDatas(), QList<HdlConstruction*>{&module});
}

TEST(HdlRecords, ClearKeepsTypeAndActiveAndDeletesNoUnit)
{
    // The units are local variables, so clear() may only forget them; deleting one would corrupt
    // the test.
    Unit module(Unit::MODULE), define(Unit::DEFINE);
    VerilogFileData record(QStringLiteral("/p/a.v"));
    // Both values differ from the defaults of a new VerilogFileData, so the checks below show that
    // clear() kept them and did not reset them.
    record.type = SystemVerilog;
    record.setActive(false);
    record.modules.append(&module);
    record.defines.append(&define);
    record.clear();
    EXPECT_EQ(record.type, SystemVerilog);
    EXPECT_FALSE(record.isActive());
    EXPECT_TRUE(record.filename.isEmpty() && record.absoluteFilePath.isEmpty() && record.absoluteDirPath.isEmpty());
    EXPECT_TRUE(record.getModuleDatas().isEmpty());
    EXPECT_EQ(module.name, QString()); // still alive
}

TEST(HdlRecords, DeletedRecordLeavesNoFileLinkBehind)
{
    auto unit = std::make_unique<Unit>(Unit::MODULE);
    // Allocated by hand so that the record can be deleted while the unit that points to it is
    // still alive.
    auto* record = new VhdlFileData(QStringLiteral("/p/a.vhd"));
    HDLFileData other(QStringLiteral("/p/b.vhd"));
    unit->definitionFileData = record;
    unit->descriptionFileData = &other;
    unit->configurationFileData = record;
    record->vhdlPackages.append(unit.get());
    delete record;
    EXPECT_EQ(unit->definitionFileData, nullptr);
    EXPECT_EQ(unit->configurationFileData, nullptr);
    // Only links to the deleted record are cleared; a link to another record stays.
    EXPECT_EQ(unit->descriptionFileData, &other);
}

TEST(HdlRecords, ReleaseDeletesOnlyUnitsNoRecordKeeps)
{
    HdlParser::ModulesHash index;
    VhdlFileData a(QStringLiteral("/p/a.vhd")), b(QStringLiteral("/p/b.vhd"));
    auto* onlyA = new Unit(Unit::MODULE);
    onlyA->name = QStringLiteral("x");
    onlyA->definitionFileData = &a;
    auto* shared = new Unit(Unit::MODULE); // entity in a, architecture in b
    shared->name = QStringLiteral("y");
    shared->definitionFileData = &a;
    shared->descriptionFileData = &b;
    auto* listedElsewhere = new Unit(Unit::MODULE); // b lists it without a link
    listedElsewhere->name = QStringLiteral("z");
    listedElsewhere->descriptionFileData = &a;
    // A local variable, so releaseUnits must never delete it. It points to b as its definition
    // file, but b does not list it.
    Unit sameNameOtherFile(Unit::MODULE);
    sameNameOtherFile.name = QStringLiteral("x");
    sameNameOtherFile.definitionFileData = &b;

    a.modules << onlyA << shared << listedElsewhere;
    b.modules << shared << listedElsewhere;
    // Two units share the key "x", so releasing a has to remove the exact pair of key and unit,
    // not the whole key.
    index.insert(QStringLiteral("x"), &sameNameOtherFile);
    index.insert(QStringLiteral("x"), onlyA);
    index.insert(QStringLiteral("y"), shared);
    index.insert(QStringLiteral("z"), listedElsewhere);

    Unit parent(Unit::MODULE);
    parent.children << onlyA << shared;

    // onlyA has no other record and is deleted, which also takes it out of the index and of
    // parent.children. shared and listedElsewhere are still listed by b, so they merely lose their
    // links to a.
    HdlParser::releaseUnits(index, &a);
    EXPECT_TRUE(a.modules.isEmpty());
    EXPECT_EQ(index.values(QStringLiteral("x")), QList<HdlConstruction*>{&sameNameOtherFile});
    EXPECT_EQ(index.values(QStringLiteral("y")), QList<HdlConstruction*>{shared});
    EXPECT_EQ(index.values(QStringLiteral("z")), QList<HdlConstruction*>{listedElsewhere});
    EXPECT_EQ(parent.children.toList(), QList<HdlConstruction*>{shared});
    EXPECT_EQ(shared->definitionFileData, nullptr);
    EXPECT_EQ(shared->descriptionFileData, &b);
    // No file link is left on this unit, yet it lives on because b lists it; being listed is
    // enough to keep a unit.
    EXPECT_EQ(listedElsewhere->descriptionFileData, nullptr);

    // b was the last record to keep the two remaining units, so both are deleted now.
    HdlParser::releaseUnits(index, &b);
    EXPECT_TRUE(parent.children.isEmpty());
    // What is left is sameNameOtherFile: no record lists it, so no release touched its index
    // entry.
    EXPECT_EQ(index.size(), 1);
}

} // namespace
