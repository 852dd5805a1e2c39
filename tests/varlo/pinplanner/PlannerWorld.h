/*
 * Wires a planner to a registry, a scene and recording hosts, so a test can build a circuit in
 * memory and read back where its ports landed. Tests add cells with cell() and library entries
 * with ioLibraries(), then ports, which bindPorts() matches to those entries before the planner
 * places them. The cells go into the chip, the ports and entries into the registry, and the
 * planner works on both. cellOf() and the host's lists then show the outcome.
 */
#pragma once
// A pin-planner circuit on a small chip: a registry, a scene, hosts that
// record what the planner tells the window, and library cells.

#include "config/KelProjectChip.h"
#include "locale/Locale.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "model/CircuitRegistry.h"
#include "model/PinPortInfo.h"
#include "pinplanner/PinPlanner.h"
#include "pinplanner/PlannerHost.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "scene/ActionStack.h"
#include "scene/GraphicScene.h"
#include "scene/SceneHost.h"

#include <QStringList>

class QuietSceneHost : public SceneHost
{
public:
    const Locale* locale() const override { return &english; }
    void messageToConsole(const QString& text) override { console << text; }
    Locale english;
    QStringList console;
};

class RecordingPlannerHost : public PlannerHost
{
public:
    const Locale* locale() const override { return &english; }
    void messageToConsole(const QString& text) override { console << text; }
    void showOnTreeItem(CircuitTreeItem* item, InstanceData* instance) override { items[item] = instance; }
    void shownNamesChanged() override { ++shownNames; }
    void showDetailedWarning(const QString& title, const QString& text, const QString& details) override
    {
        // Joined into one string so a test compares the whole box at once, as in
        // "Warning|text|IOX\nIOB".
        boxes << (title + QLatin1Char('|') + text + QLatin1Char('|') + details);
    }
    void showErrorBox(const QString& text) override { errors << text; }
    Locale english;
    QStringList console;
    QStringList boxes;
    QStringList errors;   // error boxes
    // Holds the latest instance shown for a tree item; a repeated call for the same item replaces
    // the earlier one.
    QHash<CircuitTreeItem*, InstanceData*> items;
    int shownNames = 0;
};

struct PlannerWorld
{
    PlannerWorld() : scene(&chip, &sceneHost), planner(&registry, &scene, &host)
    {
        // The planner is given the address of config, so a test may change these lists later and
        // the next autoPlace() works from the new values.
        config.chip_io_types = QStringList{QStringLiteral("IO")};
        config.chip_another_types = QStringList{QStringLiteral("RAM")};
        planner.setChip(&config);
    }

    // A cell of `type` at grid (column, row) with its external names.
    CellObject* cell(const QString& name, const QString& type, int column, int row,
                     const QStringList& aliases = {})
    {
        auto* data = new CellData();
        data->name = data->displayText = name;
        data->type = type;
        data->column = column;
        data->row = row;
        // Sites are 4 units apart and cells 2 wide, so neighbours never touch: column 3, row 1
        // gives (12,4)-(14,6).
        const double x = column * 4.0;
        const double y = row * 4.0;
        auto* c = new CellObject(new Rect(Point2D(x, y), Point2D(x + 2, y + 2), 0), 1, data);
        chip.addCell(c);
        CellsGroup* group = chip.group(type);
        for (const QString& alias : aliases) {
            // Copied before addAlias() changes the data, because the group is handed the cell's
            // previous text and aliases together with its new text.
            const QString oldText = data->displayText;
            const QStringList oldAliases = data->aliases;
            data->addAlias(alias);
            group->setCellAliases(oldText, oldAliases, data->displayText);
        }
        return c;
    }

    // Kept an aggregate so ioLibraries() can list pins in braces; the field order is the order of
    // those lists.
    struct Pin {
        const char* name;
        PinType pinType;
        PortType io;
    };
    // A pin-planner library cell (the registry owns it).
    InstanceLibData* library(const QString& name, const QString& dest, PortType type, const QList<Pin>& pins,
                             CellType kind = CELL_IO)
    {
        auto* entry = new InstanceLibData();
        entry->name = name;
        entry->destCellType = dest;
        entry->type = type;
        entry->dataType = kind;
        for (const Pin& pin : pins)
            entry->pins << new InoutData(QString::fromUtf8(pin.name), QString(), pin.pinType, pin.io);
        registry.setInstanceLibrary(name, entry, true);
        return entry;
    }
    // IBUF (pad pin I), OBUF (pad pin O) and IOBUF (pad pin PAD) for IO cells.
    void ioLibraries()
    {
        // The pad pin has the direction of the entry itself, the internal pin the opposite one.
        ibuf = library("IBUF", "IO", INPUT_PORT, {{"I", PIN_EXTERNAL, INPUT_PORT}, {"O", PIN_INTERNAL, OUTPUT_PORT}});
        obuf = library("OBUF", "IO", OUTPUT_PORT, {{"I", PIN_INTERNAL, INPUT_PORT}, {"O", PIN_EXTERNAL, OUTPUT_PORT}});
        iobuf = library("IOBUF", "IO", INOUT_PORT, {{"PAD", PIN_EXTERNAL, INOUT_PORT}});
    }
    // A top-level port as the HDL circuit lists it (no library yet).
    InstanceData* port(const QString& name, PortType type)
    {
        auto* io = new InstanceData();
        io->name = io->shownName = name;
        io->cellType = CELL_IO;
        io->bufType = type;
        registry.addInstance(io);
        return io;
    }
    // Every untyped IO instance takes the first library cell of its direction.
    void bindPorts()
    {
        pinportinfo::assignIoLibraries(registry, [](const QString&, const QString&, QString*) { return false; });
    }
    static QString cellOf(const InstanceData* instance)
    {
        // A null instance and an unplaced one both give an empty string, so tests compare with
        // QString() for "not placed".
        return instance && instance->currentCell ? instance->currentCell->data->name : QString();
    }

    // Declaration order matters: scene and planner take the addresses of members above them, so
    // they are built after those and destroyed before them.
    QuietSceneHost sceneHost;
    RecordingPlannerHost host;
    KelProjectChip config;
    CircuitRegistry registry;
    ChipModel chip;
    GraphicScene scene;
    PinPlanner planner;
    // Null until ioLibraries() runs.
    InstanceLibData* ibuf = nullptr;
    InstanceLibData* obuf = nullptr;
    InstanceLibData* iobuf = nullptr;
};
