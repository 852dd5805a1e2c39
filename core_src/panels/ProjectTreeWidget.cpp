// The project tree: construction, regenerate, selection, menus, top module,
// include/exclude and double click.
#include "panels/ProjectTreeWidget.h"

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "config/KelProjectChip.h"
#include "locale/Locale.h"
#include "panels/PanelMetaTypes.h"
#include "panels/PanelSupport.h"
#include "panels/ProjectTreeItem.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "resources/ProgramIcons.h"
#include "sources/SubDirectory.h"
#include "sources/SubDirectoryData.h"
#include "ui/messageBox.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QVector>

#include <mutex>

namespace {

// Every item below the folders, depth first.
QList<QTreeWidgetItem*> itemsBelow(QTreeWidgetItem* item)
{
    // Each item is followed at once by its own descendants, so a folder D holding file F with unit
    // U gives D, F, U. A leaf gives an empty list, which ends the recursion.
    QList<QTreeWidgetItem*> out;
    for (int i = 0; i < item->childCount(); ++i) {
        out << item->child(i);
        out << itemsBelow(item->child(i));
    }
    return out;
}

// Functions, packages and interfaces stay in the file's unit list but get no row, so a row's
// number under its file can differ from the unit's position in that list.
bool shownUnit(const HdlConstruction* unit)
{
    return unit->type != HdlConstruction::FUNCTION && unit->type != HdlConstruction::PACKAGE
        && unit->type != HdlConstruction::INTERFACE;
}

} // namespace

ProjectTreeWidget::ProjectTreeWidget(ProgramData* data, QWidget* parent)
    : QTreeWidget(parent)
    , programData(data)
{
    registerPanelMetaTypes();
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setHeaderLabel(programData->getLocale()->mainWindow.projectDock.Header);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The double-click slot toggles project and folder rows itself; Qt's own toggle on top of it
    // would undo that.
    setExpandsOnDoubleClick(false);
    connect(this, &QWidget::customContextMenuRequested, this, &ProjectTreeWidget::slotOnCustomContextMenu);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &ProjectTreeWidget::slotProjectTreeDoubleClicked);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &ProjectTreeWidget::slotSelectionChanged);
    // The actions must exist before the context menus below take them.
    initActions();
    setSelectionMode(QAbstractItemView::ExtendedSelection);

    const ProgramIcons& icons = panelIcons(programData);
    topItem = new ProjectTreeItem(programData, ProjectItem);
    topItem->setIcon(0, icons.fpga);
    // With only the enabled flag the project row cannot be selected, dragged or dropped on, so it
    // stays out of selectedItems().
    topItem->setFlags(Qt::ItemIsEnabled);
    addTopLevelItem(topItem);
    if (ProjectBase* project = programData->getProjectData()) {
        // Folder rows are made here in the order of subDirectories. regenerate() only refills
        // their children, and updateLocale() pairs rows and folders by index, so the two orders
        // must stay equal.
        for (SubDirectory* dir : project->subDirectories) {
            auto* node = new ProjectTreeItem(programData, DirItem);
            topItem->addChild(node);
            node->setObjData(dir);
            node->setText(0, folderTitle(dir));
            node->setIcon(0, icons.open);
            node->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
            subDirectoriesNodes << node;
        }
    }

    projectContextMenu = new QMenu(this);
    folderContextMenu = new QMenu(this);
    fileContextMenu = new QMenu(this);
    moduleContextMenu = new QMenu(this);
    folderContextMenu->addActions({aAddNewFile, aAddExistingFile});
    fileContextMenu->addActions({aSetAsActive, aSetAsInactive, aShowInDirectory, aRemoveFromProject, aDeleteFile});
    moduleContextMenu->addActions({aSetAsTop, aSearchInFile});

    setAcceptDrops(true);
    setAutoScroll(true);
    setDropIndicatorShown(true);
    connect(programData, &ProgramData::signalProjectDirectoryChanged, this,
            &ProjectTreeWidget::slotDirectoryChanged);
}

ProjectData* ProjectTreeWidget::project() const
{
    return ProjectData::of(programData);
}

void ProjectTreeWidget::initActions()
{
    const ProgramIcons& icons = panelIcons(programData);
    // Each action is a child of the tree, which deletes it, and starts without text.
    // setActionTexts() fills that in, so a language change renames the same objects the menus
    // hold.
    auto make = [this](const QPixmap& icon, void (ProjectTreeWidget::*slot)()) {
        auto* action = new QAction(QIcon(icon), QString(), this);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    aAddNewFile = make(icons.newFile, &ProjectTreeWidget::slotAddNewFile);
    aAddExistingFile = make(icons.open, &ProjectTreeWidget::slotAddExistingFile);
    aSetAsActive = make(icons.active, &ProjectTreeWidget::slotSetAsActive);
    aSetAsInactive = make(icons.inactive, &ProjectTreeWidget::slotSetAsInactive);
    aShowInDirectory = make(icons.open, &ProjectTreeWidget::slotShowInDirectory);
    aRemoveFromProject = make(icons.remove, &ProjectTreeWidget::slotRemoveFilesFromProject);
    aDeleteFile = make(icons.del, &ProjectTreeWidget::slotDeleteFiles);
    aSetAsTop = make(icons.module_top, &ProjectTreeWidget::slotSetAsTop);
    aSearchInFile = make(icons.searchInFile, &ProjectTreeWidget::slotSearchInFile);
    setActionTexts();
}

// Language 1 picks shown_name_rus, any other number shown_name_eng. A null folder, or one without
// data, gives an empty title.
QString ProjectTreeWidget::folderTitle(SubDirectory* dir) const
{
    if (!dir || !dir->data())
        return QString();
    return programData->getLocale()->currentLanguage() == 1 ? dir->data()->shown_name_rus
                                                             : dir->data()->shown_name_eng;
}

void ProjectTreeWidget::setActionTexts()
{
    const auto& texts = programData->getLocale()->mainWindow.menuesAndActions;
    const QList<QPair<QAction*, QString>> actions = {
        {aAddNewFile, texts.Context_Other_AddNewFile},
        {aAddExistingFile, texts.Context_Other_AddExistingFile},
        {aSetAsActive, texts.Context_Other_SetAsActive},
        {aSetAsInactive, texts.Context_Other_SetAsInactive},
        {aShowInDirectory, texts.Context_Other_ShowInDirectory},
        {aRemoveFromProject, texts.Context_Other_RemoveFromProject},
        {aDeleteFile, texts.Context_Other_DeleteFileFromPC},
        {aSetAsTop, texts.Context_Modules_SetAsTopModule},
        {aSearchInFile, texts.Context_Modules_SearchInFile},
    };
    for (const auto& entry : actions)
        if (entry.first)
            entry.first->setText(entry.second);
}

void ProjectTreeWidget::updateLocale()
{
    setActionTexts();
    // Row i belongs to folder i. The double bound keeps the walk inside the shorter list if the
    // project's folders and the tree's rows differ in number.
    if (ProjectBase* current = programData->getProjectData())
        for (int i = 0; i < subDirectoriesNodes.size() && i < current->subDirectories.size(); ++i)
            subDirectoriesNodes.at(i)->setText(0, folderTitle(current->subDirectories.at(i)));
    setHeaderLabel(programData->getLocale()->mainWindow.projectDock.TreeHeader);
}

void ProjectTreeWidget::setTopActions(QAction* run, QAction* stop, QAction* runSettings, QAction* chipSettings,
                                      QAction* openDir)
{
    aRun = run;
    aStop = stop;
    aRunSettings = runSettings;
    aChipSettings = chipSettings;
    aOpenProjectDirectory = openDir;
    // Clearing first lets a second call replace the entries instead of appending to them. The menu
    // puts openDir before chipSettings, unlike the parameter order, and leaves out null actions.
    projectContextMenu->clear();
    for (QAction* action : {run, stop, runSettings, openDir, chipSettings})
        if (action)
            projectContextMenu->addAction(action);
}

// Neither pointer may be null. In a folder without data or without top_enabled each file gets the
// plain icon; elsewhere being the top file outranks the active flag, so an inactive top file still
// gets vTop.
QPixmap ProjectTreeWidget::fileIcon(SubDirectory* dir, HDLFileData* file) const
{
    const ProgramIcons& icons = panelIcons(programData);
    if (!dir->data() || !dir->data()->top_enabled)
        return icons.file;
    if (file == dir->topFile())
        return icons.vTop;
    return file->active ? icons.v : icons.v_inactive;
}

QList<QTreeWidgetItem*> ProjectTreeWidget::fileAndUnitItems() const
{
    QList<QTreeWidgetItem*> out;
    // The cast only makes the pointer comparable with the folder rows, which are left out here:
    // from D, F, U the result is F, U.
    for (QTreeWidgetItem* item : itemsBelow(topItem))
        if (!subDirectoriesNodes.contains(static_cast<ProjectTreeItem*>(item)))
            out << item;
    return out;
}

// Rebuilds the file and unit rows from the open project while the folder rows stay. Pointers to
// the old file and unit rows are dead afterwards, so callers must be done with them before the
// call. Without an open project the folders end up empty.
void ProjectTreeWidget::regenerate()
{
    ProjectData* current = project();
    const int scroll = verticalScrollBar()->value();
    const ExpandedStates states = expandedStates(fileAndUnitItems());

    const ProgramIcons& icons = panelIcons(programData);
    // With signals on, slotSelectionChanged() could run and read rows while they are being taken
    // out and deleted. Since it stays silent, the selection fields are brought up to date by hand
    // below. The earlier blocking state is put back, so a caller that had blocked signals keeps
    // them blocked.
    const bool blocked = blockSignals(true);
    for (ProjectTreeItem* node : subDirectoriesNodes)
        qDeleteAll(node->takeChildren());
    blockSignals(blocked);
    // The pointer is only compared, not read, because its row may just have been deleted. A folder
    // row survives and may stay the anchor.
    if (!subDirectoriesNodes.contains(lastSelectedItem))
        lastSelectedItem = nullptr;
    if (selectedItems().isEmpty())
        selectionType = NO_SELECTION;

    for (ProjectTreeItem* node : subDirectoriesNodes) {
        SubDirectory* dir = current ? current->getSubDirectoryByName(node->dirName()) : nullptr;
        if (!dir)
            continue;
        const bool units = dir->data() && dir->data()->top_enabled;
        for (HDLFileData* record : dir->_filesDatas) {
            auto* fileItem = new ProjectTreeItem(programData, FileItem);
            // The row is attached before setObjData(), which takes the folder name from the
            // parent.
            node->addChild(fileItem);
            fileItem->setObjData(record);
            fileItem->setText(0, record->filename);
            fileItem->setIcon(0, fileIcon(dir, record));
            if (!units)
                continue;
            // A file may hold thousands of units: they enter the tree at once.
            QList<QTreeWidgetItem*> unitItems;
            // Runs parallel to unitItems and remembers where each shown unit sits in the full
            // list. For a package, a module, a function and a module, the two rows get positions 1
            // and 3.
            QVector<int> positions;
            for (int position = 0; position < record->modules.size(); ++position) {
                HdlConstruction* unit = record->modules.at(position);
                if (!shownUnit(unit))
                    continue;
                auto* unitItem = new ProjectTreeItem(programData, ModuleItem);
                unitItem->setText(0, unit->name);
                unitItem->setIcon(0, unit == dir->topModule() ? icons.module_top : icons.module);
                unitItems << unitItem;
                positions << position;
            }
            fileItem->addChildren(unitItems);
            // Only now do the unit rows have a parent to copy the folder and path from. Passing
            // the position spares setObjData() an indexOf() scan for each unit, which would make
            // the work grow with the square of the unit count.
            for (int i = 0; i < unitItems.size(); ++i)
                static_cast<ProjectTreeItem*>(unitItems.at(i))->setObjData(record->modules.at(positions.at(i)),
                                                                           positions.at(i));
        }
    }

    restoreExpandedStates(fileAndUnitItems(), states);
    // Comes after the expansion, which decides how many rows there are to scroll over.
    verticalScrollBar()->setValue(scroll);
}

void ProjectTreeWidget::applyProjectData()
{
    topItem->setExpanded(true);
    for (ProjectTreeItem* node : subDirectoriesNodes)
        node->setExpanded(true);
    ProjectData* current = project();
    if (!current)
        return;
    const QString chip = current->getKelProjectChipData() ? current->getKelProjectChipData()->chip_name : QString();
    // Project "demo" with chip "A1" reads "demo (A1)", and without a chip name just "demo". The
    // two-argument arg() fills both places in one pass, so a "%2" inside the project name stays as
    // it is.
    topItem->setText(0, chip.isEmpty() ? current->projectName
                                       : QStringLiteral("%1 (%2)").arg(current->projectName, chip));
}

// Opens the folder and file rows that lead to a folder's top file, which is matched by path. If a
// top module is set, they open only when one of the file's unit rows resolves to it; otherwise
// their state is left alone. Without a top module the file row is enough.
void ProjectTreeWidget::expandTopItem()
{
    for (ProjectTreeItem* node : subDirectoriesNodes) {
        SubDirectory* dir = node->dirData();
        if (!dir || !dir->topFile())
            continue;
        for (int i = 0; i < node->childCount(); ++i) {
            auto* fileItem = static_cast<ProjectTreeItem*>(node->child(i));
            if (fileItem->filePath() != dir->topFile()->absoluteFilePath)
                continue;
            bool shown = !dir->topModule();
            for (int j = 0; j < fileItem->childCount() && !shown; ++j)
                shown = static_cast<ProjectTreeItem*>(fileItem->child(j))->moduleData() == dir->topModule();
            if (shown) {
                node->setExpanded(true);
                fileItem->setExpanded(true);
            }
            break;
        }
    }
}

// Keeps a multiple selection to one kind of row. The first single row sets selectionType and
// lastSelectedItem; after that files may be joined by more files, while a folder or unit stays
// alone. If file A came first and file B and unit U are added, U is dropped; if unit U came first
// and unit V is added, V is dropped.
void ProjectTreeWidget::slotSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) {
        selectionType = NO_SELECTION;
        lastSelectedItem = nullptr;
        // NoUpdate clears the current item without touching the selection. slotSetAsTop() and
        // setActiveFlag() start from currentItem() and then do nothing.
        setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
        return;
    }
    if (selected.size() == 1) {
        // The kind is taken only while none is set, so a lone row left over from a larger
        // selection does not change it.
        if (selectionType == NO_SELECTION) {
            auto* item = static_cast<ProjectTreeItem*>(selected.first());
            switch (item->type()) {
            case FileItem: selectionType = FILE_SELECTION; break;
            case DirItem: selectionType = DIR_SELECTION; break;
            case ModuleItem: selectionType = MODULE_SELECTION; break;
            default: return;
            }
            lastSelectedItem = item;
        }
        return;
    }
    auto* current = static_cast<ProjectTreeItem*>(currentItem());
    QList<QTreeWidgetItem*> drop;
    for (QTreeWidgetItem* raw : selected) {
        auto* item = static_cast<ProjectTreeItem*>(raw);
        switch (selectionType) {
        case FILE_SELECTION:
            if (item->type() != FileItem)
                drop << item;
            break;
        case DIR_SELECTION:
            if (!(item == lastSelectedItem && item->type() == DirItem))
                drop << item;
            break;
        case MODULE_SELECTION:
            if (!(item == lastSelectedItem && item->type() == ModuleItem))
                drop << item;
            break;
        case NO_SELECTION:
            if (item != lastSelectedItem)
                drop << item;
            break;
        }
    }
    // Must precede the loop below: setSelected(false) emits itemSelectionChanged and re-enters
    // this slot, which has to see the new anchor already.
    if (selectionType == FILE_SELECTION && current && current->type() == FileItem)
        lastSelectedItem = current;
    for (QTreeWidgetItem* item : drop)
        item->setSelected(false);
}

void ProjectTreeWidget::slotOnCustomContextMenu(const QPoint& pos)
{
    auto* item = static_cast<ProjectTreeItem*>(itemAt(pos));
    if (!item)
        return;
    // A mixed selection gets no menu: each selected row must be of the clicked row's kind.
    const QList<QTreeWidgetItem*> selected = selectedItems();
    for (QTreeWidgetItem* other : selected)
        if (static_cast<ProjectTreeItem*>(other)->type() != item->type())
            return;
    const QPoint global = viewport()->mapToGlobal(pos);
    switch (item->type()) {
    case ProjectItem:
        projectContextMenu->popup(global);
        break;
    case DirItem:
        folderContextMenu->popup(global);
        break;
    case ModuleItem: {
        SubDirectory* dir = item->dirData();
        HdlConstruction* unit = item->moduleData();
        aSetAsTop->setEnabled(!(dir && unit && dir->topModule() == unit));
        moduleContextMenu->popup(global);
        break;
    }
    case FileItem: {
        ProjectData* current = project();
        HDLFileData* top = current ? current->getTopFile() : nullptr;
        bool topSelected = false;
        bool inactiveOther = false;
        // The top file is tested first, so it does not count as inactive. One other inactive file
        // makes the menu offer aSetAsActive alone. Otherwise aSetAsInactive is shown, greyed out
        // if the top file is among the selected rows.
        for (QTreeWidgetItem* raw : selected) {
            HDLFileData* record = static_cast<ProjectTreeItem*>(raw)->fileData();
            if (!record)
                continue;
            if (record == top)
                topSelected = true;
            else if (!record->active)
                inactiveOther = true;
        }
        bool include = false;
        bool exclude = true;
        bool excludeEnabled = true;
        if (selected.isEmpty()) {
        } else if (inactiveOther) {
            include = true;
            exclude = false;
            excludeEnabled = false;
        } else if (topSelected) {
            excludeEnabled = false;
        }
        aSetAsActive->setVisible(include);
        aSetAsActive->setEnabled(include);
        aSetAsInactive->setVisible(exclude);
        aSetAsInactive->setEnabled(excludeEnabled);
        fileContextMenu->popup(global);
        break;
    }
    default:
        break;
    }
}

void ProjectTreeWidget::setTopModule(SubDirectory* dir, HDLFileData* file, HdlConstruction* module)
{
    if (!dir || (!file && !module))
        return;
    ProjectData* current = project();
    if (!current || !module)
        return;
    // Only a unit with a definition file can become top; any other brings up the error box and
    // leaves the project unchanged. The regenerate() call deletes the file and unit rows, so a
    // caller must not use its row pointers after this method.
    if (module->definitionFileData) {
        current->setDirTopModule(dir, file, module);
        regenerate();
        current->save();
        return;
    }
    const Locale* texts = programData->getLocale();
    messageBox(nullptr, QMessageBox::Critical, texts->messages.Error,
               texts->messages.Error_Module1CannotBeSetAsTopItHasNoDefinition.arg(module->name),
               texts->buttons.Ok);
}

void ProjectTreeWidget::slotSetAsTop()
{
    auto* item = static_cast<ProjectTreeItem*>(currentItem());
    // A folder row has no grandparent and is turned away here. A file row passes, but its
    // moduleData() is null, so setTopModule() returns without a change.
    if (!item || !item->parent() || !item->parent()->parent())
        return;
    setTopModule(item->dirData(), item->fileData(), item->moduleData());
    emit signalTopChanged();
}

void ProjectTreeWidget::setActiveFlag(bool active)
{
    if (!currentItem())
        return;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // One selected row that is not a file cancels the whole command before any record is changed.
    for (QTreeWidgetItem* raw : selected)
        if (static_cast<ProjectTreeItem*>(raw)->type() != FileItem)
            return;
    ProjectData* current = project();
    if (!current)
        return;
    const ProgramIcons& icons = panelIcons(programData);
    // Held until the method returns, so it covers each flag the loop writes. Icons are changed in
    // place, without regenerate(), which keeps the rows and the selection.
    const auto lock = lockProject(programData);
    for (QTreeWidgetItem* raw : selected) {
        auto* item = static_cast<ProjectTreeItem*>(raw);
        if (HDLFileData* record = item->fileData()) {
            record->setActive(active);
            item->setIcon(0, active ? icons.v : icons.v_inactive);
        }
    }
}

void ProjectTreeWidget::slotSetAsActive()
{
    setActiveFlag(true);
}

void ProjectTreeWidget::slotSetAsInactive()
{
    setActiveFlag(false);
}

void ProjectTreeWidget::slotProjectTreeDoubleClicked(QTreeWidgetItem* raw, int)
{
    auto* item = static_cast<ProjectTreeItem*>(raw);
    if (!item)
        return;
    switch (item->type()) {
    case ProjectItem:
    case DirItem:
        item->setExpanded(!item->isExpanded());
        break;
    case FileItem: {
        const QString path = item->filePath();
        // The row holds only a path, so the disk is asked at the moment of the double click. A
        // missing file goes to excludeMissingFile() and no open signal is sent.
        if (QFileInfo::exists(path))
            emit signalOpenFile(path, QString());
        else
            excludeMissingFile(path);
        break;
    }
    case ModuleItem: {
        auto* fileItem = static_cast<ProjectTreeItem*>(item->parent());
        if (!fileItem || fileItem->type() != FileItem || !fileItem->parent()
            || static_cast<ProjectTreeItem*>(fileItem->parent())->type() != DirItem)
            break;
        SubDirectory* dir = item->dirData();
        HDLFileData* record = item->fileData();
        HdlConstruction* unit = item->moduleData();
        // Choosing a unit as top by double click also activates its file. The inner braces end the
        // lock before setTopModule() runs. The icon has to be set before that call too, because
        // the rebuild in it deletes fileItem.
        if (record && !record->active) {
            if (project()) {
                const auto lock = lockProject(programData);
                record->setActive(true);
            }
            fileItem->setIcon(0, panelIcons(programData).v);
        }
        setTopModule(dir, record, unit);
        emit signalTopChanged();
        break;
    }
    default:
        break;
    }
}

void ProjectTreeWidget::slotUpdateTree(int)
{
    regenerate();
}

// Bars adding and removing files while the hierarchy update runs. slotHierarchyUpdateFinished()
// must follow or the four actions stay disabled. Calls are not counted, so one finish undoes
// several starts.
void ProjectTreeWidget::slotHierarchyUpdateStarted()
{
    for (QAction* action : {aRemoveFromProject, aDeleteFile, aAddExistingFile, aAddNewFile})
        action->setEnabled(false);
}

void ProjectTreeWidget::slotHierarchyUpdateFinished()
{
    for (QAction* action : {aRemoveFromProject, aDeleteFile, aAddExistingFile, aAddNewFile})
        action->setEnabled(true);
}

// `icon` must hold a QMessageBox::Icon value; as an int it keeps that type out of the class
// declaration.
void ProjectTreeWidget::showBox(int icon, const QString& title, const QString& text)
{
    messageBox(this, static_cast<QMessageBox::Icon>(icon), title, text, programData->getLocale()->buttons.Ok);
}
