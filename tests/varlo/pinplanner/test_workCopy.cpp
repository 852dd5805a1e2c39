// The user's work as the text of a recovery copy: every name comes back as
// it was, whatever it holds; anything that is no such text is refused with
// its line; the names are found again on the chip and in the libraries,
// and the work put back through restoreWork is the work that was kept.

#include "PlannerFixture.h"

#include "pinplanner/WorkCopy.h"
#include "placement/UnitedInstanceData.h"

#include <QMap>

namespace {

using workcopy::NamedWork;

TEST(WorkCopy, EveryNameComesBackAsItWas)
{
    // Tcl's specials, blanks, line breaks, a percent sign, what looks like a
    // record, non-ASCII.
    const QStringList names{"a b", "{x", "$y[exec rm]", "q\"\\;#", "l\nend 0", "t\tu", "50%", "счётчик[3]", "d<0>/e:f"};
    NamedWork work;
    work.names = names;
    for (const QString& name : names) {
        work.typed << NamedWork::Typed{name, "IBUF " + name, "IO", name + "_pad"};
        work.placed << NamedWork::Placed{name, "cell " + name};
    }
    work.typed << NamedWork::Typed{"n", "", "", ""};
    work.united << NamedWork::United{"io 1", {{"a b", "DIFF", "IO", "P"}, {"{x", "DIFF", "IO", ""}}};
    const QByteArray text = workcopy::encode(work);
    // One record a line, fields apart by one blank.
    EXPECT_EQ(text.count('\n'), 2 + names.size() * 3 + 2);
    EXPECT_FALSE(text.contains('\t') || text.contains('{') || text.contains('$') || text.contains('"'));
    NamedWork read;
    QString reason;
    ASSERT_TRUE(workcopy::decode(text, &read, &reason)) << reason.toStdString();
    EXPECT_TRUE(read == work);
    ASSERT_TRUE(workcopy::decode(workcopy::encode(NamedWork()), &read, &reason));
    EXPECT_TRUE(read == NamedWork());
}

TEST(WorkCopy, WhatIsNoWorkCopyIsRefusedWithItsLine)
{
    const struct {
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"", "it is empty"},
        {QByteArray("\0\1\2\n", 4), "it is no placement work of Varlo"},
        {"varlo-work 2\nend 0\n", "it is no placement work of Varlo"},
        {"varlo-work 1\r\nend 0\r\n", "it is no placement work of Varlo"},
        {"varlo-work 1\n", "line 2: no end: the text is cut"},
        {"varlo-work 1\nname a\n", "line 3: no end: the text is cut"},
        {"varlo-work 1\nname a", "line 2: the line is cut"},
        {"varlo-work 1\nend 0", "line 2: the line is cut"},
        {"varlo-work 1\nname a\nend 2\n", "line 3: the end counts 2 records, the text holds 1"},
        {"varlo-work 1\nend 0\nname a\n", "line 3: text after the end"},
        {"varlo-work 1\nend 0\n\n", "line 3: text after the end"},
        {"varlo-work 1\n\nend 0\n", "line 2: no record of a placement work"},
        {"varlo-work 1\nplace a b\nend 1\n", "line 2: no record of a placement work"},
        {"varlo-work 1\nplaced a\nend 1\n", "line 2: 1 fields for \"placed\""},
        {"varlo-work 1\nname a b\nend 1\n", "line 2: 2 fields for \"name\""},
        {"varlo-work 1\nname a  b\nend 1\n", "line 2: 3 fields for \"name\""},
        {"varlo-work 1\ntyped a e t\nend 1\n", "line 2: 3 fields for \"typed\""},
        {"varlo-work 1\nunited c a e t p\nend 1\n", "line 2: 5 fields for \"united\""},
        {"varlo-work 1\nunited c a e t p b e t\nend 1\n", "line 2: 8 fields for \"united\""},
        {"varlo-work 1\nname a%2\nend 1\n", "line 2: field 1 is not percent-encoded UTF-8"},
        {"varlo-work 1\nname a{b}\nend 1\n", "line 2: field 1 is not percent-encoded UTF-8"},
        {"varlo-work 1\nplaced a c%00\nend 1\n", "line 2: field 2 is not percent-encoded UTF-8"},
        {"varlo-work 1\nname %FF\nend 1\n", "line 2: field 1 is not percent-encoded UTF-8"},
        {"varlo-work 1\nname a\nname a\nend 2\n", "line 3: the instance a a second time"},
        {"varlo-work 1\nname \nend 1\n", "line 2: an empty instance"},
        {"varlo-work 1\nplaced a \nend 1\n", "line 2: an empty cell"},
        {"varlo-work 1\nunited  a e t p b e t p\nend 1\n", "line 2: an empty cell"},
        {"varlo-work 1\nend -0\n", "line 2: the end counts -0 records, the text holds 0"},
    };
    for (const auto& c : cases) {
        NamedWork work;
        QString reason;
        EXPECT_FALSE(workcopy::decode(c.text, &work, &reason)) << c.text.toStdString();
        EXPECT_EQ(reason.toStdString(), c.reason) << c.text.toStdString();
        EXPECT_TRUE(work == NamedWork());
    }
    // Over the bound, refused before a line is read.
    QByteArray huge = "varlo-work 1\n";
    huge.append(QByteArray(int(workcopy::maxBytes), 'x'));
    NamedWork work;
    QString reason;
    EXPECT_FALSE(workcopy::decode(huge, &work, &reason));
    EXPECT_EQ(reason.toStdString(), "it holds more than 268435456 bytes");
}

class WorkCopyTest : public PlannerTest
{
protected:
    WorkCopyTest()
    {
        ioLibraries();
        pair = library("DIFF", "IO", INOUT_PORT, {{"P", PIN_EXTERNAL, INPUT_PORT}, {"N", PIN_EXTERNAL, OUTPUT_PORT}});
        for (int i = 0; i < 4; ++i)
            cells << cell(QStringLiteral("io%1").arg(i), "IO", 0, i);
        for (const char* name : {"a", "b", "c", "d"})
            port(QString::fromLatin1(name), name[0] == 'b' ? OUTPUT_PORT : INPUT_PORT);
        bindPorts();
        for (InstanceData* instance : registry.instances())
            instance->typeCanBeChanged = true;
    }
    InstanceData* inst(const char* name) const { return registry.instanceByName(QString::fromLatin1(name)); }
    // Instance -> "cell/library cell" of every instance.
    QMap<QString, QString> state() const
    {
        QMap<QString, QString> out;
        for (const char* name : {"a", "b", "c", "d"}) {
            const InstanceData* instance = inst(name);
            out.insert(QString::fromLatin1(name), cellOf(instance) + '/' + (instance->libData ? instance->libData->name : QString()));
        }
        return out;
    }
    // The work kept as text and read back.
    PinPlanner::Work throughText(QStringList* missing, const std::function<void(NamedWork&)>& edit = {})
    {
        NamedWork named = workcopy::named(planner.work());
        if (edit)
            edit(named);
        NamedWork read;
        QString reason;
        EXPECT_TRUE(workcopy::decode(workcopy::encode(named), &read, &reason)) << reason.toStdString();
        return workcopy::resolve(read, chip, registry, missing);
    }

    InstanceLibData* pair = nullptr;
    QList<CellObject*> cells;
};

// Two ports united on one cell with their pins, one retyped and placed, one
// left unplaced: all of it comes back over the name pass's placement.
TEST_F(WorkCopyTest, RestoredWorkIsTheWorkKept)
{
    inst("a")->setLibData(pair, false);
    inst("b")->setLibData(pair, false);
    planner.uniteInstances(inst("a"), inst("b"), cells[0]);
    planner.setLibrary(inst("c"), iobuf);
    planner.mapInstToCell(inst("c"), cells[2]);
    const QMap<QString, QString> kept = state();
    ASSERT_EQ(kept.value("c"), QString("io2/IOBUF"));
    QStringList missing;
    const PinPlanner::Work work = throughText(&missing);
    EXPECT_TRUE(missing.isEmpty());
    ASSERT_EQ(work.united.size(), 1);

    // What a new start has before the restore: every port on a cell of its
    // own, types as the libraries give them.
    planner.disunite(static_cast<UnitedInstanceData*>(registry.instanceByName("a")));
    scene.resetCells(true);
    inst("c")->setLibData(ibuf, false);
    const char* names[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i)
        scene.placeInstance(cells[i], inst(names[i]), true);
    host.console.clear();
    planner.restoreWork(work);
    EXPECT_EQ(state(), kept);
    const InstanceData* united = registry.instanceByName("a");
    ASSERT_EQ(united->instType, INSTANCE_UNITED);
    EXPECT_EQ(united->currentCell, cells[0]);
    EXPECT_TRUE(host.console.isEmpty()) << host.console.join('\n').toStdString();
}

// A cell the chip lacks and a library cell the libraries lack are named;
// an instance the circuit lacks is named by restoreWork; what can be had is
// placed.
TEST_F(WorkCopyTest, WhatTheChipOrLibrariesLackIsNamed)
{
    planner.mapInstToCell(inst("a"), cells[1]);
    planner.mapInstToCell(inst("d"), cells[3]);
    QStringList missing;
    const PinPlanner::Work work = throughText(&missing, [](NamedWork& named) {
        named.placed << NamedWork::Placed{"c", "io9"} << NamedWork::Placed{"gone", "io0"};
        named.names << "gone";
        named.typed << NamedWork::Typed{"d", "LVDS", "IO", "P"};
    });
    EXPECT_EQ(missing, (QStringList{"d keeps its library cell: the libraries have no LVDS for IO cells.",
                                    "c is not placed on io9: the chip has no such cell."}));
    scene.resetCells(true);
    scene.placeInstance(cells[2], inst("c"), true);
    host.console.clear();
    planner.restoreWork(work);
    EXPECT_EQ(cellOf(inst("a")), QString("io1"));
    EXPECT_EQ(cellOf(inst("d")), QString("io3"));
    // c was unplaced in the work kept: the cell it names is none of the chip's.
    EXPECT_EQ(cellOf(inst("c")), QString());
    EXPECT_EQ(host.console, QStringList{"Warning: gone is not placed on io0 again: the circuit no longer has it."});
}

} // namespace
