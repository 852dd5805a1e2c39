// The main window's editing: Edit slots, mapping requests of the panels,
// the circuit tree's context menu and drag, and the view's clicks.
#include "Placement_GUI.h"
#include "VarloActions.h"

#include "model/CellObject.h"
#include "model/IpInstanceData.h"
#include "placement/UnitedInstanceData.h"
#include "pinplanner/PinPlanner.h"
#include "scene/DragPayload.h"
#include "scene/GraphicScene.h"
#include "varlopanels/CircuitTree.h"
#include "varlopanels/CircuitTreeDock.h"
#include "varlopanels/CircuitTreeItem.h"
#include "varlopanels/InfoWidget.h"
#include "varlopanels/WiresDock.h"
#include "view/GraphicView.h"

#include "foundation/Rect.h"
#include "locale/Locale.h"
#include "placement/InoutData.h"
#include "ui/DetailedMessageBox.h"
#include "ui/messageBox.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QDrag>
#include <QMenu>

// Turns user input into changes of the placement and keeps the information panel in step with
// them. Requests from the menus, the circuit tree and the panel go to the scene, the graphic view
// or the pin planner tools, which do the actual work. The panel is given lookup tables taken from
// circuitData, so these methods refresh the tables before they show a cell or an instance. Slots
// for panel rows make the change first and show the cell again afterwards. Tree actions reach an
// instance through the row's shownInstance, which may be null.
void Placement_GUI::setChipActionStates(bool loaded)
{
    VarloActions& a = *actionSet;
    for (QAction* action : {a.openCircuit, a.cellsWithInstances, a.showChip, a.showWires, a.highlightSelectedWires,
                            a.cellInfo, a.zoomIn, a.zoomOut, a.zoomOriginal, a.selectAll, a.undo, a.redo, a.cut,
                            a.paste})
        action->setEnabled(loaded);
    // currentChip is null for a chip opened from a file, so this action stays off there even after
    // a successful load.
    a.autoPlaceIo->setEnabled(loaded && currentChip);
    chipActionsOn = loaded;
    refreshUnmapAction();
}

void Placement_GUI::refreshUnmapAction()
{
    if (!actionSet || !graphicView)
        return;
    actionSet->contextUnmap->setEnabled(chipActionsOn && scene()->selectionHoldsInstance());
}

void Placement_GUI::slotEdit_Undo()
{
    graphicView->slotUndo();
}

void Placement_GUI::slotEdit_Redo()
{
    graphicView->slotRedo();
}

void Placement_GUI::slotEdit_Cut()
{
    graphicView->slotCut();
}

void Placement_GUI::slotEdit_Paste()
{
    graphicView->slotPaste();
}

void Placement_GUI::slotEdit_SelectAll()
{
    scene()->selectAll();
}

void Placement_GUI::slotMapInstToCell(InstanceData* instance, CellObject* cell)
{
    if (!instance || !cell)
        return;
    InstanceData* moved = instance;
    // A soft IP component is not moved alone: if it has a parent, the parent is mapped in its
    // place. The type test must come first, as it is what justifies the static cast.
    if (instance->instType == INSTANCE_SOFT_IP_COMPONENT && static_cast<IpComponentInstanceData*>(instance)->parent)
        moved = static_cast<IpComponentInstanceData*>(instance)->parent;
    scene()->mapInstancesToCells({moved}, {cell}, true);
}

void Placement_GUI::slotRemoveInstFromCell(CellObject* cell)
{
    if (cell)
        scene()->unmapCell(cell);
}

void Placement_GUI::refreshShownInfo()
{
    if (!infoWidget->isVisible() || !infoWidget->cell())
        return;
    refreshInfoTables();
    infoWidget->showCell(infoWidget->cell());
}

void Placement_GUI::slotRowMapInstToCell(InstanceData* instance, CellObject* cell)
{
    slotMapInstToCell(instance, cell);
    refreshShownInfo();
}

void Placement_GUI::slotRowRemoveInstFromCell(CellObject* cell)
{
    slotRemoveInstFromCell(cell);
    refreshShownInfo();
}

void Placement_GUI::slotRowLibraryChosen(InstanceData* instance, InstanceLibData* entry)
{
    pinPlannerTools()->setLibrary(instance, entry);
    refreshShownInfo();
}

void Placement_GUI::slotRowPortChosen(InstanceData* own, InstanceData* current, const QString& port)
{
    pinPlannerTools()->choosePort(own, current, port);
    refreshShownInfo();
}

void Placement_GUI::refreshInfoTables()
{
    infoWidget->setInstances(circuitData.instances());
    infoWidget->setInstancesByShownName(circuitData.instancesByShownName());
    infoWidget->setLibNamesByCellType(circuitData.libraryNamesByCellType());
    infoWidget->setLibDataByName(circuitData.librariesByName());
}

void Placement_GUI::resetChipView()
{
    // The panel lets go of its cell before the view is reset, so it does not keep a cell of the
    // chip being replaced.
    infoWidget->clearCell();
    graphicView->resetView();
}

void Placement_GUI::showInfoPanelAt(const QPoint& screenPos)
{
    infoWidget->show();
    infoWidget->resize(infoWidget->sizeHint());
    QPoint at = screenPos;
    if (const QScreen* screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Keeps the panel from running past the right and bottom limits. With an area 1920 wide
        // and a panel 400 wide, x = 1800 becomes 1520 and x = 100 stays. The panel must have its
        // final size before this.
        at.setX(qMin(at.x(), area.width() - infoWidget->width()));
        at.setY(qMin(at.y(), area.height() - infoWidget->height()));
    }
    infoWidget->move(at);
}

void Placement_GUI::slotCellClicked(CellObject* cell, QPoint)
{
    // A single click just updates a panel that is already open; opening it takes a double click or
    // the tree's context menu.
    if (!cell || !infoWidget->isVisible())
        return;
    refreshInfoTables();
    infoWidget->showCell(cell);
    infoWidget->resize(infoWidget->sizeHint());
}

void Placement_GUI::slotCellDoubleClicked(CellObject* cell, QPoint screenPos)
{
    if (!cell)
        return;
    refreshInfoTables();
    infoWidget->showCell(cell);
    showInfoPanelAt(screenPos);
}

void Placement_GUI::slotContextInfo()
{
    auto* row = dynamic_cast<CircuitTreeItem*>(circuitDockWidget->tree()->currentItem());
    InstanceData* shown = row ? row->shownInstance() : nullptr;
    if (!shown)
        return;
    refreshInfoTables();
    infoWidget->showInstance(shown, shown->currentCell);
    showInfoPanelAt(QCursor::pos());
}
// Rows without an instance are left out, so callers that test for a size of 1 or 2 count
// instances, not selected rows.
QList<InstanceData*> Placement_GUI::selectedTreeInstances() const
{
    QList<InstanceData*> chosen;
    for (QTreeWidgetItem* selected : circuitDockWidget->tree()->selectedItems())
        if (auto* row = dynamic_cast<CircuitTreeItem*>(selected); row && row->shownInstance())
            chosen << row->shownInstance();
    return chosen;
}

// The first row's cell receives the united instance, else the last row's.
void Placement_GUI::slotContextUnite()
{
    const QList<InstanceData*> chosen = selectedTreeInstances();
    if (chosen.size() != 2)
        return;
    InstanceData* first = chosen.first();
    InstanceData* last = chosen.last();
    PinPlanner* tools = pinPlannerTools();
    // Both conditions are tested here again instead of relying on the menu, whose state was set
    // when it was opened.
    if (!tools->canUnite(first, last) || PinPlanner::wiredInBoth(first, last))
        return;
    tools->uniteInstances(first, last, first->currentCell ? first->currentCell : last->currentCell);
}

void Placement_GUI::slotContextDisunite()
{
    if (!pinPlanner())
        return;
    auto* row = dynamic_cast<CircuitTreeItem*>(circuitDockWidget->tree()->currentItem());
    InstanceData* shown = row ? row->shownInstance() : nullptr;
    if (shown && shown->instType == INSTANCE_UNITED)
        pinPlannerTools()->disunite(static_cast<UnitedInstanceData*>(shown));
}

void Placement_GUI::showOnTreeItem(CircuitTreeItem* item, InstanceData* instance)
{
    if (!item)
        return;
    item->showInstance(instance);
}

void Placement_GUI::showDetailedWarning(const QString& title, const QString& text, const QString& details)
{
    DetailedMessageBox box(this, QMessageBox::Warning, title, text, details, locale()->buttons.Ok,
                           locale()->buttons.ShowDetails);
    box.exec();
}

void Placement_GUI::showErrorBox(const QString& text)
{
    messageBox(nullptr, QMessageBox::Critical, locale()->messages.Error, text, locale()->buttons.Ok);
}

void Placement_GUI::slotItemDoubleClicked(QTreeWidgetItem* item, int)
{
    auto* row = dynamic_cast<CircuitTreeItem*>(item);
    InstanceData* shown = row ? row->shownInstance() : nullptr;
    if (shown && shown->currentCell) {
        const Rect* r = shown->currentCell->rect;
        // The view is centred on the midpoint of the cell: corners at 10,20 and 30,60 give 20,40.
        graphicView->centerOn(QPointF((r->bottomLeft.x + r->topRight.x) / 2, (r->bottomLeft.y + r->topRight.y) / 2));
    }
}

void Placement_GUI::slotContextFocus()
{
    // Reuses the double-click path, where a null item or an unplaced instance does nothing.
    slotItemDoubleClicked(circuitDockWidget->tree()->currentItem(), 0);
}

void Placement_GUI::slotContextUnmap()
{
    scene()->unmapSelectedCells();
}

// Sets the state of the shared menu actions for the clicked row and returns whether the menu
// should open. An empty spot or a row with children gives false.
bool Placement_GUI::prepareContextMenu(QTreeWidgetItem* item)
{
    if (!item || item->childCount() > 0)
        return false;
    VarloActions& a = *actionSet;
    auto* row = dynamic_cast<CircuitTreeItem*>(item);
    const bool placed = row && row->shownInstance() && row->shownInstance()->currentCell;
    // refreshUnmapAction switches this same action from the scene's selection; here the clicked
    // row decides, until the next refresh.
    a.contextUnmap->setEnabled(placed);
    a.contextFocus->setEnabled(placed);
    // Both grouping actions start hidden, so a state left from an earlier menu cannot show through
    // when none of the cases below applies.
    a.contextGroup->setEnabled(false);
    a.contextGroup->setVisible(false);
    a.contextUngroup->setEnabled(false);
    a.contextUngroup->setVisible(false);
    if (!pinPlanner())
        return true;
    const QList<InstanceData*> chosen = selectedTreeInstances();
    if (chosen.size() == 1 && chosen.first()->instType == INSTANCE_UNITED) {
        a.contextUngroup->setEnabled(true);
        a.contextUngroup->setVisible(true);
    } else if (chosen.size() == 2) {
        const InstanceData* first = chosen.first();
        const InstanceData* last = chosen.last();
        // Two instances may be joined if they share library data, are both I/O cells and are not
        // both united already. A pin name that has a wire on both sides rules it out: if pin A is
        // wired in both, the entry stays hidden, but wired in one alone it does not stand in the
        // way.
        bool allowed = first->libData == last->libData && first->cellType == CELL_IO && last->cellType == CELL_IO
                    && !(first->instType == INSTANCE_UNITED && last->instType == INSTANCE_UNITED);
        for (const InoutData* pin : first->inouts) {
            if (!allowed || pin->wire.isEmpty())
                continue;
            for (const InoutData* other : last->inouts)
                if (other->name == pin->name && !other->wire.isEmpty())
                    allowed = false;
        }
        a.contextGroup->setEnabled(allowed);
        a.contextGroup->setVisible(allowed);
    }
    return true;
}

void Placement_GUI::slotOnCustomContextMenu(const QPoint& pos)
{
    CircuitTree* tree = circuitDockWidget->tree();
    // itemAt expects viewport coordinates, so the same viewport maps the point to the screen. The
    // actions are prepared first because popup shows them in their current state and returns at
    // once.
    if (prepareContextMenu(tree->itemAt(pos)))
        circuitDockWidget->contextMenu()->popup(tree->viewport()->mapToGlobal(pos));
}

void Placement_GUI::slotStartTreeDrag()
{
    if (!currentChip)
        return;
    const CircuitTreeDock::DragRequest request =
        circuitDockWidget->dragRequest(chipCells.interchangeableTypes(), locale());
    // A refused drag reports its reason and stops; an empty list without an error ends silently.
    if (!request.error.isEmpty()) {
        messageBox(circuitDockWidget->tree(), QMessageBox::Critical, locale()->messages.Error, request.error,
                   locale()->buttons.Ok);
        circuitDockWidget->tree()->viewport()->update();
        return;
    }
    if (request.instances.isEmpty())
        return;
    // Ownership of the mime data passes to the drag in setMimeData, and Qt disposes of the drag
    // object itself, so neither is deleted here.
    auto* data = new WidgetMimeData();
    data->instances = request.instances;
    auto* drag = new QDrag(circuitDockWidget->tree());
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

void Placement_GUI::selectWire(Wire* wire, bool addToSelection)
{
    wiresDockWidget->selectWire(wire, addToSelection, true);
}
