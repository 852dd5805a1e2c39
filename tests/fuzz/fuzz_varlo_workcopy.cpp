// Varlo's placement work as a recovery copy holds it (WorkCopy.h): the
// input is the copy's content. A text read must read back the same once
// written again, and every refusal must say why. A work read is put back
// on a small pin-planner circuit (three IO cells, a RAM cell; ports of two
// directions, a macro) through the names it holds: whatever it names, the
// circuit then holds a placement of its own instances on cells of their
// library cell's type, each instance on one cell at most; and that
// placement, kept as a copy again and put back, stays as it is.
#include "FuzzSupport.h"

#include "config/KelProjectChip.h"
#include "locale/Locale.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "model/CircuitRegistry.h"
#include "pinplanner/PinPlanner.h"
#include "pinplanner/PlannerHost.h"
#include "pinplanner/WorkCopy.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "scene/GraphicScene.h"
#include "scene/SceneHost.h"

#include <QMap>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Hosts : SceneHost, PlannerHost {
    Locale english;
    QStringList console;
    const Locale* locale() const override { return &english; }
    void messageToConsole(const QString& text) override { console << text; }
};

struct World {
    Hosts hosts;
    KelProjectChip config;
    CircuitRegistry registry;
    ChipModel chip;
    GraphicScene scene{&chip, &hosts};
    PinPlanner planner{&registry, &scene, &hosts};

    World()
    {
        config.chip_io_types = QStringList{QStringLiteral("IO")};
        config.chip_another_types = QStringList{QStringLiteral("RAM")};
        planner.setChip(&config);
        const char* names[] = {"io0", "io 1", "{io2}", "ram0"};
        for (int i = 0; i < 4; ++i) {
            auto* data = new CellData();
            data->name = data->displayText = QString::fromLatin1(names[i]);
            data->type = i < 3 ? QStringLiteral("IO") : QStringLiteral("RAM");
            data->row = i;
            chip.addCell(new CellObject(new Rect(Point2D(0, i * 3), Point2D(2, i * 3 + 2), 0), 1, data));
        }
        library("IBUF", "IO", INPUT_PORT, {{"I", PIN_EXTERNAL, INPUT_PORT}, {"O", PIN_INTERNAL, OUTPUT_PORT}});
        library("OBUF", "IO", OUTPUT_PORT, {{"I", PIN_INTERNAL, INPUT_PORT}, {"O", PIN_EXTERNAL, OUTPUT_PORT}});
        library("DIFF", "IO", INOUT_PORT, {{"P", PIN_EXTERNAL, INPUT_PORT}, {"N", PIN_EXTERNAL, OUTPUT_PORT}});
        library("RAM8", "RAM", NONE_PORT, {});
    }
    struct Pin {
        const char* name;
        PinType pinType;
        PortType io;
    };
    void library(const char* name, const char* dest, PortType type, const QList<Pin>& pins)
    {
        auto* entry = new InstanceLibData();
        entry->name = QString::fromLatin1(name);
        entry->destCellType = QString::fromLatin1(dest);
        entry->type = type;
        entry->dataType = type == NONE_PORT ? CELL_MACRO : CELL_IO;
        for (const Pin& pin : pins)
            entry->pins << new InoutData(QString::fromLatin1(pin.name), QString(), pin.pinType, pin.io);
        registry.setInstanceLibrary(entry->name, entry, true);
    }
    // The circuit afresh: a, b input ports (IBUF), y an output (OBUF),
    // "m[0] x" a macro (RAM8); nothing placed.
    void circuit()
    {
        scene.resetCells(true);
        registry.clearCircuit();
        const struct {
            const char* name;
            PortType type;
            const char* lib;
        } instances[] = {{"a", INPUT_PORT, "IBUF"}, {"b", INPUT_PORT, "IBUF"}, {"y", OUTPUT_PORT, "OBUF"},
                         {"m[0] x", NONE_PORT, "RAM8"}};
        for (const auto& i : instances) {
            auto* instance = new InstanceData();
            instance->name = instance->shownName = QString::fromLatin1(i.name);
            instance->cellType = i.type == NONE_PORT ? CELL_MACRO : CELL_IO;
            instance->bufType = i.type;
            instance->typeCanBeChanged = i.type != NONE_PORT;
            instance->setLibData(registry.libraryByName(QString::fromLatin1(i.lib)), false);
            registry.addInstance(instance);
        }
    }
    void restore(const workcopy::NamedWork& named)
    {
        QStringList missing;
        planner.restoreWork(workcopy::resolve(named, chip, registry, &missing));
        scene.clearActionStack();
    }
    // Each placed instance (a united one by its units' names): its cell and
    // library cell.
    QMap<QString, QString> placement() const
    {
        QMap<QString, QString> out;
        for (const CellObject* cell : scene.occupiedCells)
            out.insert(cell->data->name, cell->instance->name + QLatin1Char('/')
                                             + (cell->instance->libData ? cell->instance->libData->name : QString()));
        return out;
    }
};

World* world = nullptr;

[[noreturn]] void fail(const char* what, const QByteArray& text)
{
    std::fprintf(stderr, "%s:\n%s\n", what, text.constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enterScratch(argc, argv);
    world = new World();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    workcopy::NamedWork work;
    QString reason;
    if (!workcopy::decode(text, &work, &reason)) {
        if (reason.isEmpty())
            fail("a refusal says nothing", text);
        if (std::getenv("FUZZ_VERBOSE"))
            std::fprintf(stderr, "refused: %s\n", qPrintable(reason));
        return 0;
    }
    const QByteArray written = workcopy::encode(work);
    workcopy::NamedWork again;
    if (!workcopy::decode(written, &again, &reason) || !(again == work))
        fail("a work read does not read back the same once written", written);

    world->circuit();
    world->restore(work);
    QSet<const InstanceData*> placed;
    for (const CellObject* cell : world->scene.occupiedCells) {
        const InstanceData* instance = cell->instance;
        if (!instance || instance->currentCell != cell || placed.contains(instance))
            fail("an instance is not on the one cell that holds it", text);
        placed.insert(instance);
        // A united instance is the registry's under its units' names.
        if (instance->instType != INSTANCE_UNITED && world->registry.instanceByName(instance->name) != instance)
            fail("a cell holds an instance of no circuit", text);
        if (!instance->libData || instance->libData->destCellType != cell->data->type)
            fail("an instance is on a cell its library cell does not fit", text);
    }
    const QMap<QString, QString> restored = world->placement();
    const workcopy::NamedWork kept = workcopy::named(world->planner.work());
    world->circuit();
    world->restore(kept);
    if (world->placement() != restored)
        fail("the placement restored does not come back from its own copy", workcopy::encode(kept));
    if (std::getenv("FUZZ_VERBOSE"))
        std::fprintf(stderr, "%d placed\n", int(restored.size()));
    return 0;
}
