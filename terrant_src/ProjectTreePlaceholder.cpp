/*
 * Fills a tree with the open project as top item, its source folders below it and their files
 * below those; regenerate rebuilds all of it from the program data, so no item outlives a call.
 */
#include "ProjectTreePlaceholder.h"

#include "config/KelProjectChip.h"
#include "hdl/HDLFileData.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "sources/SubDirectory.h"
#include "sources/SubDirectoryData.h"

ProjectTreePlaceholder::ProjectTreePlaceholder(ProgramData* data, QWidget* parent)
    : QTreeWidget(parent)
    , programData(data)
{
    setHeaderHidden(true);
}

void ProjectTreePlaceholder::regenerate()
{
    clear();
    const ProjectBase* project = programData->getProjectData();
    // With no open project, or one without a name, the tree stays empty.
    if (!project || project->projectName.isEmpty())
        return;
    auto* top = new QTreeWidgetItem(this);
    // A project with a chip is labelled by the chip: family "A" and name "B" give "A (B)". Without
    // one the project name is shown.
    top->setText(0, project->kelProjectChip
                        ? QStringLiteral("%1 (%2)").arg(project->kelProjectChip->chip_family,
                                                        project->kelProjectChip->chip_name)
                        : project->projectName);
    for (SubDirectory* dir : project->subDirectories) {
        auto* folder = new QTreeWidgetItem(top);
        folder->setText(0, dir->data() ? dir->data()->name : QString());
        for (const HDLFileData* file : dir->filesDatas())
            new QTreeWidgetItem(folder, QStringList{file->filename});
    }
    top->setExpanded(true);
    for (int i = 0; i < top->childCount(); ++i)
        top->child(i)->setExpanded(true);
}

void ProjectTreePlaceholder::expandTopItem()
{
    if (topLevelItemCount() > 0)
        topLevelItem(0)->setExpanded(true);
}
