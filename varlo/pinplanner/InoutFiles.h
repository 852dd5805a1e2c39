#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <tcl.h>

class PinPlanner;

// The inout file ("*.inout.tcl": zk(inout) pairs of net and pad alias,
// zk(inout_type) triples of net, IO library cell and port) and the macro
// file ("*.macro.tcl": zk(macro) pairs of instance and cell). Names are
// written list-quoted, so every entry reads back as written.
namespace inoutfiles {

// Each writes the file atomically, its header naming the circuit and dated
// `when`, and returns an error text for the box (empty: written; a failed
// write keeps the old file).
// `*fileWritten` (may be null) tells whether the file holds the new content:
// also with a text, when only the folder's sync failed (the text says so);
// `*content` (may be null) receives that content.
// Every port of the HDL circuit that the inout file leaves out is named on
// the console with why.
QString writeInoutFile(const PinPlanner& planner, const QString& path, const QString& circuitName,
                       const QDateTime& when = QDateTime::currentDateTime(), bool* fileWritten = nullptr,
                       QByteArray* content = nullptr);
QString writeMacroFile(const PinPlanner& planner, const QString& path, const QString& circuitName,
                       const QDateTime& when = QDateTime::currentDateTime(), bool* fileWritten = nullptr,
                       QByteArray* content = nullptr);

// The steps after the file was sourced into `interp`: types, unites and
// maps from the zk array, which is then unset. An entry naming a net,
// library cell or cell that does not exist is one console error; the
// others still apply. A type entry whose library cell has no pad pin for
// its port's direction is one warning with the line of `path` it stands
// on: an output port given an input buffer (which would leave it without
// its net) takes the buffer its direction needs, as the HDL load gives it,
// or keeps its own when its cell type has none; an inout port given a
// buffer of one direction keeps it. False when the variables are missing
// or no lists (the "executions failed" box).
bool applyInoutFile(PinPlanner& planner, Tcl_Interp* interp, const QString& path = QString());
bool applyMacroFile(PinPlanner& planner, Tcl_Interp* interp);

} // namespace inoutfiles
