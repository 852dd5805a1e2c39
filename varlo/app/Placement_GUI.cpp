#include "Placement_GUI.h"

#include "scene/GraphicScene.h"
#include "view/GraphicView.h"
#include "pinplanner/InoutFiles.h"
#include "pinplanner/PinPlanner.h"
#include "MovieWidget.h"
#include "console/LiveTcl.h"
#include "OpenFilesWidget.h"
#include "varlopanels/CircuitTreeDock.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "varlopanels/InfoWidget.h"
#include "varlopanels/WiresDock.h"
#include "commands/ExitRefusal.h"
#include "commands/VarloCommands.h"
#include "varlodata/VarloStartup.h"

#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "console/qtclconsole.h"
#include "console/tclnotify.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "recovery/RecoveryWriter.h"
#include "resources/ProgramIcons.h"
#include "ui/messageBox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenuBar>
#include <QStatusBar>
#include <QThread>

Placement_GUI* Placement_GUI::instance = nullptr;

Placement_GUI::Placement_GUI(QWidget* parent)
    : QMainWindow(parent)
    , CircuitCommandHost(&chipCells, &circuitData)
    , exitHandler([](int code) {
        // Before the event loop runs (a file of the command line calling
        // exit, a run without a user) the process ends at once, as Tcl's
        // exit does.
        if (QThread::currentThread()->loopLevel() > 0)
            QCoreApplication::exit(code);
        else
            Tcl_Exit(code);
    })
{
    qRegisterMetaType<TclFileType>("TclFileType");
    data = new ProgramData(&reporter, &look);
    VarloStartup().run(data);
    instance = this;
    lastTclResult = new int(0);
    chipCells.setReporter(this);

    graphicView = new GraphicView(&chipCells, this, this);
    planner = new PinPlanner(&circuitData, graphicView->scene(), this, this);
    setCentralWidget(graphicView);
    connect(graphicView, &GraphicView::messageToConsole, this, &Placement_GUI::slotMessageToConsole);

    createConsoleDock();
    createDocks();
    createMenus();

    statusBarWidget = new QStatusBar(this);
    setStatusBar(statusBarWidget);

    createOpenFilesWidget();
    infoWidget = new InfoWidget(locale(), pinPlanner(), this);
    connect(infoWidget, &InfoWidget::mapInstToCell, this, &Placement_GUI::slotMapInstToCell);
    connect(infoWidget, &InfoWidget::removeInstFromCell, this, &Placement_GUI::slotRemoveInstFromCell);
    connect(infoWidget, &InfoWidget::visibilityChanged, this, &Placement_GUI::slotInfoWidgetVisibilityChanged);
    // The panel's library choice takes the planner's one-record road, as the
    // tree rows' does.
    connect(infoWidget, &InfoWidget::libraryChosen, this,
            [this](InstanceData* instance, InstanceLibData* entry) { pinPlannerTools()->setLibrary(instance, entry); });
    // Ports chosen in the panel select their wires in the wires dock.
    connect(infoWidget, &InfoWidget::wiresSelectionChanged, this, [this](const QStringList& names) {
        wiresDockWidget->clearSelection();
        wiresDockWidget->selectNames(names);
    });
    connect(this, &Placement_GUI::hdlCircuitRequested, this,
            [this](const QStringList& files, const QString& top) { buildCircuitFromHdl(files, top); });

    movieWidget = new MovieWidget(nullptr);
    connect(movieWidget, &MovieWidget::stopRequested, LiveTcl::instance(), &LiveTcl::stop);
    connect(this, SIGNAL(signalShowMovieWidget(QWidget*)), movieWidget, SLOT(slotShow(QWidget*)));
    connect(this, SIGNAL(signalCloseMovieWidget()), movieWidget, SLOT(slotClose()));
    connect(this, SIGNAL(signalSetMovieWidgetText(TclFileType, unsigned int, QString)), movieWidget,
            SLOT(slotSetTitleText(TclFileType, unsigned int, QString)));

    setWindowTitle(QStringLiteral("Varlo"));
    if (data->getIcons())
        setWindowIcon(data->getIcons()->varlo);
    resize(800, 800);
    updateLocale();
    setWindowTitle(QStringLiteral("Varlo"));
    statusBarWidget->showMessage(QStringLiteral("Varlo Ready"));

    restoreState(data->loadWindowState(), 0);

    const QStringList held = pendingConsoleMessages;
    pendingConsoleMessages.clear();
    for (const QString& text : held)
        slotMessageToConsole(text);

    createPlacementCopy();
}

Placement_GUI::~Placement_GUI()
{
    // The copy goes with the window, before the program's end.
    delete placementCopy;
    placementCopy = nullptr;
    if (recovery::RecoveryWriter* writer = recovery::RecoveryWriter::of(data))
        writer->waitForWrites();
    // The view holds the chip's cells, which hold instances of the circuit:
    // the cells let their instances go, then the view and the circuit go.
    graphicView->resetCells(true);
    circuitDockWidget->setScene(nullptr, nullptr);
    wiresDockWidget->setScene(nullptr);
    circuitData.clearCircuit();
    // The HDL reading (and its IO cells) goes before the scene.
    delete planner;
    planner = nullptr;
    delete graphicView;
    graphicView = nullptr;
    circuitData.clearLibraries();
    delete movieWidget;
    delete lastTclResult;
    if (instance == this)
        instance = nullptr;
}

const Locale* Placement_GUI::locale() const
{
    return data->getLocale();
}

void Placement_GUI::updateView()
{
    // While a file loads, the loading dialog lets events through every 500
    // elements: the view is drawn once, when the load ends.
    if (graphicView && !busyLoading)
        graphicView->update();
}

int Placement_GUI::showMessageBox(int icon, const QString& title, const QString& text, const QStringList& buttons)
{
    const auto boxIcon = static_cast<QMessageBox::Icon>(icon);
    switch (buttons.size()) {
    case 0:
    case 1: return messageBox(this, boxIcon, title, text, buttons.value(0, locale()->buttons.Ok));
    case 2: return messageBox(this, boxIcon, title, text, buttons.at(0), buttons.at(1));
    default: return messageBox(this, boxIcon, title, text, buttons.at(0), buttons.at(1), buttons.at(2));
    }
}

GraphicScene* Placement_GUI::scene() const
{
    return graphicView->scene();
}

Placement_GUI* Placement_GUI::getInstance()
{
    return instance;
}

void Placement_GUI::createConsoleDock()
{
    consoleDockWidget = new QDockWidget(QStringLiteral("Tcl console"), this);
    consoleDockWidget->setObjectName(QStringLiteral("ConsoleDock"));
    console = QtclConsole::getInstance(consoleDockWidget, QStringLiteral("Tcl console (Tcl ver 8.5.19);\n"));
    interp = console->getInterp();
    registerVarloCommands(this);
    registerVarloExit(this);
    Tcl_Init(interp);
    Tcl_SetServiceMode(TCL_SERVICE_ALL);
    Qtk_InitNotifier(QCoreApplication::instance());
    consoleDockWidget->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                                   | QDockWidget::DockWidgetFloatable);
    consoleDockWidget->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    consoleDockWidget->setWidget(console);
    connect(console, SIGNAL(commandWillBeExecuted(const QString&)), this,
            SLOT(slotTclCommandWillBeExecuted(const QString&)));
    connect(console, SIGNAL(commandExecuted(const QString&)), this, SLOT(slotTclCommandExecuted(const QString&)));
    addDockWidget(Qt::BottomDockWidgetArea, consoleDockWidget);
}

void Placement_GUI::slotMessageToConsole(QString text)
{
    if (!loadCounts.isEmpty()) {
        const Locale* texts = locale();
        const QString start = text.trimmed().remove(QLatin1Char('[')).section(QLatin1Char(':'), 0, 0);
        auto is = [&start](const QString& english, const QString& local) {
            return start.compare(english, Qt::CaseInsensitive) == 0 || start.compare(local, Qt::CaseInsensitive) == 0;
        };
        if (is(QStringLiteral("Error"), texts->messages.Error))
            ++loadCounts.last().errors;
        else if (is(QStringLiteral("Warning"), texts->messages.Warning))
            ++loadCounts.last().warnings;
    }
    if (movieWidget && !movieWidget->isVisible() && console)
        console->sendMessage(withoutTags(text));
    else
        pendingConsoleMessages.append(text);
}

void Placement_GUI::slotClearConsole(bool displayCommandPrompt)
{
    console->clear();
    if (displayCommandPrompt)
        console->displayPrompt();
}

void Placement_GUI::slotTclCommandWillBeExecuted(const QString& command)
{
    // A line typed after a granted exit whose handler kept the program
    // running starts afresh (not while the exiting evaluation still waits
    // in a `vwait` or `update`).
    if (!Tcl_InterpActive(interp))
        endCommandRefusal(interp);
    if (command.contains(QLatin1String("zk_map_inst")))
        consoleMap = true;
    circuitTouched = false;
}

void Placement_GUI::slotTclCommandExecuted(const QString& command)
{
    if (command.contains(QLatin1String("zk_map_inst")))
        consoleMap = false;
    notePlacementWork();
    // Instances and library entries typed in the console: the tree, the
    // panels and the actions follow as after a load.
    if (circuitTouched && !busyLoading)
        settleCircuit();
    circuitTouched = false;
}

void Placement_GUI::showStatusMessage(const QString& text)
{
    statusBarWidget->showMessage(text);
}

void Placement_GUI::setLoadingText(const QString& text)
{
    ++loadedElementCount;
    if (loadedElementCount % 500 == 0)
        emit signalSetMovieWidgetText(currentFileType, loadedElementCount, text);
}

void Placement_GUI::loadingCell(const QString& name)
{
    // The text is built only for the counts shown.
    if ((loadedElementCount + 1) % 500 == 0)
        setLoadingText(QStringLiteral("\n(%1)").arg(name));
    else
        ++loadedElementCount;
}

bool Placement_GUI::pinPlanner() const
{
    return data->getWorkMode() == ProgramData::PIN_PLANNER_MODE;
}

bool Placement_GUI::pinPlannerMode() const
{
    return pinPlanner();
}

void Placement_GUI::mapInstance(InstanceData* inst, const QString& cellName)
{
    scene()->mapInstanceToCellByName(inst, cellName, consoleMap);
}

PinPlanner* Placement_GUI::pinPlannerTools() const
{
    planner->setChip(currentChip);
    planner->setPinPlannerMode(pinPlanner());
    return planner;
}

void Placement_GUI::openFromCommandLine(QStringList inputFiles, QStringList placementFiles, QString chipName,
                                        QString libraryFile, QString topModule)
{
    openCommandLineFiles(inputFiles, placementFiles, chipName, libraryFile, topModule);
    offerRecoveredWork();
}

void Placement_GUI::openCommandLineFiles(QStringList inputFiles, QStringList placementFiles, QString chipName,
                                         QString libraryFile, QString topModule)
{
    const Locale* texts = locale();
    // Stage 1: the chip.
    KelProjectChip* found = data->getKelProjectChipByName(chipName);
    if (found && currentChip) {
        if (askYesNo(texts->messages.Question_DoYouReallyWantToLoad1AllUnsavedChangesWillBeLost.arg(found->chip_name),
                     this)) {
            placementFilePath.clear();
            takeChip(found);
        }
    } else if (found) {
        takeChip(found);
    } else if (!currentChip) {
        const QStringList families = data->getKelProjectChipFamilyNames();
        if (families.size() == 1) {
            const QList<KelProjectChip*> chips = data->getKelProjectChipsByFamily(families.first());
            if (chips.size() == 1)
                takeChip(chips.first());
        }
    }
    if (pinPlanner() && !currentChip)
        return;

    // Stage 2: whether a library load looks for the circuit's placement.
    offerPlacementAfterLibrary = placementFiles.isEmpty() || !QFileInfo::exists(placementFiles.first());

    // Stage 3.
    if (!pinPlanner()) {
        if (inputFiles.isEmpty() || !QFileInfo::exists(inputFiles.first())) {
            offerPlacementAfterLibrary = true;
            return;
        }
        setCircuitAside();
        resetCircuitOnly();
        circuitFilePath = inputFiles.first();
        const QStringList pieces = QFileInfo(circuitFilePath).fileName().split(QLatin1Char('.'));
        circuitName = pieces.first();
        circuitSuffix = pieces.last();
        setFileActionsEnabled(false);
        if (circuitSuffix == QLatin1String("tcl")) {
            offerLibraryAfterNetlist = false;
            loadTclFile(circuitFilePath, TCL_FILE_NETLIST);
            offerLibraryAfterNetlist = true;
            endCircuitOpening(false);
            if (keptCircuit.failed) {
                // Nothing of the netlist was kept: nothing to go on with.
                offerPlacementAfterLibrary = true;
                return;
            }
            offerPlacementAfterLibrary = false;
            if (libraryFile.isEmpty()) {
                *lastTclResult = 0;
                currentFileType = TCL_FILE_NETLIST;
                finishNetlistLoading();
            } else {
                loadTclFile(libraryFile, TCL_FILE_LIBRARY);
            }
            offerPlacementAfterLibrary = true;
            offerStandardLibraries();
            if (graphicView->chipLoaded() && placementFilePath.isEmpty()) {
                if (hasInstancesWithoutLibrary()) {
                    messageBox(this, QMessageBox::Warning, texts->messages.Error,
                               texts->messages.Error_PlacementCannotBeLoadWithoutLibraryData, texts->buttons.Ok);
                } else if (!placementFiles.isEmpty() && QFileInfo::exists(placementFiles.first())) {
                    scene()->unmapAllCells();
                    offerPlacementAfterLibrary = false;
                    loadTclFile(placementFiles.first(), TCL_FILE_PLACEMENT);
                    offerPlacementAfterLibrary = true;
                } else {
                    currentFileType = TCL_FILE_LIBRARY;
                    offerPlacementAfterLibrary = true;
                    finishLibraryLoading();
                }
            }
        }
        // Another suffix: the old circuit is gone and nothing is read.
        endCircuitOpening(true);
        offerPlacementAfterLibrary = true;
        return;
    }
    // The open circuit goes aside first, so that the library load does not
    // read it again.
    setCircuitAside();
    if (!libraryFile.isEmpty()) {
        offerPlacementAfterLibrary = false;
        loadTclFile(libraryFile, TCL_FILE_LIBRARY);
        offerPlacementAfterLibrary = true;
    }
    buildCircuitFromHdl(inputFiles, topModule);
    // The inout and macro files belong to the circuit read.
    if (keptCircuit.failed)
        placementFiles.clear();
    for (const QString& file : placementFiles) {
        if (file.endsWith(QLatin1String(".inout.tcl")))
            loadTclFile(file, TCL_FILE_INOUT);
        else if (file.endsWith(QLatin1String(".macro.tcl")))
            loadTclFile(file, TCL_FILE_MACRO);
    }
    offerPlacementAfterLibrary = true;
}

void Placement_GUI::takeChip(KelProjectChip* chip)
{
    currentChip = chip;
    currentCore = data->getKelProjectByChipName(chip->chip_name);
    resetChipView();
    chipCells.setNotEditableCells(chip->chip_not_editable_cells);
    setBusy(true);
    loadTclFile(chip->chip_index, TCL_FILE_CHIP_INDEX);
}

void Placement_GUI::setBusy(bool busy)
{
    busyLoading = busy;
    chipCells.setCellUpdatesDeferred(busy);
    if (!busy)
        graphicView->update();
    centralWidget()->setEnabled(!busy);
    setEnabled(!busy);
    consoleDockWidget->setEnabled(!busy);
}

void Placement_GUI::setFileActionsEnabled(bool enabled)
{
    for (QAction* action : fileActions)
        action->setEnabled(enabled);
}

void Placement_GUI::checkChipActions()
{
    for (QAction* action : chipActions) {
        bool current = false;
        if (currentChip && action->text() == currentChip->chip_name) {
            auto* menu = qobject_cast<QMenu*>(action->parent());
            current = menu && menu->title() == currentChip->chip_family;
        }
        action->setChecked(current);
    }
}

void Placement_GUI::errorBox(const QString& text)
{
    // A load the user stopped fails without boxes: the console says so.
    if (lastLoadStopped && loadDepth > 0)
        return;
    messageBox(this, QMessageBox::Critical, locale()->messages.Error, text, locale()->buttons.Ok);
}

bool Placement_GUI::askYesNo(const QString& text, QWidget* parent)
{
    return messageBox(parent, QMessageBox::Question, locale()->messages.Question, text, locale()->buttons.Yes,
                      locale()->buttons.No)
        == 0;
}

SavedPlacement::Digests Placement_GUI::placementDigests() const
{
    QStringList ioTypes, macroTypes;
    if (currentChip) {
        ioTypes = currentChip->chip_io_types;
        macroTypes = currentChip->chip_another_types;
    }
    return SavedPlacement::digests(scene()->occupiedCells, pinPlanner(), ioTypes, macroTypes);
}

void Placement_GUI::markPlacementSaved()
{
    const SavedPlacement::Digests now = placementDigests();
    savedPlacement.markAll(now);
    settlePlacementCopy(now);
}

void Placement_GUI::markPlacementSaved(SavedPlacement::Kind kind)
{
    const SavedPlacement::Digests now = placementDigests();
    savedPlacement.mark(kind, now);
    settlePlacementCopy(now);
}

bool Placement_GUI::mayDropPlacementWork(const QString& question)
{
    if (!asksBeforeDroppingWork || circuitData.instances().isEmpty()
        || savedPlacement.holds(placementDigests(), pinPlanner()))
        return true;
    // Enter and Escape keep the work.
    const Locale* texts = locale();
    const bool drop = messageBox(this, QMessageBox::Question, texts->messages.Question, question,
                                 QStringList{texts->buttons.Yes, texts->buttons.No}, 1, 1)
                      == 0;
    // The work given up takes its copy along (work brought back later, a
    // failed opening's, is kept anew).
    if (drop)
        dropPlacementCopy();
    return drop;
}

bool Placement_GUI::mayQuit()
{
    return mayDropPlacementWork(locale()->messages.Question_QuitWithUnsavedPlacement);
}

bool Placement_GUI::endProgram(int code)
{
    if (!mayQuit())
        return false;
    endPlacementCopy();
    exitHandler(code);
    // An exit run by an event handler while the script waits (`vwait`)
    // would leave the wait waiting, since every command that could end it
    // is refused: once events are handled again with the evaluation still
    // running, the wait is cancelled.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (commandsRefusedAfterExit(interp) && Tcl_InterpActive(interp))
                Tcl_CancelEval(interp, nullptr, nullptr, 0);
        },
        Qt::QueuedConnection);
    return true;
}

bool Placement_GUI::refusedWhileTclRuns(bool running)
{
    if (!running)
        return false;
    messageBox(this, QMessageBox::Information, locale()->messages.Info,
               locale()->messages.TclCommandIsRunningStopItFirst, locale()->buttons.Ok);
    return true;
}

int Placement_GUI::checkFile(const QString& path) const
{
    // Only a regular file is read: a folder, a pipe or a device never is
    // (opening a pipe to test it would wait for a writer).
    if (!path.isEmpty() && QFileInfo::exists(path) && !QFileInfo(path).isFile())
        return 3;
    return isFileAccessible(path);
}

QString Placement_GUI::withoutTags(QString text) const
{
    return text.remove(QStringLiteral("<br>")).remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
}

void Placement_GUI::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
}

void Placement_GUI::closeEvent(QCloseEvent* event)
{
    // A command running in the console, or a load, ends first; the close
    // comes again then and asks as ever.
    if (LiveTcl::instance()->stopThen(this, [this] { close(); })) {
        event->ignore();
        return;
    }
    if (!mayQuit()) {
        event->ignore();
        return;
    }
    movieWidget->slotClose();
    data->saveWindowState(saveState(0));
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    endPlacementCopy();
    exitHandler(0);
}
