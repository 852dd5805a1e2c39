/*
 * Gives the panels look-ups that start from the program data and accept a null at each step, so
 * callers may ask without an open project. Two more functions carry expanded flags across a tree
 * rebuild. The flags are saved with the item texts before it and matched by text after it, because
 * the old items may be gone by then.
 */
#include "panels/PanelSupport.h"

#include "config/KelProjectData.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "project/ProjectSession.h"
#include "resources/ProgramIcons.h"
#include "sources/HdlSubDirectory.h"
#include "sources/SubDirectoryData.h"

#include <QHash>
#include <QTreeWidgetItem>

const ProgramIcons& panelIcons(const ProgramData* programData)
{
    // Static because a reference to it is returned and must outlive the call.
    static const ProgramIcons none;
    return programData && programData->getIcons() ? *programData->getIcons() : none;
}

std::unique_lock<std::recursive_mutex> lockProject(const ProgramData* programData)
{
    const ProjectSession* session = ProjectSession::of(programData);
    // The empty lock owns no mutex, so callers can hold the result the same way in both cases.
    return session ? session->lock() : std::unique_lock<std::recursive_mutex>();
}

QString folderKindName(const SubDirectory* dir)
{
    return dir && dir->data() ? dir->data()->name : QString();
}

bool isCoreLibraryFile(const ProjectData* project, const QString& path)
{
    const KelProjectData* core = project ? project->getKelProjectData() : nullptr;
    // An empty path is refused first, since it would equal a core field that is itself empty.
    if (!core || path.isEmpty())
        return false;
    return path == core->core_le_tcl || path == core->core_io_tcl || core->core_another_tcls.contains(path);
}

HdlSubDirectory* hdlFolderOf(const ProgramData* programData)
{
    ProjectBase* project = programData ? programData->getProjectData() : nullptr;
    return project ? dynamic_cast<HdlSubDirectory*>(project->getSubDirectoryByName(QStringLiteral("hdl"))) : nullptr;
}

ExpandedStates expandedStates(const QList<QTreeWidgetItem*>& items)
{
    ExpandedStates out;
    for (QTreeWidgetItem* item : items)
        out << qMakePair(item->text(0), item->isExpanded());
    return out;
}

void restoreExpandedStates(const QList<QTreeWidgetItem*>& items, ExpandedStates states)
{
    // Each item takes the first state not yet taken of its text.
    QHash<QString, QList<bool>> byText;
    // Saved order is kept per text: with ("work", true) and ("work", false), the first "work" item
    // opens, the second closes and a third keeps its state.
    for (const auto& state : qAsConst(states))
        byText[state.first] << state.second;
    for (QTreeWidgetItem* item : items) {
        const auto it = byText.find(item->text(0));
        if (it == byText.end() || it->isEmpty())
            continue;
        item->setExpanded(it->takeFirst());
    }
}
