/*
 * Shows the libraries of the "hdl" folder with their files below them, and lets the user open
 * files, remove a library or move files to another one. Changes end in regenerate(), which empties
 * the tree and builds it again from the project. During a hierarchy rebuild it only empties the
 * tree and notes that a refill is due, which slotHierarchyUpdateFinished() then carries out. Moves
 * go through the chooser window, whose signalLibraryChanged() comes back to slotProjectChanged().
 */
#include "panels/LibrariesTreeWidget.h"

#include "hdl/HDLFileData.h"
#include "locale/Locale.h"
#include "panels/FileLibraryChooserWindow.h"
#include "panels/LibraryFileTreeWidgetItem.h"
#include "panels/LibraryTreeWidgetItem.h"
#include "panels/PanelMetaTypes.h"
#include "panels/PanelSupport.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "resources/ProgramIcons.h"
#include "sources/HdlLibrary.h"
#include "sources/HdlSubDirectory.h"

#include <QMenu>

#include <mutex>

LibrariesTreeWidget::LibrariesTreeWidget(QWidget* parent, ProgramData* data)
    : QTreeWidget(parent)
    , programData(data)
{
    registerPanelMetaTypes();
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    libraryChooser = new FileLibraryChooserWindow(this, programData);
    aRemoveLibrary = new QAction(this);
    aOpenModule = new QAction(this);
    aSetLibrary = new QAction(this);
    libraryContextMenu = new QMenu(this);
    libraryContextMenu->addAction(aRemoveLibrary);
    fileContextMenu = new QMenu(this);
    fileContextMenu->addActions({aOpenModule, aSetLibrary});
    connect(aRemoveLibrary, &QAction::triggered, this, &LibrariesTreeWidget::slotRemoveLibrary);
    connect(aOpenModule, &QAction::triggered, this, &LibrariesTreeWidget::slotOpenModule);
    connect(aSetLibrary, &QAction::triggered, this, &LibrariesTreeWidget::slotSetLibrary);
    connect(this, &QWidget::customContextMenuRequested, this, &LibrariesTreeWidget::slotOnCustomContextMenu);
    // Needs the actions and the chooser to exist already, since it sets the texts of both.
    updateLocale();
    regenerate();
    connect(libraryChooser, &FileLibraryChooserWindow::signalLibraryChanged, this,
            &LibrariesTreeWidget::slotProjectChanged);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &LibrariesTreeWidget::slotLibrariesTreeDoubleClicked);
}

void LibrariesTreeWidget::regenerate()
{
    clear();
    // The rebuild reads the libraries (and sorting them changes them): the
    // tree fills when it has finished.
    regenerateWhenReady = hierarchyPending;
    // Follows the assignment above because the header's text depends on that flag.
    showHeader();
    if (hierarchyPending)
        return;
    HdlSubDirectory* hdl = hdlFolderOf(programData);
    if (!hdl)
        return;
    const ProgramIcons& icons = panelIcons(programData);
    const auto lock = lockProject(programData);
    for (HdlLibrary* library : hdl->libraries) {
        auto* libraryItem = new LibraryTreeWidgetItem(programData, library);
        libraryItem->setIcon(0, icons.library);
        addTopLevelItem(libraryItem);
        // Sorts the library's own list in place, so it has to come before the loop that makes the
        // items in that order.
        library->sortByName();
        for (HDLFileData* record : library->fileDatas)
            libraryItem->addChild(new LibraryFileTreeWidgetItem(programData, record));
        // Works only on an item that is already in the tree, hence after addTopLevelItem().
        libraryItem->setExpanded(true);
    }
}

void LibrariesTreeWidget::updateLocale()
{
    const Locale* texts = programData->getLocale();
    showHeader();
    aRemoveLibrary->setText(texts->buttons.Remove);
    aOpenModule->setText(texts->mainWindow.menuesAndActions.Context_Modules_OpenModule);
    aSetLibrary->setText(texts->mainWindow.menuesAndActions.Context_Other_SetLibrary);
    libraryChooser->updateLocale();
}

void LibrariesTreeWidget::slotFileAdded(HDLFileData*, SubDirectory* dir)
{
    if (folderKindName(dir) == QLatin1String("hdl"))
        regenerate();
}

void LibrariesTreeWidget::slotFileRemoved(SubDirectory* dir)
{
    if (folderKindName(dir) == QLatin1String("hdl"))
        regenerate();
}

void LibrariesTreeWidget::slotFilesRemoved(QList<SubDirectory*> dirs)
{
    for (SubDirectory* dir : dirs) {
        const QString name = folderKindName(dir);
        // A removal from "synth" also counts here. The first match is enough, as one refill covers
        // the whole batch.
        if (name == QLatin1String("hdl") || name == QLatin1String("synth")) {
            regenerate();
            return;
        }
    }
}

void LibrariesTreeWidget::slotProjectChanged()
{
    regenerate();
}

void LibrariesTreeWidget::slotOnCustomContextMenu(const QPoint& point)
{
    // The cast also yields null for a click on empty space, where no menu opens.
    auto* item = dynamic_cast<LibrariesTreeWidgetItem*>(itemAt(point));
    if (!item)
        return;
    const QPoint global = viewport()->mapToGlobal(point);
    if (item->itemType() == LibrariesTreeWidgetItem::LIBRARY_ITEM) {
        HdlSubDirectory* hdl = hdlFolderOf(programData);
        HdlLibrary* library = static_cast<LibraryTreeWidgetItem*>(item)->getLibrary();
        // The default library cannot be removed, nor can any other while a hierarchy rebuild is
        // pending.
        aRemoveLibrary->setEnabled(hdl && library && library != hdl->getDefaultLibrary() && !hierarchyPending);
        libraryContextMenu->popup(global);
    } else {
        fileContextMenu->popup(global);
    }
}

void LibrariesTreeWidget::openFileOf(QTreeWidgetItem* raw)
{
    // A library item fails this cast, so double-clicking one opens nothing.
    auto* item = dynamic_cast<LibraryFileTreeWidgetItem*>(raw);
    HDLFileData* record = item ? item->getData() : nullptr;
    if (record)
        emit signalOpenFile(record->absoluteFilePath, QString());
}

void LibrariesTreeWidget::slotOpenModule()
{
    openFileOf(currentItem());
}

void LibrariesTreeWidget::slotLibrariesTreeDoubleClicked(QTreeWidgetItem* item, int)
{
    openFileOf(item);
}

void LibrariesTreeWidget::slotRemoveLibrary()
{
    auto* item = dynamic_cast<LibraryTreeWidgetItem*>(currentItem());
    HdlSubDirectory* hdl = hdlFolderOf(programData);
    HdlLibrary* library = item ? item->getLibrary() : nullptr;
    if (!hdl || !library)
        return;
    {
        const auto lock = lockProject(programData);
        hdl->removeLibrary(library);
    }
    regenerate();
}

void LibrariesTreeWidget::slotSetLibrary()
{
    if (!currentItem())
        return;
    QList<HDLFileData*> records;
    // Library items in a mixed selection are passed over: one library and two of its files
    // selected give two records at most.
    for (QTreeWidgetItem* raw : selectedItems())
        if (auto* item = dynamic_cast<LibraryFileTreeWidgetItem*>(raw))
            if (HDLFileData* record = item->getData())
                records << record;
    if (records.isEmpty())
        return;
    // Must precede show(), whose showEvent() fills the fields from these files.
    libraryChooser->setFileDatas(records);
    libraryChooser->show();
}

void LibrariesTreeWidget::slotHierarchyUpdateStarted()
{
    // The tree on display stays as it is; only a regenerate() during the rebuild empties it.
    hierarchyPending = true;
    aRemoveLibrary->setEnabled(false);
    aSetLibrary->setEnabled(false);
}

void LibrariesTreeWidget::slotHierarchyUpdateFinished()
{
    // Cleared first, or the regenerate() below would only postpone itself again.
    hierarchyPending = false;
    aRemoveLibrary->setEnabled(true);
    aSetLibrary->setEnabled(true);
    // Set if, for example, a file was added during the rebuild. Otherwise the tree was not emptied
    // and is kept.
    if (regenerateWhenReady)
        regenerate();
}

void LibrariesTreeWidget::showHeader()
{
    const auto& texts = programData->getLocale()->mainWindow.librariesDock;
    setHeaderLabel(regenerateWhenReady ? texts.TreeHeaderReading : texts.TreeHeader);
}
