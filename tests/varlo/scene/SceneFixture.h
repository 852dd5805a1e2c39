#pragma once

#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/ChipModel.h"
#include "scene/GraphicScene.h"
#include "scene/SceneHost.h"
#include "locale/Locale.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"

#include <QStringList>

#include <memory>
#include <vector>

// A host that records what the scene tells the window.
class RecordingHost : public SceneHost
{
public:
    const Locale* locale() const override { return &english; }
    void messageToConsole(const QString& text) override { console << text; }
    void selectTreeItems(const QList<InstanceData*>& items) override { treeSelections << items; }
    void clearWiresSelection() override { ++wiresSelectionCleared; }

    Locale english;
    QStringList console;
    QList<QList<InstanceData*>> treeSelections;
    int wiresSelectionCleared = 0;
};

// A chip of named cells on a grid and instances that own their pins.
class SceneFixture
{
public:
    SceneFixture() : scene(&chip, &host) {}

    // A 2 x 2 cell with its centre at (x, y).
    CellObject* cell(const QString& name, double x, double y, const QString& type = QStringLiteral("LE"),
                     int column = 0, int row = 0)
    {
        auto* data = new CellData();
        data->name = data->displayText = name;
        data->type = type;
        data->column = column;
        data->row = row;
        auto* c = new CellObject(new Rect(Point2D(x - 1, y - 1), Point2D(x + 1, y + 1), 0), 1, data);
        chip.addCell(c);
        return c;
    }

    // pins: "name=wire" items; "x", "y", "q" pins are outputs.
    InstanceData* instance(const QString& name, const QStringList& pins = {}, const QString& libType = QStringLiteral("LE"))
    {
        auto* inst = new InstanceData();
        inst->name = inst->shownName = name;
        inst->type = QStringLiteral("lut4");
        for (const QString& p : pins)
            inst->inouts.append(new InoutData(p.section('=', 0, 0), p.section('=', 1)));
        if (!libType.isEmpty()) {
            libs.emplace_back(new InstanceLibData());
            libs.back()->name = inst->type;
            libs.back()->destCellType = libType;
            inst->libData = libs.back().get();
        }
        instances.emplace_back(inst);
        return inst;
    }

    // Declared first so that they outlive the scene and the chip.
    std::vector<std::unique_ptr<InstanceLibData>> libs;
    std::vector<std::unique_ptr<InstanceData>> instances;
    RecordingHost host;
    ChipModel chip;
    GraphicScene scene;
};
