#include "Placement_GUI.h"

#include "view/GraphicView.h"
#include "MovieWidget.h"
#include "commands/VarloCommands.h"
#include "varlodata/VarloStartup.h"

#include "config/KelProjectChip.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "resources/ProgramIcons.h"
#include "console/qtclconsole.h"
#include "ui/messageBox.h"
#include "console/tclnotify.h"
#include "foundation/utils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QStatusBar>

Placement_GUI* Placement_GUI::instance = nullptr;

namespace {

// The `source` command for `path`, quoted as one Tcl word.
QByteArray sourceCommand(const QString& path)
{
    const QByteArray native = path.toUtf8();
    const char* words[] = {"source", native.constData()};
    char* merged = Tcl_Merge(2, words);
    const QByteArray command(merged);
    Tcl_Free(merged);
    return command;
}

QString withoutTags(QString text)
{
    return text.remove(QStringLiteral("<br>")).remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
}

} // namespace

Placement_GUI::Placement_GUI(QWidget* parent)
    : QMainWindow(parent)
    , ChipCommandHost(&chipCells)
    , exitHandler([](int code) { QCoreApplication::exit(code); })
{
    qRegisterMetaType<TclFileType>("TclFileType");
    data = new ProgramData(&reporter, &look);
    VarloStartup().run(data);
    instance = this;
    lastTclResult = new int(0);
    chipCells.setReporter(this);

    graphicView = new GraphicView(&chipCells, this, this);
    setCentralWidget(graphicView);
    connect(graphicView, &GraphicView::messageToConsole, this, &Placement_GUI::slotMessageToConsole);

    statusBarWidget = new QStatusBar(this);
    setStatusBar(statusBarWidget);

    createConsoleDock();

    movieWidget = new MovieWidget(nullptr);
    connect(this, SIGNAL(signalShowMovieWidget(QWidget*)), movieWidget, SLOT(slotShow(QWidget*)));
    connect(this, SIGNAL(signalCloseMovieWidget()), movieWidget, SLOT(slotClose()));
    connect(this, SIGNAL(signalSetMovieWidgetText(TclFileType, unsigned int, QString)), movieWidget,
            SLOT(slotSetTitleText(TclFileType, unsigned int, QString)));

    setWindowTitle(QStringLiteral("Varlo"));
    if (data->getIcons())
        setWindowIcon(data->getIcons()->varlo);
    resize(800, 800);
    statusBarWidget->showMessage(QStringLiteral("Varlo Ready"));

    restoreState(data->loadWindowState(), 0);

    const QStringList held = pendingConsoleMessages;
    pendingConsoleMessages.clear();
    for (const QString& text : held)
        slotMessageToConsole(text);
}

Placement_GUI::~Placement_GUI()
{
    // The view holds the chip's cells; it goes before the chip.
    delete graphicView;
    graphicView = nullptr;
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
    if (graphicView)
        graphicView->update();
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
    if (command.contains(QLatin1String("zk_map_inst")))
        consoleMap = true;
}

void Placement_GUI::slotTclCommandExecuted(const QString& command)
{
    if (command.contains(QLatin1String("zk_map_inst")))
        consoleMap = false;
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

void Placement_GUI::setWorkMode(int pinPlanner)
{
    data->setWorkMode(pinPlanner ? ProgramData::PIN_PLANNER_MODE : ProgramData::DEFAULT_MODE);
}

void Placement_GUI::openFromCommandLine(QStringList inputFiles, QStringList placementFiles, QString chipName,
                                        QString libraryFile, QString topModule)
{
    Q_UNUSED(topModule)
    const Locale* locale = data->getLocale();
    // Stage 1: the chip.
    KelProjectChip* found = data->getKelProjectChipByName(chipName);
    if (found && currentChip) {
        const int answer = messageBox(this, QMessageBox::Question, locale->messages.Question,
                                      locale->messages.Question_DoYouReallyWantToLoad1AllUnsavedChangesWillBeLost.arg(
                                          found->chip_name),
                                      locale->buttons.Yes, locale->buttons.No);
        if (answer == 0) {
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
    const bool pinPlanner = data->getWorkMode() == ProgramData::PIN_PLANNER_MODE;
    if (pinPlanner && !currentChip)
        return;

    // Stage 2: whether a library load looks for the circuit's placement.
    offerPlacementAfterLibrary = placementFiles.isEmpty() || !QFileInfo::exists(placementFiles.first());

    // Stage 3.
    if (!pinPlanner) {
        if (inputFiles.isEmpty() || !QFileInfo::exists(inputFiles.first()))
            return;
        circuitFilePath = inputFiles.first();
        const QStringList pieces = QFileInfo(circuitFilePath).fileName().split(QLatin1Char('.'));
        circuitName = pieces.first();
        circuitSuffix = pieces.last();
        // Loading the netlist and its library comes with the circuit model.
        offerPlacementAfterLibrary = true;
        return;
    }
    if (!libraryFile.isEmpty()) {
        offerPlacementAfterLibrary = false;
        loadTclFile(libraryFile, TCL_FILE_LIBRARY);
        offerPlacementAfterLibrary = true;
    }
    if (inputFiles.isEmpty()) {
        slotMessageToConsole(locale->messages.Info + QStringLiteral(": ") + locale->messages.NoInputFilesSelected);
        return;
    }
    for (const QString& file : QStringList(inputFiles)) {
        const int access = isFileAccessible(file);
        if (access == 0)
            continue;
        if (access == 2 || access == 3) {
            const QString text = access == 2 ? locale->messages.FileNotExist1 : locale->messages.CannotOpenFile1;
            slotMessageToConsole(locale->messages.Warning + QStringLiteral(": ") + withoutTags(text.arg(file)));
        }
        inputFiles.removeOne(file);
    }
    if (inputFiles.isEmpty()) {
        slotMessageToConsole(locale->messages.Error + QStringLiteral(": ") + locale->messages.NoInputFilesSelected);
        return;
    }
    // Reading the HDL files comes with the HDL netlist reader.
    offerPlacementAfterLibrary = true;
}

void Placement_GUI::takeChip(KelProjectChip* chip)
{
    currentChip = chip;
    currentCore = data->getKelProjectByChipName(chip->chip_name);
    graphicView->resetView();
    chipCells.setNotEditableCells(chip->chip_not_editable_cells);
    loadTclFile(chip->chip_index, TCL_FILE_CHIP_INDEX);
}

void Placement_GUI::setBusy(bool busy)
{
    centralWidget()->setEnabled(!busy);
    setEnabled(!busy);
    consoleDockWidget->setEnabled(!busy);
}

void Placement_GUI::loadTclFile(const QString& path, TclFileType type)
{
    loadedElementCount = 0;
    setBusy(true);
    emit signalShowMovieWidget(this);
    currentFileType = type;
    currentFilePath = path;
    *lastTclResult = Tcl_EvalEx(interp, sourceCommand(path).constData(), -1, TCL_EVAL_GLOBAL);
    if (*lastTclResult != TCL_OK) {
        const Locale* locale = data->getLocale();
        slotMessageToConsole(QStringLiteral("%1: %2").arg(locale->messages.Error,
                                                          QString::fromUtf8(Tcl_GetStringResult(interp))));
    }
    processLoadedTclFile();
}

void Placement_GUI::processLoadedTclFile()
{
    switch (currentFileType) {
    case TCL_FILE_CHIP_INDEX:
        if (*lastTclResult == TCL_OK && currentChip && !currentChip->chip_place.isEmpty()) {
            loadTclFile(currentChip->chip_place, TCL_FILE_CHIP_PLACE);
            return;
        }
        break;
    case TCL_FILE_CHIP_PLACE:
        graphicView->initChipView();
        break;
    default:
        break;
    }
    finishLoading();
}

void Placement_GUI::finishLoading()
{
    setBusy(false);
    emit signalCloseMovieWidget();
    const QStringList held = pendingConsoleMessages;
    pendingConsoleMessages.clear();
    for (const QString& text : held)
        slotMessageToConsole(text);
}

void Placement_GUI::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
}

void Placement_GUI::closeEvent(QCloseEvent* event)
{
    movieWidget->slotClose();
    data->saveWindowState(saveState(0));
    QMainWindow::closeEvent(event);
    exitHandler(0);
}
