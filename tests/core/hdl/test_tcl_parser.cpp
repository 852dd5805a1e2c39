// The port lists of the mapper's Tcl netlists.

#include <gtest/gtest.h>

#include "HdlTestSupport.h"

namespace {

// Describes the first unit's ports in their stored order. The record must hold a unit, because
// first() is called without a check.
QStringList ports(const HDLFileData* record)
{
    QStringList out;
    for (const ModulePort& port : record->modules.first()->ports)
        out << describePort(port);
    return out;
}

TEST(TclNetlist, QuildaNetlistFixture)
{
    SourceFolder folder;
    QFile fixture(testDataPath("/data/top.quilda.tcl"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    HDLFileData* record = folder.add(QStringLiteral("top.quilda.tcl"), fixture.readAll());
    // Compares the exact dynamic type: a record of a derived class such as VerilogFileData would
    // fail here.
    EXPECT_EQ(typeid(*record), typeid(HDLFileData));
    EXPECT_EQ(record->type, TCL);
    // Stops the test before first() can run on an empty list.
    ASSERT_EQ(record->modules.size(), 1);
    HdlConstruction* unit = record->modules.first();
    EXPECT_EQ(unit->name, QStringLiteral("top"));
    EXPECT_EQ(unit->type, HdlConstruction::MODULE);
    EXPECT_EQ(unit->definitionFileData, record);
    EXPECT_EQ(unit->descriptionFileData, record);
    // Data ports, then the clock inputs and the output clocks (role 2):
    // nothing named "_out", no clock input from the output list.
    EXPECT_EQ(ports(record),
              (QStringList{"a in a[0:0]", "b in a[0:0]", "rst in a[0:0]", "data[0] in a[0:0]", "data[1] in a[0:0]",
                           "q out a[0:0]", "y[0] out a[0:0]", "pad inout a[0:0]", "clk in role2 a[0:0]",
                           "clk_div out role2 a[0:0]"}));
    // A Tcl unit stays out of the shared name index, so a lookup of "top" there does not find it.
    EXPECT_TRUE(folder.index.isEmpty());
}

TEST(TclNetlist, LinesAndComments)
{
    SourceFolder folder;
    // A '#' cuts the line even inside a list, so "a#b" gives a. The upper-case SET line is not
    // matched, and a list ends with its line, so y on the line after x is lost.
    HDLFileData* record = folder.add(QStringLiteral("n.quilda.tcl"),
                                     "#INPUT LIST\n\t  set zk_input {  a#b }\nSET ZK_INPUT { up }\n"
                                     "set zk_output { x\n  y }\r\nset zk_clock {c1 c2}\n# set zk_inout { hidden }\n");
    EXPECT_EQ(ports(record), (QStringList{"a in a[0:0]", "x out a[0:0]", "c1 in role2 a[0:0]", "c2 in role2 a[0:0]"}));
}

// Many port lists on one line are read in one pass over it (the line used
// to be shifted once per list: minutes for a line of a few megabytes).
TEST(TclNetlist, ManyListsOnOneLine)
{
    SourceFolder folder;
    QByteArray line;
    // No braces here: a bare word after the list name counts as a list of one. The only newline
    // comes after the last list.
    for (int i = 0; i < 200000; ++i)
        line += "set zk_input a" + QByteArray::number(i) + " ";
    HDLFileData* record = folder.add(QStringLiteral("wide.quilda.tcl"), line + "\n");
    const QList<ModulePort>& ports = record->modules.first()->ports;
    ASSERT_EQ(ports.size(), 200000);
    // The first and last names show that order is kept and the end of the line is reached.
    EXPECT_EQ(describePort(ports.first()), QStringLiteral("a0 in a[0:0]"));
    EXPECT_EQ(describePort(ports.last()), QStringLiteral("a199999 in a[0:0]"));
}

TEST(TclNetlist, ReadingAgainReplacesTheUnit)
{
    SourceFolder folder;
    HDLFileData* record = folder.add(QStringLiteral("top.quilda.tcl"), "set zk_input { a }\n");
    // Stands for a unit outside the file that links to the file's unit. It belongs to no record,
    // so the test deletes it itself.
    HdlConstruction* parent = new HdlConstruction(HdlConstruction::MODULE);
    parent->children.append(record->modules.first());
    folder.write(QStringLiteral("top.quilda.tcl"), "set zk_input { b }\n");
    EXPECT_EQ(folder.parse(QStringLiteral("top.quilda.tcl")), record);
    ASSERT_EQ(record->modules.size(), 1);
    EXPECT_EQ(ports(record), QStringList{"b in a[0:0]"});
    // The replaced unit must leave child lists elsewhere too, or parent would keep a pointer to a
    // unit that is gone.
    EXPECT_TRUE(parent->children.isEmpty());
    delete parent;
}

TEST(TclNetlist, UnitNameComesFromTheFileName)
{
    SourceFolder folder;
    // The name is the text before the first dot: "top.quilda.tcl" gives top, and a leading dot
    // gives an empty name.
    EXPECT_EQ(folder.add(QStringLiteral(".hidden.tcl"), "")->modules.first()->name, QString());
    // An empty file still makes one unit, with no ports.
    EXPECT_EQ(folder.add(QStringLiteral("plain.tcl"), "")->modules.first()->ports.size(), 0);
    EXPECT_EQ(folder.add(QStringLiteral("plain.tcl"), "")->modules.first()->name, QStringLiteral("plain"));
}

} // namespace
