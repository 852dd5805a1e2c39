/*
 * Draws the module tree and drives the rebuild that precedes each redraw. A request passes through
 * setTopModule(), which notes the top's name and file, counts the request and signals the worker;
 * the worker's answer arrives in slotHierarchyUpdated(), and the last one leads to regenerate().
 * The top is looked up again by name and file before drawing, so no unit pointer has to survive
 * the rebuild. Items hold copies of their unit's data, from which the menu and the file-opening
 * slots work. Walks over the tree use explicit lists instead of recursion because a design can be
 * very deep.
 */
#include "panels/HierarchyTreeWidget.h"

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "locale/Locale.h"
#include "panels/HierarchyTreeWidgetItem.h"
#include "panels/HierarchyUpdateWorker.h"
#include "panels/PanelMetaTypes.h"
#include "panels/PanelSupport.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "resources/ProgramIcons.h"
#include "sources/SubDirectory.h"

#include <QMenu>
#include <QSet>
#include <QThread>
#include <QVector>

#include <mutex>

namespace {

// Lists the items parent first, left to right. Children are pushed in reverse so that the leftmost
// is popped first: A with children B and C, where B has child D, gives A, B, D, C.
QList<QTreeWidgetItem*> allItems(QTreeWidget* tree)
{
    QList<QTreeWidgetItem*> out;
    QList<QTreeWidgetItem*> stack;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        stack << tree->topLevelItem(i);
    while (!stack.isEmpty()) {
        QTreeWidgetItem* item = stack.takeLast();
        out << item;
        for (int i = item->childCount() - 1; i >= 0; --i)
            stack << item->child(i);
    }
    return out;
}

bool isHdlOrSynth(const SubDirectory* dir)
{
    const QString name = folderKindName(dir);
    return name == QLatin1String("hdl") || name == QLatin1String("synth");
}

} // namespace

HierarchyTreeWidget::HierarchyTreeWidget(ProgramData* data, QWidget* parent)
    : QTreeWidget(parent)
    , programData(data)
{
    registerPanelMetaTypes();
    // Created without a parent, since a QObject that has one cannot be moved to another thread.
    // The destructor therefore deletes it by hand.
    hierarchyUpdater = new HierarchyUpdateWorker(programData);
    hierarchyUpdaterThread = new QThread(this);
    hierarchyUpdater->moveToThread(hierarchyUpdaterThread);
    // A double click opens the place where the unit is used, so it must not also fold the item.
    setExpandsOnDoubleClick(false);
    setContextMenuPolicy(Qt::CustomContextMenu);

    aOpenModule = new QAction(this);
    aOpenEntity = new QAction(this);
    aOpenArchitecture = new QAction(this);
    aFindModuleCall = new QAction(this);
    moduleContextMenu = new QMenu(this);
    moduleContextMenu->addActions({aOpenModule, aOpenEntity, aOpenArchitecture, aFindModuleCall});
    const auto& texts = programData->getLocale()->mainWindow.menuesAndActions;
    aOpenModule->setText(texts.Context_Modules_OpenModule);
    aOpenEntity->setText(texts.Context_Modules_OpenEntity);
    aOpenArchitecture->setText(texts.Context_Modules_OpenArchitecture);
    aFindModuleCall->setText(texts.Context_Modules_FindModuleCall);

    connect(this, &QTreeWidget::itemDoubleClicked, this, &HierarchyTreeWidget::slotProjectTreeDoubleClicked);
    connect(this, &QWidget::customContextMenuRequested, this, &HierarchyTreeWidget::slotOnCustomContextMenu);
    // The worker lives in the other thread, so this connection and the next are queued: the
    // rebuild runs there, and its answer is handled in the panel's own thread.
    connect(this, &HierarchyTreeWidget::signalNeedToUpdate, hierarchyUpdater, &HierarchyUpdateWorker::slotStartUpdate);
    connect(hierarchyUpdater, &HierarchyUpdateWorker::updateFinished, this, &HierarchyTreeWidget::slotHierarchyUpdated);
    connect(aOpenModule, &QAction::triggered, this, &HierarchyTreeWidget::slotSearchInDefinitionFile);
    connect(aOpenEntity, &QAction::triggered, this, &HierarchyTreeWidget::slotSearchInDefinitionFile);
    connect(aOpenArchitecture, &QAction::triggered, this, &HierarchyTreeWidget::slotSearchInDescriptionFile);
    connect(aFindModuleCall, &QAction::triggered, this, &HierarchyTreeWidget::slotMoveToCall);
    hierarchyUpdaterThread->start(QThread::InheritPriority);
    updatesCount = 0;
}

HierarchyTreeWidget::~HierarchyTreeWidget()
{
    dropItems();
    // Queued requests are dropped; a running rebuild is finished first.
    hierarchyUpdaterThread->quit();
    hierarchyUpdaterThread->wait();
    // Only after wait(): a slot still running in the thread would be using the worker.
    delete hierarchyUpdater;
}

ProjectData* HierarchyTreeWidget::project() const
{
    return ProjectData::of(programData);
}

void HierarchyTreeWidget::setTopModule(HdlConstruction* module)
{
    topModule = module;
    topName.clear();
    topFilePath.clear();
    if (module) {
        topName = module->name;
        // The definition file comes first and the description file is the fallback. With neither,
        // the path stays empty and resolveTopModule() finds nothing, so the tree is drawn empty.
        if (module->definitionFileData)
            topFilePath = module->definitionFileData->absoluteFilePath;
        else if (module->descriptionFileData)
            topFilePath = module->descriptionFileData->absoluteFilePath;
    }
    // The rebuild never changes the folders' tops: they are read here
    // without waiting for it.
    if (ProjectData* current = project()) {
        SubDirectory* hdl = current->getSubDirectoryByName(QStringLiteral("hdl"));
        SubDirectory* synth = current->getSubDirectoryByName(QStringLiteral("synth"));
        // An automatic top is chosen only when neither folder has one. The "hdl" folder gets it if
        // it holds files; otherwise "synth" does.
        if (!(hdl && hdl->topFile()) && !(synth && synth->topFile())) {
            const auto lock = lockProject(programData);
            if (hdl && !hdl->_files.isEmpty())
                hdl->setAutoTop();
            else if (synth)
                synth->setAutoTop();
        }
    }
    setEnabled(false);
    // Counted before the header and the signal: showHeader() picks its text by this count, and
    // slotHierarchyUpdated() takes one off for each answer.
    ++updatesCount;
    showHeader();
    emit signalNeedToUpdate();
}

void HierarchyTreeWidget::showHeader()
{
    const auto& texts = programData->getLocale()->mainWindow.hierarchyDock;
    setHeaderLabel(updatesCount > 0 ? texts.TreeHeaderReading : texts.TreeHeader);
}

void HierarchyTreeWidget::requestTopOfProject()
{
    ProjectData* current = project();
    setTopModule(current ? current->getTopModule() : nullptr);
}

void HierarchyTreeWidget::slotTopChanged()
{
    requestTopOfProject();
}

void HierarchyTreeWidget::slotUpdateTree(int)
{
    requestTopOfProject();
}

void HierarchyTreeWidget::slotFileAdded(HDLFileData* file, SubDirectory* dir)
{
    if (file && folderKindName(dir) == QLatin1String("hdl"))
        requestTopOfProject();
}

void HierarchyTreeWidget::slotFileRemoved(SubDirectory* dir)
{
    if (isHdlOrSynth(dir))
        requestTopOfProject();
}

void HierarchyTreeWidget::slotFilesRemoved(QList<SubDirectory*> dirs)
{
    for (SubDirectory* dir : dirs)
        if (isHdlOrSynth(dir)) {
            requestTopOfProject();
            // One request covers the whole batch, as the rebuild is for the project and not for a
            // folder.
            return;
        }
}

void HierarchyTreeWidget::slotHierarchyUpdated()
{
    if (updatesCount > 0)
        --updatesCount;
    // With three requests sent in a row, the answers take the count from 3 to 2, 1 and 0, and only
    // the third goes on to redraw.
    if (updatesCount > 0)
        return;
    regenerate();
    setEnabled(true);
    showHeader();
    // Comes last, when the new tree is complete: receivers may change the project again from here
    // on.
    emit signalHierarchyUpdated();
}

HdlConstruction* HierarchyTreeWidget::resolveTopModule() const
{
    ProjectData* current = project();
    if (!current || topName.isEmpty() || topFilePath.isEmpty())
        return nullptr;
    HDLFileData* record = current->getHDLFileDataByAbsoluteFilepath(topFilePath);
    if (!record)
        return nullptr;
    // The name is compared only among the units of the remembered file, so a unit of the same name
    // in another file is not taken for the top.
    for (HdlConstruction* unit : record->getModuleDatas())
        if (unit->name == topName)
            return unit;
    return nullptr;
}

QString HierarchyTreeWidget::libraryText(const QString& name) const
{
    return QStringLiteral("%1 (%2)").arg(name, programData->getLocale()->mainWindow.hierarchyDock.LibFile);
}

// Builds the item from its own copy of the unit, preferring the definition file to the description
// file. A unit with neither shows its bare name without an icon. The root is not labelled as a
// library file, even if it is one.
HierarchyTreeWidgetItem* HierarchyTreeWidget::makeItem(const HdlConstruction* module, bool root)
{
    auto* item = new HierarchyTreeWidgetItem(module);
    const HierarchyUnit& unit = item->getModule();
    const bool byDefinition = !unit.definitionPath.isEmpty();
    const QString path = byDefinition ? unit.definitionPath : unit.descriptionPath;
    if (path.isEmpty()) {
        item->setText(0, unit.name);
        return item;
    }
    const ProgramIcons& icons = panelIcons(programData);
    if (!root && isCoreLibraryFile(project(), path)) {
        item->setText(0, libraryText(unit.name));
        item->setIcon(0, icons.library);
        return item;
    }
    const FileType type = byDefinition ? unit.definitionType : unit.descriptionType;
    // Reads "adder (adder.v)" for a unit adder in adder.v. Both texts go into one arg() call, so a
    // "%2" within a name is not mistaken for a placeholder.
    item->setText(0, QStringLiteral("%1 (%2)").arg(unit.name, byDefinition ? unit.definitionFileName
                                                                            : unit.descriptionFileName));
    switch (type) {
    case Verilog: item->setIcon(0, icons.verilog_module); break;
    case SystemVerilog: item->setIcon(0, icons.sverilog_module); break;
    case VHDL: item->setIcon(0, icons.vhdl_entity); break;
    default: break;
    }
    return item;
}

HierarchyTreeWidgetItem* HierarchyTreeWidget::makeNote() const
{
    // The null unit leaves the item's name empty, by which the menu, updateLocale() and
    // searchCall() recognise a note.
    auto* item = new HierarchyTreeWidgetItem(nullptr);
    item->setText(0, noteText());
    return item;
}

QString HierarchyTreeWidget::noteText() const
{
    return programData->getLocale()->mainWindow.hierarchyDock.DeeperNotShown.arg(maxDepth);
}

void HierarchyTreeWidget::regenerate()
{
    QList<QTreeWidgetItem*> before = allItems(this);
    // The top item is left out of the saved states, because it is expanded after every redraw
    // anyway.
    before.removeOne(topItem);
    const ExpandedStates states = expandedStates(before);
    // The states have to be collected before this deletes the items. It also leaves clear()
    // nothing to delete recursively.
    dropItems();
    clear();
    // The old top item is gone by now. Null also stands for a missing project or top, and makes
    // the later removeOne() do nothing.
    topItem = nullptr;
    ProjectData* current = project();
    if (current) {
        // Held from the lookup until the last item is made, as all of that reads the project's
        // units.
        const auto lock = lockProject(programData);
        topModule = resolveTopModule();
        if (topModule) {
            // The tree is built before it enters the view: one insertion.
            topItem = makeItem(topModule, true);
            itemCount = 1;
            generateChildNodes(topItem, topModule);
            addTopLevelItem(topItem);
            // Has an effect only once the item is in the view, so it follows addTopLevelItem().
            // The other items' states are restored after the insertion for the same reason.
            topItem->setExpanded(true);
        }
    } else {
        topModule = nullptr;
    }
    QList<QTreeWidgetItem*> after = allItems(this);
    after.removeOne(topItem);
    restoreExpandedStates(after, states);
}

void HierarchyTreeWidget::generateChildNodes(QTreeWidgetItem* parentItem, HdlConstruction* parentModule)
{
    // Depth first without recursion: a chain of modules is as deep as the
    // design. `onPath` holds the units on the path from the root; a link
    // back to one of them is a cycle the rebuild did not cut and is not
    // followed.
    struct Frame {
        QTreeWidgetItem* item;
        HdlConstruction* module;
        int next;
    };
    QSet<HdlConstruction*> onPath{parentModule};
    QVector<Frame> stack{{parentItem, parentModule, 0}};
    while (!stack.isEmpty()) {
        Frame& frame = stack.last();
        // A frame ends when its children are used up. Once the item limit is reached, every
        // remaining frame is popped in turn and the tree stays as built so far.
        if (itemCount >= maxItems || frame.next >= frame.module->children.size()) {
            // Leaving the path lets the unit appear again in another branch: if A and B both use
            // C, C is drawn under each.
            onPath.remove(frame.module);
            stack.removeLast();
            continue;
        }
        HdlConstruction* module = frame.module;
        // The index moves on before a child is pushed, so the walk continues with the next sibling
        // when it returns to this frame.
        HdlConstruction* child = module->children.at(frame.next++);
        // Skips children that are not modules, those that list this module as their own child, and
        // those already on the path.
        if (child->type != HdlConstruction::MODULE || child->children.contains(module) || onPath.contains(child))
            continue;
        HierarchyTreeWidgetItem* childItem = makeItem(child, false);
        frame.item->addChild(childItem);
        ++itemCount;
        if (child->children.isEmpty())
            continue;
        // The stack's size equals the child's level: 1 for children of the top, whose frame is the
        // only one. A child at level maxDepth gets a note if it has children; a leaf there was
        // passed over just above.
        if (stack.size() >= maxDepth) {
            childItem->addChild(makeNote());
            ++itemCount;
            continue;
        }
        onPath.insert(child);
        // Appending may move the stack's storage and leave the `frame` reference dangling, so it
        // is the last step of the turn.
        stack.append({childItem, child, 0});
    }
}

void HierarchyTreeWidget::dropItems()
{
    // An item deletes its children by recursion, as deep as the tree, and
    // taking an item's children walks their sub-trees: the children are
    // taken deepest first, then each item is deleted on its own.
    QList<QTreeWidgetItem*> items;
    while (topLevelItemCount() > 0)
        items << takeTopLevelItem(topLevelItemCount() - 1);
    // The list grows while it is walked, which puts each parent before its children. For A with
    // child B with child C it becomes A, B, C, and the backward loop below detaches them from C up
    // to A.
    for (int i = 0; i < items.size(); ++i)
        for (int c = 0; c < items.at(i)->childCount(); ++c)
            items << items.at(i)->child(c);
    for (int i = items.size() - 1; i >= 0; --i)
        items.at(i)->takeChildren();
    // No item has children any more, so each destructor frees just its own item.
    qDeleteAll(items);
}

void HierarchyTreeWidget::updateLocale()
{
    const Locale* texts = programData->getLocale();
    showHeader();
    const auto& actions = texts->mainWindow.menuesAndActions;
    aOpenModule->setText(actions.Context_Modules_OpenModule);
    aOpenEntity->setText(actions.Context_Modules_OpenEntity);
    aOpenArchitecture->setText(actions.Context_Modules_OpenArchitecture);
    aFindModuleCall->setText(actions.Context_Modules_FindModuleCall);
    ProjectData* current = project();
    for (QTreeWidgetItem* raw : allItems(this)) {
        // Items come only from makeItem() and makeNote(), so the cast holds for each of them.
        auto* item = static_cast<HierarchyTreeWidgetItem*>(raw);
        // Only notes and library items contain translated words; the others show a unit and file
        // name and keep their text.
        if (item->getModule().name.isEmpty())
            item->setText(0, noteText());
        else if (isCoreLibraryFile(current, item->getModule().definitionPath))
            item->setText(0, libraryText(item->getModule().name));
    }
}

void HierarchyTreeWidget::slotOnCustomContextMenu(const QPoint& point)
{
    auto* item = static_cast<HierarchyTreeWidgetItem*>(itemAt(point));
    if (!item || item->getModule().name.isEmpty())
        return;
    // A unit without a definition file counts as unknown, which hides all three open actions and
    // leaves only the search for its call.
    const FileType type = item->getModule().definitionPath.isEmpty() ? UnknownFileType
                                                                     : item->getModule().definitionType;
    const bool verilog = type == Verilog || type == SystemVerilog;
    const bool vhdl = type == VHDL;
    aOpenModule->setEnabled(verilog);
    aOpenModule->setVisible(verilog);
    for (QAction* action : {aOpenEntity, aOpenArchitecture}) {
        action->setEnabled(vhdl);
        action->setVisible(vhdl);
    }
    aFindModuleCall->setEnabled(true);
    aFindModuleCall->setVisible(true);
    moduleContextMenu->popup(viewport()->mapToGlobal(point));
}

// Emits nothing if the item has no such file or its type is none of the three languages. Both
// patterns take the unit's name as %1.
void HierarchyTreeWidget::searchUnitFile(bool definition, const QString& vhdlPattern, const QString& verilogPattern)
{
    auto* item = static_cast<HierarchyTreeWidgetItem*>(currentItem());
    if (!item)
        return;
    const HierarchyUnit& unit = item->getModule();
    const QString path = definition ? unit.definitionPath : unit.descriptionPath;
    const FileType type = definition ? unit.definitionType : unit.descriptionType;
    if (path.isEmpty())
        return;
    if (type == VHDL)
        emit signalOpenFile(path, vhdlPattern.arg(unit.name));
    else if (type == Verilog || type == SystemVerilog)
        emit signalOpenFile(path, verilogPattern.arg(unit.name));
}

void HierarchyTreeWidget::slotSearchInDefinitionFile()
{
    // The word boundaries keep longer names out: for counter, "entity counter" matches and "entity
    // counter_tb" does not.
    searchUnitFile(true, QStringLiteral("entity\\W*\\b%1\\b"), QStringLiteral("module\\W*\\b%1\\b"));
}

void HierarchyTreeWidget::slotSearchInDescriptionFile()
{
    // For VHDL the name is looked for after "of", so "architecture rtl of counter" is found for
    // counter.
    searchUnitFile(false, QStringLiteral("(?!--.*)architecture.*of\\s+\\b%1\\b"),
                   QStringLiteral("(?!--.*)(module\\W*%1)"));
}

void HierarchyTreeWidget::searchCall(QTreeWidgetItem* raw)
{
    auto* item = static_cast<HierarchyTreeWidgetItem*>(raw);
    // The base class is named because the item is also a QObject, whose own parent() would make
    // the call ambiguous.
    auto* parentItem = item ? static_cast<HierarchyTreeWidgetItem*>(item->QTreeWidgetItem::parent()) : nullptr;
    // The call stands in the parent unit's description file. The top has no parent and a note has
    // no name, so neither opens anything.
    if (!parentItem || parentItem->getModule().descriptionPath.isEmpty() || item->getModule().name.isEmpty())
        return;
    emit signalOpenFile(parentItem->getModule().descriptionPath,
                        QStringLiteral("\\b%1\\b").arg(item->getModule().name));
}

void HierarchyTreeWidget::slotMoveToCall()
{
    searchCall(currentItem());
}

void HierarchyTreeWidget::slotProjectTreeDoubleClicked(QTreeWidgetItem* item, int)
{
    searchCall(item);
}
