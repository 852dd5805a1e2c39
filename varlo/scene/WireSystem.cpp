/*
 * Owns the wires of the circuit and keeps three views of them in step: the list, the name lookup
 * and each cell's own wire list. Adding or removing a cell walks its pins and updates the wire of
 * each net name, then drops the segment indexes, which wireAt builds again on demand. Drawing is
 * passed to an optional renderer, between its begin and end calls.
 */
#include "WireSystem.h"

#include "model/CellObject.h"
#include "WireRenderer.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"

#include <QThread>

#include <thread>

WireSystem::WireSystem(WireRenderer* wireRenderer)
    : renderer(wireRenderer)
{
}

WireSystem::~WireSystem()
{
    // Reaches into the cells and the renderer, so both must still be alive when the system is
    // destroyed.
    clear();
}

void WireSystem::addCellWires(CellObject* cell, bool deferred)
{
    if (!cell || !cell->instance)
        return;
    for (const InoutData* pin : cell->instance->inouts) {
        // An unconnected pin is no net.
        if (pin->wire.isEmpty())
            continue;
        const bool output = pin->ioType == OUTPUT_PORT;
        Wire* wire = byName.value(pin->wire);
        if (wire) {
            wire->cells.append(cell);
            cell->wires.append(wire);
        } else {
            wire = new Wire(pin->wire, cell);
            wires.append(wire);
            byName.insert(pin->wire, wire);
        }
        if (output)
            wire->source = cell;
        // A deferred call leaves the geometry stale; genLines or computeLines has to run before
        // the lines are used.
        if (!deferred)
            wire->computeLines();
        linesChanged();
    }
}

void WireSystem::removeCellWires(CellObject* cell, bool deferred)
{
    if (!cell || !cell->instance)
        return;
    for (const InoutData* pin : cell->instance->inouts) {
        Wire* wire = byName.value(pin->wire);
        if (!wire)
            continue;
        // The wire stays in `wires` and `byName` here even if this was its last cell, so a cell
        // added later on the same net finds it again.
        wire->removeCell(cell, true);
        if (pin->ioType == OUTPUT_PORT && wire->source == cell)
            wire->source = nullptr;
        if (!deferred)
            wire->computeLines();
        linesChanged();
    }
}

std::vector<std::pair<int, int>> WireSystem::slices(int threads, int count)
{
    std::vector<std::pair<int, int>> out;
    if (threads <= 1) {
        out.emplace_back(0, count);
        return out;
    }
    // Ten wires on four threads give 0-2, 2-4, 4-6 and 6-10. With fewer wires than threads the
    // chunk is 0 and the last slice takes them all.
    const int chunk = count / threads;
    for (int i = 0; i < threads; ++i)
        out.emplace_back(chunk * i, i == threads - 1 ? count : chunk * (i + 1));
    return out;
}

void WireSystem::genLines(int threads)
{
    linesChanged();
    const int n = threads < 0 ? QThread::idealThreadCount() : threads;
    if (n <= 1) {
        for (Wire* wire : wires)
            wire->computeLines();
        return;
    }
    // Workers read the list by index; nothing changes it until the joins.
    const QList<Wire*>* all = &wires;
    std::vector<std::thread> workers;
    workers.reserve(std::size_t(n));
    // The slices do not overlap, so no list position is computed by two threads.
    for (const auto& slice : slices(n, wires.size())) {
        workers.emplace_back([all, slice] {
            for (int i = slice.first; i < slice.second; ++i)
                all->at(i)->computeLines();
        });
    }
    // Every thread must be joined before the vector goes, since destroying a joinable std::thread
    // ends the program.
    for (std::thread& t : workers)
        t.join();
}

void WireSystem::compileLists()
{
    if (!renderer)
        return;
    renderer->begin();
    for (Wire* wire : wires)
        renderer->compile(*wire, false);
    renderer->end();
}

void WireSystem::setHighlightedWires(const QStringList& names)
{
    highlighted.clear();
    for (const QString& name : names) {
        Wire* wire = byName.value(name);
        // A name given twice is highlighted once; an unknown name is skipped.
        if (wire && wire->cells.size() >= 2 && !highlighted.contains(wire))
            highlighted.append(wire);
    }
    if (!renderer || highlighted.isEmpty())
        return;
    renderer->begin();
    for (Wire* wire : highlighted)
        renderer->compile(*wire, true);
    renderer->end();
}

void WireSystem::linesChanged()
{
    // Both go, because an index holds positions in the wire list and in the layouts, which may no
    // longer match.
    indexes[0].reset();
    indexes[1].reset();
    if (renderer)
        renderer->changed();
}

Wire* WireSystem::wireAt(const QPointF& p, float tolerance, int mode) const
{
    // Every mode other than CenteredPaint is served as DirectPaint, which keeps the subscript to
    // the two known modes.
    const int m = mode == CenteredPaint ? CenteredPaint : DirectPaint;
    if (!indexes[m])
        indexes[m] = std::make_unique<WireIndex>(wires, m);
    return indexes[m]->wireAt(p, tolerance);
}

void WireSystem::clear()
{
    linesChanged();
    if (renderer && !wires.isEmpty())
        renderer->begin();
    for (Wire* wire : wires) {
        // Cells hold plain pointers to their wires, so these are removed before the wire is
        // deleted; the renderer likewise gets the wire while it still exists.
        for (CellObject* cell : wire->cells)
            cell->wires.removeAll(wire);
        if (renderer)
            renderer->release(*wire);
        delete wire;
    }
    if (renderer && !wires.isEmpty())
        renderer->end();
    // Emptied only now, because the test before end() must give the same answer as the one before
    // begin().
    wires.clear();
    highlighted.clear();
    byName.clear();
}
