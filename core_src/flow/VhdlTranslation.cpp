/*
 * Plans the GHDL runs that turn VHDL entities into Verilog, and filters repeated modules out of
 * Verilog text. plan() walks the units from the top, notes the entities where VHDL begins, and
 * gives each a Step with the same sources but its own entity and output file.
 * withoutRepeatedModules() relies on a name list that the caller carries from one text to the
 * next. No process is started here.
 */
#include "flow/VhdlTranslation.h"

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "project/ProjectData.h"
#include "sources/HdlLibrary.h"

#include <QRegularExpression>

#include <mutex>

namespace {

bool isVhdlEntity(const HdlConstruction* unit)
{
    return unit && unit->type == HdlConstruction::MODULE && unit->definitionFileData
        && unit->definitionFileData->type == VHDL;
}

QString libraryOf(const HDLFileData* record)
{
    return record->library && !record->library->name.isEmpty() ? record->library->name : QStringLiteral("work");
}

} // namespace

namespace VhdlTranslation {

bool templateReadsVhdl(const QString& templateText)
{
    return templateText.contains(QLatin1String("%VHDL_SOURCE_N%"))
        || templateText.contains(QLatin1String("%VHDL_SOURCE_LIST%"))
        || templateText.contains(QLatin1String("%GHDL_HDL_LIBRARY_N%"));
}

QStringList vhdlSources(ProjectData* project)
{
    QStringList paths;
    if (!project)
        return paths;
    for (const HDLFileData* record : project->getHierarchyHdlList())
        if (record->type == VHDL && record->isActive())
            paths << record->absoluteFilePath;
    return paths;
}

QList<Step> plan(ProjectData* project, const QString& folder)
{
    QList<Step> steps;
    HdlConstruction* top = project ? project->getTopModule() : nullptr;
    if (!top)
        return steps;
    const QList<HDLFileData*> records = project->getHierarchyHdlList();

    QStringList entities;
    {
        // The lock covers the walk over the units. Only entity names leave this block, so the code
        // below no longer touches a unit.
        std::unique_lock<std::recursive_mutex> lock(project->mutex);
        if (isVhdlEntity(top))
            entities << top->name;
        // Serves as both queue and visited list: the loop reaches units appended while it runs,
        // and a unit instantiated several times is expanded once.
        QList<const HdlConstruction*> seen{top};
        for (int i = 0; i < seen.size(); ++i) {
            const HdlConstruction* unit = seen.at(i);
            for (const HdlConstruction* child : unit->children) {
                // With a Verilog top over VHDL unit a, itself over VHDL unit b, only a is listed,
                // since b is synthesised as part of it. The test comes before the `seen` check
                // because a unit first met under a VHDL parent must still be listed when a Verilog
                // unit instantiates it too.
                if (isVhdlEntity(child) && !isVhdlEntity(unit) && !entities.contains(child->name))
                    entities << child->name;
                if (!seen.contains(child))
                    seen << child;
            }
        }
    }
    if (entities.isEmpty())
        return steps;

    // "--work=<library>" before each run of files of one library.
    QStringList sources;
    QString library;
    for (const HDLFileData* record : records) {
        if (record->type != VHDL || !record->isActive())
            continue;
        // Hierarchy order is kept, so a library can recur: a and b in lib1, c in lib2, d in lib1
        // give --work=lib1 a b --work=lib2 c --work=lib1 d.
        if (sources.isEmpty() || libraryOf(record) != library) {
            library = libraryOf(record);
            sources << QStringLiteral("--work=") + library;
        }
        sources << record->absoluteFilePath;
    }
    for (const QString& entity : entities) {
        Step step;
        step.entity = entity;
        step.outputFile = folder + QLatin1Char('/') + entity + QStringLiteral(".ghdl.v");
        step.arguments << QStringLiteral("--synth") << QStringLiteral("--std=08") << QStringLiteral("-fsynopsys")
                       << QStringLiteral("--out=verilog") << sources << QStringLiteral("-e") << entity;
        steps << step;
    }
    return steps;
}

QString withoutRepeatedModules(const QString& text, QStringList* written)
{
    // With the multiline option ^ matches at each line start, so an indented "module" is not taken
    // for a start and passes through as plain text.
    static const QRegularExpression moduleStart(QStringLiteral("^module\\s+(\\S+)"),
                                                QRegularExpression::MultilineOption);
    static const QRegularExpression moduleEnd(QStringLiteral("^endmodule\\b[^\\n]*\\n?"),
                                              QRegularExpression::MultilineOption);
    QString out;
    int position = 0;
    while (position < text.size()) {
        const QRegularExpressionMatch start = moduleStart.match(text, position);
        if (!start.hasMatch()) {
            out += text.mid(position);
            break;
        }
        const QRegularExpressionMatch end = moduleEnd.match(text, start.capturedEnd());
        // A module with no endmodule line reaches to the end of the text.
        const int stop = end.hasMatch() ? end.capturedEnd() : text.size();
        // Text between modules is kept even when the module after it is dropped.
        out += text.mid(position, start.capturedStart() - position);
        const QString name = start.captured(1);
        // The name is recorded at once, so a second copy within the same text is dropped as well.
        if (!written->contains(name)) {
            written->append(name);
            out += text.mid(start.capturedStart(), stop - start.capturedStart());
        }
        position = stop;
    }
    return out;
}

} // namespace VhdlTranslation
