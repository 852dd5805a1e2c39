// The main window's actions: menus and tool bars wired to their slots, the
// work modes, language, font, style, help and the view switches.
#include "Placement_GUI.h"
#include "VarloAbout.h"
#include "pinplanner/PinPlanner.h"
#include "varlopanels/InfoWidget.h"
#include "VarloActions.h"

#include "model/CellObject.h"
#include "scene/GraphicScene.h"
#include "view/GraphicView.h"
#include "varlopanels/CircuitTree.h"
#include "varlopanels/CircuitTreeDock.h"
#include "varlopanels/CircuitTreeItem.h"
#include "varlopanels/ScreenshotWidget.h"
#include "varlopanels/WiresDock.h"

#include "config/KelProjectChip.h"
#include "console/LiveTcl.h"
#include "console/qtclconsole.h"
#include "foundation/RegularFile.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/UserData.h"
#include "sharedwindows/AboutWidget.h"
#include "sharedwindows/StylesheetWindow.h"
#include "ui/DialogSeam.h"
#include "ui/messageBox.h"

#include <QAction>
#include "model/CellsGroup.h"
#include "placement/InstanceLibData.h"
#include "varlopanels/IOTreeWidgetItem.h"

#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFontDialog>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

// Creates the circuit dock on the left and the wires dock on the right and ties both to the scene.
// The view must exist before this, since its click signals are connected here, and createMenus
// must come after, since it connects actions to both docks.
void Placement_GUI::createDocks()
{
    circuitDockWidget = new CircuitTreeDock(data->getIcons(), this);
    circuitDockWidget->setScene(scene(), this);
    addDockWidget(Qt::LeftDockWidgetArea, circuitDockWidget);
    connect(circuitDockWidget, &CircuitTreeDock::statusMessage, this, &Placement_GUI::showStatusMessage);
    CircuitTree* tree = circuitDockWidget->tree();
    connect(tree, &CircuitTree::dragRequested, this, &Placement_GUI::slotStartTreeDrag);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &Placement_GUI::slotItemDoubleClicked);
    // Qt emits this signal only while the tree's context menu policy is Qt::CustomContextMenu.
    connect(tree, &QWidget::customContextMenuRequested, this, &Placement_GUI::slotOnCustomContextMenu);
    connect(graphicView, &GraphicView::cellClicked, this, &Placement_GUI::slotCellClicked);
    connect(graphicView, &GraphicView::cellDoubleClicked, this, &Placement_GUI::slotCellDoubleClicked);
    connect(circuitDockWidget, &CircuitTreeDock::mapInstToCell, this, &Placement_GUI::slotRowMapInstToCell);
    connect(circuitDockWidget, &CircuitTreeDock::removeInstFromCell, this, &Placement_GUI::slotRowRemoveInstFromCell);
    connect(circuitDockWidget, &CircuitTreeDock::libraryChosen, this, &Placement_GUI::slotRowLibraryChosen);
    connect(circuitDockWidget, &CircuitTreeDock::portChosen, this, &Placement_GUI::slotRowPortChosen);
    wiresDockWidget = new WiresDock(data->getIcons(), this);
    wiresDockWidget->setScene(scene());
    addDockWidget(Qt::RightDockWidgetArea, wiresDockWidget);
}

// Fills both docks from the circuit. The default mode lists the instances as they are; the pin
// planner lists the planner's records in rows that also need the chip's cell types and the lookup
// tables built here.
void Placement_GUI::buildCircuitTree()
{
    if (!pinPlanner()) {
        circuitDockWidget->build(circuitData.instances(), scene()->occupiedCells);
        wiresDockWidget->build(circuitData.wireNames());
        return;
    }
    // Without a chip the three type lists stay empty and the tree is built all the same.
    CircuitTreeDock::ChipTypes types;
    if (currentChip) {
        types.io = currentChip->chip_io_types;
        types.another = currentChip->chip_another_types;
        types.le = currentChip->chip_le_types;
    }
    IOTreeWidgetItem::Tables tables;
    // Keyed by type, so of two groups with the same type the later one would replace the earlier.
    for (CellsGroup* group : chipCells.groups())
        tables.cellGroups.insert(group->type, group);
    tables.libraries = {circuitData.libraryNamesByCellType(), circuitData.librariesByName()};
    circuitDockWidget->buildPinPlanner(planner->treeRecords(), types, tables, scene()->occupiedCells);
    wiresDockWidget->build(circuitData.wireNames());
    QTreeWidget* tree = circuitDockWidget->tree();
    // The dock is made as wide as its columns and 5 pixels more: columns of 120, 80 and 60 give
    // 265. This comes after the build, so that the widths are those of the filled tree.
    int width = 5;
    for (int column = 0; column < tree->columnCount(); ++column)
        width += tree->columnWidth(column);
    resizeDocks({circuitDockWidget}, {width}, Qt::Horizontal);
}

void Placement_GUI::selectTreeItems(const QList<InstanceData*>& instances)
{
    circuitDockWidget->selectInstances(instances);
}

void Placement_GUI::setPlacedIcon(InstanceData* instance, bool placed)
{
    // Comes before the early return, so placement work is noted also for an instance that has no
    // row in the tree.
    notePlacementWork();
    if (!instance || !instance->treeWidgetItem)
        return;
    // An editable row follows the instance it shows (a unit's row the
    // united instance's cell).
    if (auto* row = qobject_cast<IOTreeWidgetItem*>(instance->treeWidgetItem))
        row->slotCellChanged();
    else
        instance->treeWidgetItem->setCell(placed ? instance->currentCell : nullptr);
}

void Placement_GUI::clearWiresSelection()
{
    wiresDockWidget->clearSelection();
}

// Builds the actions, copies those that other methods need into members, and wires each to its
// slot through the tables below. The docks, the console dock and the view must exist by now,
// because the tables and connections take their pointers as they are at this moment.
void Placement_GUI::createMenus()
{
    actionSet = new VarloActions(this, data);
    VarloActions& a = *actionSet;
    a.build();

    actionLoadLibrary = a.loadLibrary;
    actionLoadPlacement = a.loadPlacement;
    actionLoadInout = a.loadInout;
    actionLoadMacro = a.loadMacro;
    actionLoadIp = a.loadIp;
    fileActions = {a.loadLibrary,     a.loadPlacement, a.loadInout,   a.loadMacro, a.loadIp,
                   a.exportPlacement, a.exportInout,   a.exportMacro, a.exportIp};
    actionOpenChipFromFile = a.openChipFromFile;
    actionCurrentChipInfo = a.currentChipInfo;
    chipActions = a.chipActions;
    chipMenuWidget = a.chipMenu;

    // Actions whose slots take no argument. An action that replaces the chip or the circuit must
    // also be entered in the second list, or it will run in the middle of a console command.
    const QList<std::pair<QAction*, void (Placement_GUI::*)()>> plain = {
        {a.openCircuit, &Placement_GUI::slotFile_OpenCircuit},
        {a.loadLibrary, &Placement_GUI::slotFile_LoadLibrary},
        {a.loadPlacement, &Placement_GUI::slotFile_LoadPlacement},
        {a.loadInout, &Placement_GUI::slotFile_LoadInout},
        {a.loadMacro, &Placement_GUI::slotFile_LoadMacro},
        {a.loadIp, &Placement_GUI::slotFile_LoadIp},
        {a.exportPlacement, &Placement_GUI::slotFile_ExportPlacement},
        {a.exportInout, &Placement_GUI::slotFile_ExportInout},
        {a.exportMacro, &Placement_GUI::slotFile_ExportMacro},
        {a.exportIp, &Placement_GUI::slotFile_ExportIp},
        {a.quit, &Placement_GUI::slotFile_Quit},
        {a.autoPlaceIo, &Placement_GUI::slotEdit_AutoPlace},
        {a.undo, &Placement_GUI::slotEdit_Undo},
        {a.redo, &Placement_GUI::slotEdit_Redo},
        {a.cut, &Placement_GUI::slotEdit_Cut},
        {a.paste, &Placement_GUI::slotEdit_Paste},
        {a.selectAll, &Placement_GUI::slotEdit_SelectAll},
        {a.contextUnmap, &Placement_GUI::slotContextUnmap},
        {a.contextGroup, &Placement_GUI::slotContextUnite},
        {a.contextUngroup, &Placement_GUI::slotContextDisunite},
        {a.contextFocus, &Placement_GUI::slotContextFocus},
        {a.contextInfo, &Placement_GUI::slotContextInfo},
        {a.takeScreenshot, &Placement_GUI::slotView_TakeScreenshot},
        {a.openChipFromFile, &Placement_GUI::slotChip_OpenChipFromFile},
        {a.currentChipInfo, &Placement_GUI::slotChip_CurrentChipInfo},
        {a.libraryReference, &Placement_GUI::slotHelp_LibraryReference},
        {a.workModeDefault, &Placement_GUI::slotPreferences_WorkMode_Default},
        {a.workModePinPlanner, &Placement_GUI::slotPreferences_WorkMode_PinPlanner},
        {a.applicationFont, &Placement_GUI::slotPreferences_ApplicationFont},
        {a.userManual, &Placement_GUI::slotHelp_UsersManual},
        {a.aboutProgram, &Placement_GUI::slotHelp_AboutProgram},
        {a.aboutQt, &Placement_GUI::slotHelp_AboutQt},
    };
    // What replaces the chip or the circuit is refused while a command runs
    // in the console: the command works on them (the work modes refuse in
    // chooseWorkMode).
    const QList<QAction*> replacing = {a.openCircuit, a.loadLibrary, a.loadPlacement,   a.loadInout,
                                       a.loadMacro,   a.loadIp,      a.openChipFromFile};
    for (const auto& entry : plain) {
        if (!replacing.contains(entry.first)) {
            connect(entry.first, &QAction::triggered, this, entry.second);
            continue;
        }
        // The lambda outlives this table, so it holds its own copy of the member pointer. Whether
        // a command is running is asked at each trigger, not here at the wiring.
        const auto slot = entry.second;
        connect(entry.first, &QAction::triggered, this, [this, slot] {
            if (!refusedWhileTclRuns(LiveTcl::instance()->isRunning()))
                (this->*slot)();
        });
    }
    // triggered carries only the checked state, so the lambda captures the action to tell
    // chipSelected which chip was picked.
    for (QAction* action : chipActions)
        connect(action, &QAction::triggered, this, [this, action] {
            if (!refusedWhileTclRuns(LiveTcl::instance()->isRunning()))
                chipSelected(action);
            else
                checkChipActions();
        });

    // These slots receive the new checked state. triggered is emitted for a user's click but not
    // for setChecked, so code that sets a check mark must also apply the setting itself, as
    // setWorkMode does for the wires.
    const QList<std::pair<QAction*, void (Placement_GUI::*)(bool)>> switches = {
        {a.cellsWithInstances, &Placement_GUI::slotView_CellsWithInstance},
        {a.showChip, &Placement_GUI::slotView_Chip},
        {a.showWires, &Placement_GUI::slotView_Wires},
        {a.showLegend, &Placement_GUI::slotView_Legend},
        {a.highlightSelectedWires, &Placement_GUI::slotView_HighlightedWiresOfSelectedObjects},
        {a.highlightHoveredWires, &Placement_GUI::slotView_HighlightHoveredWires},
        {a.paintDraggedWires, &Placement_GUI::slotView_PaintWiresOfDraggingObjects},
        {a.dynamicSelection, &Placement_GUI::slotView_DynamicSelectionByFrame},
        {a.directPaint, &Placement_GUI::slotView_DirectPaint},
        {a.centeredPaint, &Placement_GUI::slotView_CenteredPaint},
        {a.connectedLines, &Placement_GUI::slotView_ConnectedLines},
        {a.fullWires, &Placement_GUI::slotView_FullWires},
    };
    for (const auto& entry : switches)
        connect(entry.first, &QAction::triggered, this, entry.second);

    const QList<std::pair<QAction*, QWidget*>> shown = {
        {a.consoleDock, consoleDockWidget},  {a.circuitDock, circuitDockWidget},
        {a.wiresDock, wiresDockWidget},      {a.fileToolBarAction, a.fileToolBar},
        {a.chipToolBarAction, a.chipToolBar}, {a.editToolBarAction, a.editToolBar},
        {a.viewToolBarAction, a.viewToolBar},
    };
    // The checked state goes straight to setVisible of the dock or tool bar, with no slot of the
    // window between.
    for (const auto& entry : shown) {
        QWidget* widget = entry.second;
        connect(entry.first, &QAction::triggered, widget, &QWidget::setVisible);
    }
    // Docks and tool bars are also shown and hidden by other means, such as setWorkMode, so the
    // check marks are read afresh each time the menu opens.
    connect(a.interfaceMenu, &QMenu::aboutToShow, this, &Placement_GUI::slotView_InterfaceSubmenuTriggered);

    GraphicView* v = graphicView;
    connect(a.cellInfo, &QAction::triggered, v, &GraphicView::slotCellInfo);
    connect(a.zoomIn, &QAction::triggered, v, &GraphicView::slotZoomIn);
    connect(a.zoomOut, &QAction::triggered, v, &GraphicView::slotZoomOut);
    connect(a.zoomOriginal, &QAction::triggered, v, &GraphicView::slotRestoreView);

    connect(a.styleGroup, &QActionGroup::triggered, this, &Placement_GUI::slotPreferences_ApplicationStyle);
    connect(a.languageGroup, &QActionGroup::triggered, this, &Placement_GUI::slotPreferences_Language);

    // The menu shares the action objects wired above, so its entries need no connections of their
    // own.
    circuitDockWidget->contextMenu()->addActions(
        {a.contextInfo, a.contextUnmap, a.contextGroup, a.contextUngroup, a.contextFocus});
    // A trigger from the menu comes after its hiding: Unmap is on then
    // exactly when the selection holds an instance, which it acts on.
    connect(circuitDockWidget->contextMenu(), &QMenu::aboutToHide, this, &Placement_GUI::refreshUnmapAction);

    screenshotWidget = new ScreenshotWidget(locale(), data->getIcons(), data->getHomeDir(), this, graphicView);

    fontDialogWidget = new QFontDialog(this);
    // The dialog previews: each change is applied at once, accepting stores the font, and
    // rejecting brings the stored one back.
    connect(fontDialogWidget, &QFontDialog::currentFontChanged, this, &Placement_GUI::slotCurrentFontChanged);
    connect(fontDialogWidget, &QFontDialog::accepted, this, &Placement_GUI::slotFontAccepted);
    connect(fontDialogWidget, &QFontDialog::rejected, this, &Placement_GUI::slotFontRejected);

    stylesheetWindowWidget = new StylesheetWindow(data, this);
    connect(stylesheetWindowWidget, &StylesheetWindow::signalStyleToChoose, this, &Placement_GUI::slotStyleToChoose);

    // These three loads belong to the pin planner and stay hidden until setWorkMode switches to
    // it.
    a.loadInout->setVisible(false);
    a.loadMacro->setVisible(false);
    a.loadIp->setVisible(false);
}

// Gives every part of the window its texts again after a change of language. Apart from the view,
// the parts are used without a null test, so the docks, the menus and the info widget must have
// been created before the first call.
void Placement_GUI::updateLocale()
{
    const Locale* texts = locale();
    showCircuitName(openCircuitName());
    actionSet->retranslate(pinPlanner());
    circuitDockWidget->retranslate(texts, pinPlanner());
    wiresDockWidget->retranslate(texts);
    if (graphicView)
        graphicView->retranslateUi();
    screenshotWidget->applyTexts();
    stylesheetWindowWidget->updateLocale();
    infoWidget->applyTexts(texts);
}

// Switches the mode without asking: the circuit and the names of its files are dropped, and the
// actions and docks of the other mode are hidden. Callers that must guard the user's work go
// through chooseWorkMode.
void Placement_GUI::setWorkMode(int pinPlannerFlag)
{
    const bool pp = pinPlannerFlag != 0;
    VarloActions& a = *actionSet;
    data->setWorkMode(pp ? ProgramData::PIN_PLANNER_MODE : ProgramData::DEFAULT_MODE);
    // The pin planner can open a circuit only once a chip is chosen; the default mode has no such
    // condition.
    a.openCircuit->setEnabled(!pp || currentChip);
    // Goes together with the clearing below: once the paths are gone, no file action has a circuit
    // to work on.
    setFileActionsEnabled(false);
    circuitFilePath.clear();
    circuitName.clear();
    hdlFiles.clear();
    placementFilePath.clear();
    currentFileType = TCL_FILE_NONE;

    a.setExportTexts(pp);
    a.loadPlacement->setVisible(!pp);
    a.loadInout->setVisible(pp);
    a.loadMacro->setVisible(pp);
    a.loadIp->setVisible(pp);
    a.openChipFromFile->setVisible(!pp);
    a.chipToolBar->setVisible(!pp);
    // setChecked emits no triggered, so the mark alone would change nothing on screen; the view's
    // wires and the dock are therefore switched separately below.
    a.wiresDock->setChecked(!pp);
    a.wiresDock->setEnabled(!pp);
    a.wiresDock->setVisible(!pp);
    graphicView->setWiresVisible(!pp);
    wiresDockWidget->setVisible(!pp);
    // Both marks are set here, so they agree with the mode whichever way the method was reached.
    a.workModeDefault->setChecked(!pp);
    a.workModePinPlanner->setChecked(pp);

    circuitDockWidget->retranslate(locale(), pp);
    infoWidget->setPinPlannerMode(pp);
    resetChipView();
    resetCircuit();
    // The chip outlives the switch and its index file is loaded again. This comes after the two
    // resets, so that they cannot clear what the load brings in. The busy state is still on when
    // the method returns.
    if (currentChip) {
        setBusy(true);
        loadTclFile(currentChip->chip_index, TCL_FILE_CHIP_INDEX);
    }
}

void Placement_GUI::chooseWorkMode(QAction* action, int pinPlannerFlag)
{
    // triggered arrives after the action has toggled, so a checked action means that this mode was
    // just picked.
    if (!action->isChecked())
        return;
    // The switch drops the circuit: No keeps the mode, its check marks and
    // the work; so does a command running in the console.
    if (refusedWhileTclRuns(LiveTcl::instance()->isRunning())
        || !mayDropPlacementWork(locale()->messages.Question_SwitchWorkModeWithUnsavedPlacement1.arg(action->text()))) {
        // Only the clicked action's mark is taken back; the other mode's needs no repair, since
        // setWorkMode, which would have cleared it, has not run. While a command runs the question
        // is not even asked, because the refusal is tested first.
        action->setChecked(false);
        return;
    }
    setWorkMode(pinPlannerFlag);
}

void Placement_GUI::slotPreferences_WorkMode_Default()
{
    chooseWorkMode(actionSet->workModeDefault, 0);
}

void Placement_GUI::slotPreferences_WorkMode_PinPlanner()
{
    chooseWorkMode(actionSet->workModePinPlanner, 1);
}

void Placement_GUI::slotPreferences_Language(QAction* action)
{
    // The language is a number: 1 for the Russian action, 0 for any other. It is set before
    // updateLocale, which then fetches the texts anew.
    data->setCurrentLanguage(action == actionSet->russian ? 1 : 0);
    updateLocale();
    if (data->getUserData())
        data->getUserData()->saveFile();
}

void Placement_GUI::applyFont(const QFont& font)
{
    QApplication::setFont(font);
    // The console is given the font directly, because a widget with a font of its own does not
    // follow a change of the application's.
    console->setFont(font);
}

void Placement_GUI::slotPreferences_ApplicationFont()
{
    if (data->getUserData())
        fontDialogWidget->setCurrentFont(data->getUserData()->getApplicationFont());
    // Window-modal blocks the main window only, and show returns at once; the outcome arrives
    // later through the three font slots.
    fontDialogWidget->setWindowModality(Qt::WindowModal);
    fontDialogWidget->show();
}

void Placement_GUI::slotCurrentFontChanged(const QFont& font)
{
    // A preview only: nothing is stored, so slotFontRejected can still go back to the font in the
    // user data.
    applyFont(font);
}

void Placement_GUI::slotFontAccepted()
{
    const QFont font = fontDialogWidget->currentFont();
    // Stored as the text of QFont::toString, which holds the size and style as well as the family.
    if (data->getUserData())
        data->getUserData()->setApplicationFont(font.toString());
    applyFont(font);
}

void Placement_GUI::slotFontRejected()
{
    if (data->getUserData())
        applyFont(data->getUserData()->getApplicationFont());
}

void Placement_GUI::slotPreferences_ApplicationStyle(QAction* action)
{
    // The custom entry only opens the style sheet window; no style name is stored on this path.
    if (action == actionSet->customStyle) {
        stylesheetWindowWidget->show();
        return;
    }
    // The action's text serves as the name of the style: it is stored here and compared in
    // slotStyleToChoose, so changing the text of a menu entry changes the stored value too.
    if (data->getUserData())
        data->getUserData()->setApplicationStyle(action->text());
    stylesheetWindowWidget->updateStyle();
}

void Placement_GUI::slotStyleToChoose(const QString& name)
{
    if (name == QLatin1String("Custom"))
        return;
    for (QAction* action : actionSet->styleActions) {
        if (action->text() == name) {
            action->setChecked(true);
            // setChecked alone emits no triggered. Emitting the group's signal by hand sends the
            // choice down the path of a click, through slotPreferences_ApplicationStyle, which
            // stores and applies it.
            emit actionSet->styleGroup->triggered(action);
            return;
        }
    }
}

void Placement_GUI::openDocument(const QString& path)
{
    QFile file;
    QString reason;
    // isFile turns away folders and missing paths before an open is tried; either failure ends in
    // the same box, which names the path.
    if (!QFileInfo(path).isFile() || !openRegularFile(file, path, &reason)) {
        errorBox(locale()->messages.CannotOpenFile1.arg(path));
        return;
    }
    // The file was opened only to learn whether it can be, so it is closed before the path is
    // handed on.
    file.close();
    DialogSeam::openUrl(QUrl::fromLocalFile(path));
}

void Placement_GUI::slotHelp_UsersManual()
{
    openDocument(absolutePath(data->getManualFilename(), data->getDocumentsDir()));
}

void Placement_GUI::slotHelp_LibraryReference()
{
    // The reference belongs to the chip, so without one the slot does nothing and shows no box.
    if (currentChip)
        openDocument(absolutePath(currentChip->chip_library_reference, QString()));
}

void Placement_GUI::slotHelp_AboutProgram()
{
    auto* about = new AboutWidget(data, varloAboutSource(), this);
    // Each About builds a new box; a closed one goes away.
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}

void Placement_GUI::slotHelp_AboutQt()
{
    QMessageBox::aboutQt(this, QStringLiteral("About Qt"));
}

void Placement_GUI::slotView_TakeScreenshot()
{
    screenshotWidget->show();
}

// When stopThen returns true, this call ends at once and the lambda runs the slot again later. The
// question in mayQuit is thus asked in that second run, once the command is over.
void Placement_GUI::slotFile_Quit()
{
    // A command running in the console ends first; then Quit asks as ever.
    if (LiveTcl::instance()->stopThen(this, [this] { slotFile_Quit(); }))
        return;
    if (!mayQuit())
        return;
    // Comes after mayQuit, so a quit that the user turns down leaves the placement copy in use.
    endPlacementCopy();
    exitHandler(0);
}

void Placement_GUI::slotView_CellsWithInstance(bool on)
{
    graphicView->setCellsWithInstanceVisible(on);
}

void Placement_GUI::slotView_Chip(bool on)
{
    graphicView->setChipVisible(on);
}

void Placement_GUI::slotView_Wires(bool on)
{
    graphicView->setWiresVisible(on);
}

void Placement_GUI::slotView_Legend(bool on)
{
    graphicView->setLegendVisible(on);
}

void Placement_GUI::slotView_HighlightedWiresOfSelectedObjects(bool on)
{
    // Like the other switches that set a member of the scene, this only stores the flag and asks
    // for no repaint.
    scene()->highlightSelectedWires = on;
}

void Placement_GUI::slotView_HighlightHoveredWires(bool on)
{
    scene()->highlightHoveredWires = on;
}

void Placement_GUI::slotView_PaintWiresOfDraggingObjects(bool on)
{
    scene()->paintDraggedWires = on;
}

void Placement_GUI::slotInfoWidgetVisibilityChanged(bool visible)
{
    scene()->infoWidgetVisible = visible;
}

void Placement_GUI::slotView_DynamicSelectionByFrame(bool on)
{
    graphicView->dynamicSelection = on;
}

// Direct and Centered: one of them is always on.
void Placement_GUI::slotView_DirectPaint(bool on)
{
    // A click on the mode that is already on has just cleared its mark, so the mark is put back.
    // setChecked emits no triggered, so the slot does not call itself.
    if (!on) {
        actionSet->directPaint->setChecked(true);
        return;
    }
    graphicView->setWiresPaintMode(DirectPaint);
    // Clearing the partner's mark does not run its slot, which would otherwise set the mark again
    // at once.
    actionSet->centeredPaint->setChecked(false);
}

void Placement_GUI::slotView_CenteredPaint(bool on)
{
    if (!on) {
        actionSet->centeredPaint->setChecked(true);
        return;
    }
    graphicView->setWiresPaintMode(CenteredPaint);
    actionSet->directPaint->setChecked(false);
}

// Connected lines and Full wires: either action flips the pair.
void Placement_GUI::slotView_ConnectedLines(bool on)
{
    // Unlike the paint modes, switching off is a valid choice here: clearing Connected lines sets
    // FullWires and checks the Full wires action, so exactly one of the two stays on.
    graphicView->setInstanceWiresMode(on ? ConnectedLines : FullWires);
    actionSet->fullWires->setChecked(!on);
}

void Placement_GUI::slotView_FullWires(bool on)
{
    graphicView->setInstanceWiresMode(on ? FullWires : ConnectedLines);
    actionSet->connectedLines->setChecked(!on);
}

void Placement_GUI::slotView_InterfaceSubmenuTriggered()
{
    VarloActions& a = *actionSet;
    // isHidden tells whether the widget itself was hidden. isVisible would also be false for a
    // dock that is shown while its window is not, and the mark would then be wrong.
    a.consoleDock->setChecked(!consoleDockWidget->isHidden());
    a.circuitDock->setChecked(!circuitDockWidget->isHidden());
    a.wiresDock->setChecked(!wiresDockWidget->isHidden());
    a.fileToolBarAction->setChecked(!a.fileToolBar->isHidden());
    a.chipToolBarAction->setChecked(!a.chipToolBar->isHidden());
    a.editToolBarAction->setChecked(!a.editToolBar->isHidden());
    a.viewToolBarAction->setChecked(!a.viewToolBar->isHidden());
}

// Serves both the menu and the batch run. PinPlannerBatch looks for unplaced ports right after
// this call, so the placement must be complete when the slot returns.
void Placement_GUI::slotEdit_AutoPlace()
{
    if (!currentChip)
        return;
    pinPlannerTools()->autoPlace();
}
