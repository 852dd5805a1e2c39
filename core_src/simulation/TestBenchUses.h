#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class ProgramData;

// The project files a test bench needs: those that hold the design units it
// uses (module and interface instances, packages; VHDL entity, component and
// package uses) and, in turn, the files those units use. A unit's files are
// those of its records in the project (entity and architecture, package and
// body); the links of the project's module hierarchy are followed too, and
// the files' texts are read for the uses the hierarchy does not hold (the
// test bench's own, and those of units outside the synthesis top).
namespace TestBenchUses {

// The files of `candidates` that `testBench` needs, dependencies before the
// files that use them. A Verilog module defined in several candidates is
// taken from the first of them; a VHDL unit from all (entity and
// architecture may be apart).
QStringList neededFiles(ProgramData* data, const QString& testBench, const QStringList& candidates);

// The names of `units` that `text` uses (VHDL names in lower case):
// instantiated modules and interfaces, imported packages; VHDL entities
// ("entity work.x"), components, packages ("use work.p.all") and the
// entity of an architecture.
QStringList usedNames(const QString& text, bool vhdl, const QSet<QString>& units);

} // namespace TestBenchUses
