#pragma once

#include "ui/MessageBoxReporter.h"
#include "ui/WidgetApplicationLook.h"
#include "commands/ChipCommandHost.h"
#include "model/ChipModel.h"
#include "model/ChipReporter.h"
#include "scene/SceneHost.h"
#include "TclFileType.h"

#include <QMainWindow>
#include <QStringList>

#include <tcl.h>

#include <functional>

class GraphicView;
class KelProjectChip;
class KelProjectData;
class MovieWidget;
class ProgramData;
class QDockWidget;
class QStatusBar;
class QtclConsole;

// Varlo's main window: owns the program data and the chip, hosts the Tcl
// console with Varlo's commands and the loading dialog, routes console
// messages, and saves its layout when closed.
class Placement_GUI : public QMainWindow, public ChipCommandHost, public ChipReporter, public SceneHost
{
    Q_OBJECT

public:
    explicit Placement_GUI(QWidget* parent = nullptr);
    ~Placement_GUI() override;

    // The single window (null before it is built).
    static Placement_GUI* getInstance();

    void setWorkMode(int pinPlanner);
    // Applies the command line once: opens the named chip (or the only
    // configured one), then checks the circuit files it names.
    void openFromCommandLine(QStringList inputFiles, QStringList placementFiles, QString chipName,
                             QString libraryFile, QString topModule);
    // Sources one Tcl file of the given kind inside the loading dialog.
    void loadTclFile(const QString& path, TclFileType type);
    void setBusy(bool busy);
    void showStatusMessage(const QString& text);
    // Counts one element of the running load; every 500th reaches the dialog.
    void setLoadingText(const QString& text);

    // Replaces how closing ends the program (tests).
    void setExitHandler(std::function<void(int)> handler) { exitHandler = std::move(handler); }

    ProgramData* programData() const { return data; }
    ChipModel* chipModel() { return &chipCells; }
    GraphicView* view() const { return graphicView; }
    QtclConsole* tclConsole() const { return console; }
    MovieWidget* loadingDialog() const { return movieWidget; }
    QDockWidget* consoleDock() const { return consoleDockWidget; }
    Tcl_Interp* interpreter() const { return interp; }
    bool consoleMapFlag() const { return consoleMap; }
    unsigned loadedElements() const { return loadedElementCount; }
    int lastResult() const { return *lastTclResult; }
    KelProjectChip* chip() const { return currentChip; }
    QString circuit() const { return circuitName; }
    QString circuitFileSuffix() const { return circuitSuffix; }
    bool offersPlacementAfterLibrary() const { return offerPlacementAfterLibrary; }

    // VarloCommandHost
    void messageToConsole(const QString& text) override { slotMessageToConsole(text); }
    void clearConsole(bool displayCommandPrompt) override { slotClearConsole(displayCommandPrompt); }
    // ChipReporter
    void message(const QString& text) override { slotMessageToConsole(text); }
    void loadingText(const QString& text) override { setLoadingText(text); }
    // SceneHost
    const Locale* locale() const override;
    void updateView() override;

signals:
    void signalShowMovieWidget(QWidget*);
    void signalCloseMovieWidget();
    void signalSetMovieWidgetText(TclFileType, unsigned int, QString);

public slots:
    void slotMessageToConsole(QString text);
    void slotClearConsole(bool displayCommandPrompt);
    void slotTclCommandWillBeExecuted(const QString& command);
    void slotTclCommandExecuted(const QString& command);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createConsoleDock();
    void takeChip(KelProjectChip* chip);
    void processLoadedTclFile();
    void finishLoading();

    static Placement_GUI* instance;

    MessageBoxReporter reporter;
    WidgetApplicationLook look;
    ProgramData* data = nullptr;
    ChipModel chipCells;
    GraphicView* graphicView = nullptr;
    QDockWidget* consoleDockWidget = nullptr;
    QtclConsole* console = nullptr;
    Tcl_Interp* interp = nullptr;
    MovieWidget* movieWidget = nullptr;
    QStatusBar* statusBarWidget = nullptr;

    KelProjectChip* currentChip = nullptr;
    KelProjectData* currentCore = nullptr;
    QString circuitFilePath, circuitName, circuitSuffix;
    QStringList hdlFiles;
    QString placementFilePath;
    QStringList pendingConsoleMessages;
    unsigned loadedElementCount = 0;
    TclFileType currentFileType = TCL_FILE_NONE;
    QString currentFilePath;
    int* lastTclResult = nullptr;
    bool offerLibraryAfterNetlist = true;
    bool offerPlacementAfterLibrary = true;
    bool exportRedirected = false;
    bool consoleMap = false;
    std::function<void(int)> exitHandler;
};
