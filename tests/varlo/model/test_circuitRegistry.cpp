// The circuit registry, the pin and port information and the chip file
// names, without a window. Expected values worked out by hand from the
// binding, expansion and matching rules.
#include "model/ChipFiles.h"
#include "model/CircuitRegistry.h"
#include "model/IpInstanceData.h"
#include "model/PinPortInfo.h"
#include "placement/InoutData.h"
#include "placement/InstanceLibData.h"
#include "placement/IpComponent.h"
#include "placement/IpInstanceLibData.h"

#include <gtest/gtest.h>

#include <memory>

#include <QMap>

namespace {

InstanceData* instance(const QString& name, const QString& type, const QStringList& pins = {})
{
    auto* made = new InstanceData;
    made->name = made->shownName = name;
    made->type = type;
    for (const QString& p : pins)
        made->inouts.append(new InoutData(p.section('=', 0, 0), p.section('=', 1)));
    return made;
}

InstanceLibData* entry(const QString& name, const QString& cellType, const QStringList& pins = {})
{
    auto* made = new InstanceLibData;
    made->name = name;
    made->destCellType = cellType;
    for (const QString& p : pins)
        made->pins.append(new InoutData(p.section('=', 0, 0), p.section('=', 1), PIN_INTERNAL, NONE_PORT));
    return made;
}

// Reads "array(element)" entries of `arrays`, as the interpreter's global
// arrays are read (the map is read at each call).
pinportinfo::ArrayElement arrayReader(const QMap<QString, QString>& arrays)
{
    return [&arrays](const QString& array, const QString& element, QString* value) {
        const QString key = array + "(" + element + ")";
        if (!arrays.contains(key))
            return false;
        *value = arrays.value(key);
        return true;
    };
}

QStringList names(const QList<InstanceData*>& list)
{
    QStringList out;
    for (const InstanceData* i : list)
        out << i->name;
    return out;
}

QStringList pins(const InstanceData* i)
{
    QStringList out;
    for (const InoutData* p : i->inouts)
        out << p->name + "=" + p->wire;
    return out;
}

// An IP entry ADD2 with ports A=a B=b S=s and two components: c1 (LUT4) on
// the port wires a and s and the inner wire t, c2 (LUT4) on t and b.
IpInstanceLibData* add2(InstanceLibData* lut)
{
    auto* ip = new IpInstanceLibData;
    ip->name = "ADD2";
    ip->destCellType = "IP";
    for (const char* p : {"A=a", "B=b", "S=s"})
        ip->pins.append(new InoutData(QString(p).section('=', 0, 0), QString(p).section('=', 1), PIN_INTERNAL, NONE_PORT));
    auto* c1 = new IpComponent;
    c1->name = "c1";
    c1->libData = lut;
    c1->pinText = " A=a B=t Y=s ";
    c1->positionX = 3;
    c1->positionY = 4;
    auto* c2 = new IpComponent;
    c2->name = "c2";
    c2->libData = lut;
    c2->pinText = "{A=t} {B=b} lone";
    ip->components << c1 << c2;
    return ip;
}

} // namespace

// The first library entry of a type binds; the map keeps the later one.
TEST(CircuitRegistry, FirstEntryBindsLaterOneIsListed)
{
    CircuitRegistry circuit;
    circuit.addInstance(instance("u1", "LUT4", {"A=n1", "Y=n2"}));
    circuit.addInstance(instance("u2", "LUT4", {"A=n2"}));
    circuit.addInstance(instance("u1", "DFF"));   // same name: both listed, map keeps the later
    InstanceLibData* first = entry("LUT4", "LE");
    InstanceLibData* second = entry("LUT4", "LE");
    EXPECT_TRUE(circuit.setInstanceLibrary("LUT4", first, false).isEmpty());
    circuit.setInstanceLibrary("LUT4", second, false);
    EXPECT_EQ(circuit.instances().size(), 3);
    EXPECT_EQ(circuit.instances()[0]->libData, first);
    EXPECT_EQ(circuit.instances()[1]->libData, first);
    EXPECT_EQ(circuit.libraryByName("LUT4"), second);
    EXPECT_EQ(circuit.instanceByName("u1")->type, QString("DFF"));
    EXPECT_EQ(circuit.instancesOfType("LUT4").size(), 2);
    EXPECT_TRUE(circuit.hasInstancesWithoutLibrary());   // the DFF
    EXPECT_EQ(circuit.wireNames(), QStringList({"n1", "n2", "n2"}));
    circuit.removeDuplicateWireNames();
    EXPECT_EQ(circuit.wireNames(), QStringList({"n1", "n2"}));
}

// An IP entry bound to u5: the block takes u5's place everywhere, its
// components follow at the end, a component pin on a port wire takes the
// block's outer net, the block's pins are its own copies.
TEST(CircuitRegistry, IpEntryExpandsItsInstance)
{
    CircuitRegistry circuit;
    circuit.addInstance(instance("u1", "LUT4"));
    InstanceData* u5 = instance("u5", "ADD2", {"A=x", "B=y", "S="});
    circuit.addInstance(u5);
    circuit.addInstance(instance("u9", "LUT4"));
    InstanceLibData* lut = entry("LUT4", "LE", {"A=a", "B=b", "Y=y"});
    circuit.setInstanceLibrary("LUT4", lut, false);
    const QList<InstanceData*> made = circuit.setInstanceLibrary("ADD2", add2(lut), false);

    EXPECT_EQ(names(circuit.instances()), QStringList({"u1", "u5", "u9", "u5.c1", "u5.c2"}));
    EXPECT_EQ(names(made), QStringList({"u5", "u5.c1", "u5.c2"}));
    auto* block = static_cast<IpInstanceData*>(circuit.instances()[1]);
    ASSERT_NE(block, u5);
    EXPECT_EQ(block->instType, INSTANCE_IP);
    EXPECT_EQ(block->cellType, CELL_IP);
    EXPECT_FALSE(block->typeCanBeChanged);
    EXPECT_EQ(block->libData, circuit.libraryByName("ADD2"));
    EXPECT_EQ(pins(block), pins(u5));
    EXPECT_NE(block->inouts[0], u5->inouts[0]);
    EXPECT_EQ(circuit.instanceByName("u5"), block);
    EXPECT_EQ(circuit.instanceByShownName("u5"), block);
    EXPECT_EQ(circuit.instancesOfType("ADD2"), QList<InstanceData*>({block}));
    EXPECT_EQ(circuit.instancesOfType("LUT4").size(), 4);

    ASSERT_EQ(block->components.size(), 2);
    IpComponentInstanceData* c1 = block->components[0];
    EXPECT_EQ(c1, circuit.instanceByName("u5.c1"));
    EXPECT_EQ(c1->parent, block);
    EXPECT_EQ(c1->type, QString("LUT4"));
    EXPECT_EQ(c1->libData, lut);
    EXPECT_EQ(c1->instType, INSTANCE_SOFT_IP_COMPONENT);
    EXPECT_EQ(c1->cellType, CELL_SOFT_IP_COMPONENT);
    EXPECT_EQ(c1->positionX, 3);
    EXPECT_EQ(c1->positionY, 4);
    // a is port A (net x); t is inner; s is port S, whose net is empty.
    EXPECT_EQ(pins(c1), QStringList({"A=x", "B=t", "Y=s"}));
    EXPECT_EQ(pins(block->components[1]), QStringList({"A=t", "B=y", "=lone"}));
    EXPECT_EQ(block->components[1]->positionX, 0);   // the library gave none
    // Component wires are listed; the block adds none of its own.
    EXPECT_EQ(circuit.wireNames(), QStringList({"x", "y", "", "x", "t", "s", "t", "y", "lone"}));
}

// Pin-planner mode binds nothing and lists the entry by arrival and by
// cell type.
TEST(CircuitRegistry, PinPlannerModeOnlyLists)
{
    CircuitRegistry circuit;
    circuit.addInstance(instance("p", "IBUF"));
    InstanceLibData* ibuf = entry("IBUF", "IO");
    InstanceLibData* obuf = entry("OBUF", "IO");
    circuit.setInstanceLibrary("IBUF", ibuf, true);
    circuit.setInstanceLibrary("OBUF", obuf, true);
    EXPECT_EQ(circuit.instances()[0]->libData, nullptr);
    EXPECT_EQ(circuit.pinPlannerLibraries(), QList<InstanceLibData*>({ibuf, obuf}));
    EXPECT_EQ(circuit.libraryNamesByCellType().values("IO").size(), 2);
    EXPECT_EQ(circuit.libraryByName("OBUF"), obuf);
}

// A load undone: instances, bindings, IP blocks and entries of the load are
// gone, those before it as they were; a placed instance is let go first.
TEST(CircuitRegistry, RollbackRestoresTheCircuitBeforeTheLoad)
{
    CircuitRegistry circuit;
    InstanceData* u5 = instance("u5", "ADD2", {"A=x"});
    InstanceData* u1 = instance("u1", "LUT4");
    circuit.addInstance(u1);
    circuit.addInstance(u5);
    InstanceLibData* lut = entry("LUT4", "LE");
    circuit.setInstanceLibrary("LUT4", lut, false);

    circuit.beginLoad();
    InstanceData* u7 = instance("u7", "LUT4", {"A=new"});
    u7->currentCell = reinterpret_cast<CellObject*>(0x1);   // placed during the load
    circuit.addInstance(u7);
    circuit.addInstance(instance("u1", "NEW"));
    InstanceLibData* lut2 = entry("LUT4", "LE");
    circuit.setInstanceLibrary("LUT4", lut2, false);
    circuit.setInstanceLibrary("ADD2", add2(lut2), false);
    ASSERT_EQ(circuit.instances().size(), 6);
    QList<InstanceData*> released;
    circuit.rollbackLoad([&](InstanceData* i) {
        released << i;
        i->currentCell = nullptr;
    });

    EXPECT_EQ(released, QList<InstanceData*>({u7}));
    EXPECT_EQ(circuit.instances(), QList<InstanceData*>({u1, u5}));
    EXPECT_EQ(circuit.instanceByName("u5"), u5);
    EXPECT_EQ(circuit.instanceByName("u1"), u1);
    EXPECT_EQ(u5->libData, nullptr);
    EXPECT_EQ(u1->libData, lut);
    EXPECT_EQ(circuit.libraryByName("LUT4"), lut);
    EXPECT_EQ(circuit.libraryByName("ADD2"), nullptr);
    EXPECT_EQ(circuit.instancesOfType("LUT4"), QList<InstanceData*>({u1}));
    EXPECT_EQ(circuit.wireNames(), QStringList({"x"}));
    EXPECT_FALSE(circuit.loadOpen());

    // A committed load keeps what it made.
    circuit.beginLoad();
    circuit.addInstance(instance("u8", "LUT4"));
    circuit.commitLoad();
    circuit.rollbackLoad();
    EXPECT_EQ(circuit.instances().size(), 3);
}

// A circuit set aside while another loads: the load's entries bind none of
// its instances; it comes back whole over a failed load, and a later
// aside or the registry's end frees it (the sanitizer build sees leaks).
TEST(CircuitRegistry, CircuitSetAsideComesBackOrGoes)
{
    CircuitRegistry circuit;
    InstanceData* u1 = instance("u1", "LUT4", {"A=x"});
    InstanceData* u2 = instance("u2", "ADD2", {"B=y"});
    circuit.addInstance(u1);
    circuit.addInstance(u2);
    InstanceLibData* lut = entry("LUT4", "LE");
    circuit.setInstanceLibrary("LUT4", lut, false);
    circuit.setCircuitAside();
    EXPECT_TRUE(circuit.hasCircuitAside());
    EXPECT_TRUE(circuit.instances().isEmpty());
    EXPECT_TRUE(circuit.wireNames().isEmpty());
    EXPECT_EQ(circuit.libraryByName("LUT4"), lut);

    circuit.beginLoad();
    circuit.addInstance(instance("u2", "ADD2", {"B=z"}));
    InstanceLibData* lut2 = entry("LUT4", "LE");
    circuit.setInstanceLibrary("LUT4", lut2, false);
    circuit.setInstanceLibrary("ADD2", add2(lut2), false);
    EXPECT_EQ(u1->libData, lut);
    circuit.rollbackLoad();
    circuit.bringCircuitBack();
    EXPECT_FALSE(circuit.hasCircuitAside());
    EXPECT_EQ(circuit.instances(), QList<InstanceData*>({u1, u2}));
    EXPECT_EQ(circuit.instanceByName("u2"), u2);
    EXPECT_EQ(circuit.instanceByShownName("u1"), u1);
    EXPECT_EQ(circuit.instancesOfType("ADD2"), QList<InstanceData*>({u2}));
    EXPECT_EQ(circuit.wireNames(), QStringList({"x", "y"}));
    EXPECT_EQ(u1->libData, lut);
    EXPECT_EQ(u2->libData, nullptr);

    // Set aside again, then freed: by a new load that stays, and at the end.
    circuit.setCircuitAside();
    circuit.addInstance(instance("u3", "LUT4"));
    circuit.dropCircuitAside();
    EXPECT_EQ(names(circuit.instances()), QStringList({"u3"}));
    circuit.bringCircuitBack();
    EXPECT_EQ(names(circuit.instances()), QStringList({"u3"}));
    circuit.setCircuitAside();
}

// Untyped IO instances take a pin-planner entry of their direction; the
// entries' directions come from the two arrays.
TEST(PinPortInfo, EntriesAndMatching)
{
    const auto entries = pinportinfo::entries("a:I  d[3:0]:O\nPAD\n", false);
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0].pins, QString("a"));
    EXPECT_EQ(entries[0].letter, QString("I"));
    EXPECT_TRUE(entries[1].pins.isEmpty());   // from the run of blanks
    EXPECT_EQ(entries[3].pins, QString("PAD"));
    EXPECT_EQ(entries[3].letter, QString("PAD"));
    EXPECT_EQ(pinportinfo::entries("a:I  d[3:0]:O\nPAD\n", true).size(), 3);

    const struct {
        const char* text;
        const char* pins;
        bool match;
    } cases[] = {
        {"d[2]", "d[3:0]", true}, {"d", "d[3:0]", true},  {"d[0]", "d[1]", true}, {"dd[0]", "d[3:0]", false},
        {"a", "a", true},         {"", "", false},        {"a:b", "a", false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(pinportinfo::matches(k.text, k.pins), k.match) << k.text << " / " << k.pins;
    EXPECT_EQ(pinportinfo::direction("I", NONE_PORT), INPUT_PORT);
    EXPECT_EQ(pinportinfo::direction("O", NONE_PORT), OUTPUT_PORT);
    EXPECT_EQ(pinportinfo::direction("B", NONE_PORT), INOUT_PORT);
    EXPECT_EQ(pinportinfo::direction("X", OUTPUT_PORT), OUTPUT_PORT);
    EXPECT_EQ(pinportinfo::direction("i", INPUT_PORT), INPUT_PORT);
}

TEST(PinPortInfo, PinPlannerLibrariesAndIoInstances)
{
    QMap<QString, QString> arrays{
        {"ZkPinInfo(IO)", "I:I  O:O PAD:B\n"}, {"ZkPortInfo(IO)", "PAD:x"},
        {"ZkPinInfo(OIO)", "I:I O:O"},         {"ZkPortInfo(OIO)", "O"},
        {"ZkPinInfo(NIO)", "I:I"},   // no ZkPortInfo: stays NONE_PORT
    };
    const pinportinfo::ArrayElement read = arrayReader(arrays);
    CircuitRegistry circuit;
    auto io = [&](const char* name, PortType dir) {
        InstanceData* i = instance(name, QString());
        i->bufType = dir;
        circuit.addInstance(i);
        return i;
    };
    InstanceData* in = io("in", INPUT_PORT);
    InstanceData* out = io("out", OUTPUT_PORT);
    InstanceData* none = io("none", NONE_PORT);
    InstanceData* both = io("both", INOUT_PORT);
    InstanceLibData* nio = entry("NBUF", "NIO", {"I=I"});
    InstanceLibData* obuf = entry("OBUF", "OIO", {"I=I", "O=O"});
    InstanceLibData* iobuf = entry("IOBUF", "IO", {"I=I", "O=O", "PAD=PAD"});
    circuit.setInstanceLibrary("NBUF", nio, true);
    circuit.setInstanceLibrary("IOBUF", iobuf, true);
    circuit.setInstanceLibrary("OBUF", obuf, true);
    pinportinfo::assignIoLibraries(circuit, read);

    EXPECT_EQ(iobuf->type, INOUT_PORT);   // its only port pin is an inout
    EXPECT_EQ(iobuf->pins[0]->ioType, INPUT_PORT);
    EXPECT_EQ(iobuf->pins[2]->pinType, PIN_EXTERNAL);
    EXPECT_EQ(obuf->type, OUTPUT_PORT);
    EXPECT_EQ(nio->type, NONE_PORT);
    EXPECT_EQ(nio->pins[0]->ioType, NONE_PORT);
    // Exact direction first, else the first sharing a bit.
    EXPECT_EQ(out->libData, obuf);
    EXPECT_EQ(in->libData, iobuf);
    EXPECT_EQ(both->libData, iobuf);
    EXPECT_EQ(none->libData, nio);
    EXPECT_EQ(out->type, QString("OBUF"));
    EXPECT_EQ(pins(out), QStringList({"O=out"}));
    EXPECT_TRUE(circuit.instancesOfType(QString()).isEmpty());
    EXPECT_EQ(circuit.instancesOfType("IOBUF"), QList<InstanceData*>({in, both}));

    // With the chip's IO cell types named, a library cell of another type
    // (a RAM with an output pin) serves no port.
    CircuitRegistry typed;
    InstanceData* q = instance("q", QString());
    q->bufType = OUTPUT_PORT;
    typed.addInstance(q);
    InstanceLibData* ram = entry("RAM8", "RAM", {"O=O"});
    InstanceLibData* pad = entry("PADB", "IO", {"PAD=PAD"});
    typed.setInstanceLibrary("RAM8", ram, true);
    typed.setInstanceLibrary("PADB", pad, true);
    arrays.insert("ZkPinInfo(RAM)", "O:O");
    arrays.insert("ZkPortInfo(RAM)", "O:O");
    pinportinfo::assignIoLibraries(typed, read, {"IO"});
    EXPECT_EQ(ram->type, OUTPUT_PORT);
    EXPECT_EQ(q->libData, pad);

    // Instances: directions from ZkPinInfo (unsimplified), external pins
    // from ZkPortInfo through the library pins' wires.
    InstanceData* lut = instance("l1", "LUT", {"A=n", "d[1]=m", "q=r"});
    circuit.addInstance(lut);
    arrays.insert("ZkPinInfo(LE)", "A:O d[3:0]:O  q:X");
    arrays.insert("ZkPortInfo(LE)", "QQ:x");
    InstanceLibData* lutEntry = entry("LUT", "LE", {"A=A", "q=QQ"});
    lut->libData = lutEntry;
    circuit.setInstanceLibrary("LUT", lutEntry, true);
    pinportinfo::applyToInstances(circuit, read);
    EXPECT_EQ(lut->inouts[0]->ioType, OUTPUT_PORT);
    EXPECT_EQ(lut->inouts[1]->ioType, OUTPUT_PORT);   // a bit of the bus entry
    EXPECT_EQ(lut->inouts[2]->ioType, OUTPUT_PORT);   // "q" stays an output: X changes nothing
    EXPECT_EQ(lut->inouts[2]->pinType, PIN_EXTERNAL);
    EXPECT_EQ(lut->inouts[0]->pinType, PIN_INTERNAL);
    EXPECT_EQ(lutEntry->pins[1]->pinType, PIN_EXTERNAL);
}

// A library entry's port direction is merged over its port pins: one
// direction stays, two different ones make an inout.
TEST(PinPortInfo, PortDirectionsMergeIntoInoutOnlyWhenTheyDiffer)
{
    const struct {
        const char* pinInfo;
        const char* portInfo;
        PortType expected;
    } cases[] = {
        {"A:I Y:O", "A:x", INPUT_PORT},
        {"A:I Y:O", "Y:x", OUTPUT_PORT},
        {"A:I Y:O", "A:x Y:x", INOUT_PORT},
        {"A:O Y:O", "Y:x A:x", OUTPUT_PORT},
        {"A:I Y:I", "A:x Y:x", INPUT_PORT},
        {"A:B Y:B", "A:x Y:x", INOUT_PORT},
        {"A:I Y:B", "A:x Y:x", INOUT_PORT},
        {"A:I Y:O", "", NONE_PORT},
    };
    for (const auto& c : cases) {
        const QMap<QString, QString> arrays{{"ZkPinInfo(T)", c.pinInfo}, {"ZkPortInfo(T)", c.portInfo}};
        std::unique_ptr<InstanceLibData> library(entry("BUF", "T", {"A=A", "Y=Y"}));
        pinportinfo::applyToLibraries({library.get()}, arrayReader(arrays));
        EXPECT_EQ(library->type, c.expected) << c.pinInfo << " / " << c.portInfo;
    }
}

TEST(ChipFiles, NamesFromOneFile)
{
    const struct {
        const char* path;
        const char* index;
        const char* place;
        const char* ext;
    } cases[] = {
        {"/chips/demo.index.tcl", "/chips/demo.index.tcl", "/chips/demo.place.tcl", "/chips/demo.ext.tcl"},
        {"/chips/demo.place.tcl", "/chips/demo.index.tcl", "/chips/demo.place.tcl", "/chips/demo.ext.tcl"},
        {"/chips/k1.c100.place.tcl", "/chips/k1.c100.index.tcl", "/chips/k1.c100.place.tcl", "/chips/k1.c100.ext.tcl"},
        // An empty word between two dots is lost; the folder is kept.
        {"/a.b/../demo..place.tcl", "/a.b/../demo.index.tcl", "/a.b/../demo.place.tcl", "/a.b/../demo.ext.tcl"},
        {"rel/x.index.tcl", "rel/x.index.tcl", "rel/x.place.tcl", "rel/x.ext.tcl"},
    };
    for (const auto& k : cases) {
        const ChipFiles files(k.path);
        EXPECT_EQ(files.index, QString(k.index)) << k.path;
        EXPECT_EQ(files.place, QString(k.place)) << k.path;
        EXPECT_EQ(files.ext, QString(k.ext)) << k.path;
    }
}
