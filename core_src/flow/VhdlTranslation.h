#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ProjectData;

// VHDL in a design whose synthesis script reads only Verilog: GHDL
// synthesises each VHDL entity that a non-VHDL unit instantiates (or the
// top, when it is VHDL) into a Verilog file, which the script then reads
// with the other Verilog sources.
namespace VhdlTranslation {

struct Step {
    QString entity;
    // Where GHDL's Verilog goes (its standard output).
    QString outputFile;
    QStringList arguments;
};

// Whether a synthesis-script template lists the VHDL sources itself.
bool templateReadsVhdl(const QString& templateText);

// The active VHDL files of the design below the top, deepest first.
QStringList vhdlSources(ProjectData* project);

// One GHDL run per VHDL entity below a non-VHDL unit, writing into
// `folder`; empty when the design holds no such entity. The files go to
// each run in hierarchy order, grouped by their HDL library.
QList<Step> plan(ProjectData* project, const QString& folder);

// Drops the modules of `text` whose names are in `written` (a module two
// entities share comes out of both runs) and adds the others to it.
QString withoutRepeatedModules(const QString& text, QStringList* written);

} // namespace VhdlTranslation
