#pragma once

#include "foundation/Enums.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CircuitRegistry;
class InstanceLibData;

// The pin directions (ZkPinInfo) and chip ports (ZkPortInfo) that a cell
// library sets per chip cell type, applied to library entries and
// instances. An entry is "pins:letter"; pins may name a bus (d[3:0]) or a
// bit of it, and match every pin of the same base name.
namespace pinportinfo {

// Reads one element of a global Tcl array; false when it does not exist.
using ArrayElement = std::function<bool(const QString& array, const QString& element, QString* value)>;

struct Entry {
    QString pins;
    QString letter;
};

// The entries of an array value, split at every white-space character (runs
// of blanks give empty entries); with `simplify` the value's white space is
// simplified first.
QList<Entry> entries(const QString& value, bool simplify);
// Whether a pin (or a pin's wire) named `text` matches the entry's pins.
bool matches(const QString& text, const QString& pins);
// The direction a letter gives: I input, O output, B inout; other letters
// keep `current`.
PortType direction(const QString& letter, PortType current);

// Pin-planner mode: pin directions, external pins and the merged port
// direction of each entry of the list.
void applyToLibraries(const QList<InstanceLibData*>& libraries, const ArrayElement& read);
// Pin-planner mode: the above, then every untyped IO instance takes the
// first library entry of its direction, else the first sharing a bit with
// it (among the library entries of `ioCellTypes`, all when empty); every
// instance is then listed under its type.
void assignIoLibraries(CircuitRegistry& circuit, const ArrayElement& read,
                       const QStringList& ioCellTypes = {});
// The entry an IO port of `direction` takes: the first of that direction,
// else the first sharing a bit with it; null when none does.
InstanceLibData* ioLibraryFor(const QList<InstanceLibData*>& libraries, PortType direction);
// Directions and external pins of the instances that have library data.
void applyToInstances(const CircuitRegistry& circuit, const ArrayElement& read);

} // namespace pinportinfo
