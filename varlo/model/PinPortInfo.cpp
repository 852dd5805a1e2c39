/*
 * Applies what a cell library states in two Tcl arrays, read through a callback, to pins: entries
 * splits an array value, matches picks the pins, and their direction or PIN_EXTERNAL is set.
 * Pin-planner mode works on library entries first, because the port direction merged there is what
 * assignIoLibraries uses to choose an entry for an untyped instance. applyToInstances instead goes
 * over instances that have a library entry already.
 */
#include "PinPortInfo.h"

#include "CircuitRegistry.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"

#include <QHash>
#include <QRegularExpression>

namespace pinportinfo {

namespace {

const QString pinInfo = QStringLiteral("ZkPinInfo");
const QString portInfo = QStringLiteral("ZkPortInfo");

// "d[3:0]" and "d[1]" both give "d"; text without a bracket is returned whole.
QString baseOf(const QString& text)
{
    const int bracket = text.indexOf(QLatin1Char('['));
    return bracket < 0 ? text : text.left(bracket);
}

} // namespace

QList<Entry> entries(const QString& value, bool simplify)
{
    static const QRegularExpression blank(QStringLiteral("\\s"));
    QList<Entry> out;
    for (const QString& part : (simplify ? value.simplified() : value).split(blank)) {
        // The last colon separates, so "a:b:I" gives pins "a:b" and letter "I". Without a colon
        // the part serves as both pins and letter.
        const int colon = part.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            out.append({part.simplified(), part.simplified()});
        else
            out.append({part.left(colon).simplified(), part.mid(colon + 1).simplified()});
    }
    return out;
}

bool matches(const QString& text, const QString& pins)
{
    // Empty entries (from runs of blanks) match nothing.
    if (pins.isEmpty())
        return false;
    return text == pins || baseOf(text) == baseOf(pins);
}

PortType direction(const QString& letter, PortType current)
{
    if (letter == QLatin1String("I"))
        return INPUT_PORT;
    if (letter == QLatin1String("O"))
        return OUTPUT_PORT;
    if (letter == QLatin1String("B"))
        return INOUT_PORT;
    return current;
}

void applyToLibraries(const QList<InstanceLibData*>& libraries, const ArrayElement& read)
{
    for (InstanceLibData* library : libraries) {
        QString pinValue, portValue;
        // Both arrays must have an element for the cell type; with one missing the library entry
        // is left untouched.
        if (!read(pinInfo, library->destCellType, &pinValue) || !read(portInfo, library->destCellType, &portValue))
            continue;
        for (const Entry& e : entries(pinValue, true)) {
            for (InoutData* pin : library->pins) {
                if (matches(pin->name, e.pins))
                    pin->ioType = direction(e.letter, pin->ioType);
            }
        }
        // Directions are set first because this pass merges them. An entry of type NONE_PORT with
        // an input and then an output external pin becomes INPUT_PORT, then INOUT_PORT.
        for (const Entry& e : entries(portValue, true)) {
            for (InoutData* pin : library->pins) {
                if (!matches(pin->wire, e.pins))
                    continue;
                pin->pinType = PIN_EXTERNAL;
                if (library->type == NONE_PORT)
                    library->type = pin->ioType;
                else if (library->type != pin->ioType)
                    library->type = INOUT_PORT;
            }
        }
    }
}

void assignIoLibraries(CircuitRegistry& circuit, const ArrayElement& read, const QStringList& ioCellTypes)
{
    applyToLibraries(circuit.pinPlannerLibraries(), read);
    // Only library cells of IO cell types serve IO ports (a RAM with an
    // output pin is none).
    QList<InstanceLibData*> libraries;
    for (InstanceLibData* library : circuit.pinPlannerLibraries())
        if (ioCellTypes.isEmpty() || ioCellTypes.contains(library->destCellType))
            libraries << library;
    // The lambda is called for untyped instances without a library entry; when no entry suits
    // bufType the instance stays untyped and leaves the by-type table.
    circuit.retypeUntypedInstances([&libraries](InstanceData* instance) {
        if (InstanceLibData* chosen = ioLibraryFor(libraries, instance->bufType))
            instance->setLibData(chosen, false);
    });
}

InstanceLibData* ioLibraryFor(const QList<InstanceLibData*>& libraries, PortType direction)
{
    for (InstanceLibData* library : libraries) {
        if (library->type == direction)
            return library;
    }
    // Runs after the whole list was searched for an exact match, so a later exact entry beats an
    // earlier overlapping one.
    for (InstanceLibData* library : libraries) {
        if ((int(library->type) & int(direction)) != 0)
            return library;
    }
    return nullptr;
}

void applyToInstances(const CircuitRegistry& circuit, const ArrayElement& read)
{
    // The arrays do not change during the walk: each cell type's entries
    // are read once.
    struct Info {
        bool hasPins = false, hasPorts = false;
        QList<Entry> pins, ports;
    };
    QHash<QString, Info> byCellType;
    for (InstanceData* instance : circuit.instances()) {
        InstanceLibData* library = instance->libData;
        if (!library)
            continue;
        auto found = byCellType.find(library->destCellType);
        if (found == byCellType.end()) {
            Info info;
            QString value;
            // The two arrays are read separately, so one may be missing. Pins are split
            // unsimplified: a run of blanks gives empty entries, which matches rejects.
            if ((info.hasPins = read(pinInfo, library->destCellType, &value)))
                info.pins = entries(value, false);
            if ((info.hasPorts = read(portInfo, library->destCellType, &value)))
                info.ports = entries(value, true);
            found = byCellType.insert(library->destCellType, info);
        }
        for (const Entry& e : found->pins) {
            for (InoutData* pin : instance->inouts) {
                if (matches(pin->name, e.pins))
                    pin->ioType = direction(e.letter, pin->ioType);
            }
        }
        for (const Entry& e : found->ports) {
            for (InoutData* libraryPin : library->pins) {
                if (!matches(libraryPin->wire, e.pins))
                    continue;
                // The library pin ties the port's wire to a pin name, by which the instance's own
                // pin is found; the mark on the library entry is shared by every instance bound to
                // it.
                libraryPin->pinType = PIN_EXTERNAL;
                for (InoutData* pin : instance->inouts) {
                    if (pin->name == libraryPin->name) {
                        pin->pinType = PIN_EXTERNAL;
                        break;
                    }
                }
            }
        }
    }
}

} // namespace pinportinfo
