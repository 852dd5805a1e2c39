#pragma once
// Varlo's side of the harnesses: the placement file written as Varlo exports
// it and read back by a Tcl interpreter of its own.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CoreFuzzSupport.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "placement/InstanceData.h"
#include "tclfiles/PlacementWriter.h"

namespace fuzz {

namespace detail {

// Records the words of a zk_map_inst call.
inline int recordMap(ClientData data, Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    QStringList words;
    for (int i = 1; i < objc; ++i)
        words << QString::fromUtf8(Tcl_GetString(objv[i]));
    static_cast<QStringList*>(data)->append(words.join(QStringLiteral(" | ")));
    return TCL_OK;
}

} // namespace detail

// The placement of the cells of `groups` written as Varlo exports it (in the
// pin-planner mode when `planner`) and sourced by a safe Tcl interpreter of
// its own, whose zk_map_inst records its words: one call per occupied cell,
// with the instance's name (ZK_BUF_ before it on a cell of `ioTypes` in the
// pin-planner mode) and the cell's, or the harness stops. (A name the
// writer failed to quote must not make the reader wait.)
inline void checkPlacementFile(const QList<CellsGroup*>& groups, bool planner, const QStringList& ioTypes)
{
    PlacementFileSettings settings;
    settings.circuitName = QStringLiteral("top");
    settings.when = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    settings.pinPlanner = planner;
    settings.ioTypes = ioTypes;
    const QByteArray text = placementFileText(groups, settings);
    QStringList placed;
    for (const CellsGroup* group : groups)
        for (const CellObject* cell : group->cells)
            if (cell->instance)
                placed << (planner && ioTypes.contains(group->type) ? QStringLiteral("ZK_BUF_") : QString())
                                  + cell->instance->name + QStringLiteral(" | ") + cell->data->name;
    QStringList calls;
    Tcl_Interp* reader = Tcl_CreateInterp();
    Tcl_MakeSafe(reader);
    for (const char* name : {"after", "vwait", "update"})
        Tcl_DeleteCommand(reader, name);
    Tcl_CreateObjCommand(reader, "zk_map_inst", detail::recordMap, &calls, nullptr);
    renewLimits(reader);
    const bool ran = Tcl_EvalEx(reader, text.constData(), text.size(), TCL_EVAL_GLOBAL) == TCL_OK;
    const std::string error = Tcl_GetStringResult(reader);
    Tcl_DeleteInterp(reader);
    std::sort(placed.begin(), placed.end());
    std::sort(calls.begin(), calls.end());
    if (std::getenv("FUZZ_VERBOSE"))
        std::fprintf(stderr, "placement file: %d instances\n", int(placed.size()));
    if (ran && calls == placed)
        return;
    std::fprintf(stderr, "the placement file does not read back as placed%s%s:\n%s\n", ran ? "" : ": ",
                 ran ? "" : error.c_str(), text.constData());
    printDifference(placed, "placed only:    ", calls, "read back only: ");
    std::abort();
}

} // namespace fuzz
