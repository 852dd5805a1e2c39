#pragma once

#include "ui/MessageBoxReporter.h"
#include "ui/WidgetApplicationLook.h"
#include "model/ChipModel.h"
#include "model/ChipReporter.h"
#include "commands/CircuitCommandHost.h"
#include "model/CircuitRegistry.h"
#include "pinplanner/PlannerHost.h"
#include "scene/SceneHost.h"
#include "TclFileType.h"

#include <QMainWindow>
#include <QStringList>

#include <tcl.h>

#include <functional>

class ChipInfoWidget;
class GraphicScene;
class PinPlanner;
class GraphicView;
class KelProjectChip;
class KelProjectData;
class MovieWidget;
class ProgramData;
class QAction;
class QDockWidget;
class QMenu;
class QStatusBar;
class QtclConsole;

// Varlo's main window: owns the program data, the chip and the circuit,
// hosts the Tcl console with Varlo's commands and the loading dialog, routes
// console messages, loads every Tcl file kind and saves its layout when
// closed.
//
// Loading: loadTclFile checks the file, sources it (netlist and library
// loads are all or nothing for the circuit: a file that stops with an error
// leaves the circuit as it was before) and runs the post-load step of its
// kind, which may chain the next load (chip index → place → external names;
// netlist → library → placement). Every load ends in finishLoading, through
// finishCircuitLoading or finishChipLoading.
class Placement_GUI : public QMainWindow, public CircuitCommandHost, public ChipReporter, public SceneHost,
                      public PlannerHost
{
    Q_OBJECT

public:
    explicit Placement_GUI(QWidget* parent = nullptr);
    ~Placement_GUI() override;

    // The single window (null before it is built).
    static Placement_GUI* getInstance();

    void setWorkMode(int pinPlanner);
    // Applies the command line once: opens the named chip (or the only
    // configured one), then the circuit files it names.
    void openFromCommandLine(QStringList inputFiles, QStringList placementFiles, QString chipName,
                             QString libraryFile, QString topModule);

    // The one road of every Tcl file load.
    void loadTclFile(const QString& path, TclFileType type);
    void setBusy(bool busy);
    void showStatusMessage(const QString& text);
    // Counts one element of the running load; every 500th reaches the dialog.
    void setLoadingText(const QString& text);

    // Post-load steps, by file kind.
    void finishNetlistLoading();
    void finishLibraryLoading();
    void finishChipIndexLoading();
    void finishChipPlaceLoading();
    void applyExtMapFile();
    void finishPlacementLoading();
    // Gives the cell of that name (first group holding it) one more alias.
    void applyExtMapEntry(const QString& cellName, const QString& externalName);
    // End steps.
    void finishLoading();
    void finishCircuitLoading();
    void finishChipLoading();

    bool hasInstancesWithoutLibrary() const;
    void offerStandardLibraries();
    void loadStandardLibraries();
    void applyPinPortInfoToLibraries();
    void assignIoLibraries();
    void applyPinPortInfoToInstances();

    // Replaces how closing ends the program (tests).
    void setExitHandler(std::function<void(int)> handler) { exitHandler = std::move(handler); }

    ProgramData* programData() const { return data; }
    ChipModel* chipModel() { return &chipCells; }
    CircuitRegistry* circuitRegistry() { return &circuitData; }
    GraphicView* view() const { return graphicView; }
    // The pin planner over the circuit, the scene and the current chip.
    PinPlanner* pinPlannerTools() const;
    GraphicScene* scene() const;
    QtclConsole* tclConsole() const { return console; }
    MovieWidget* loadingDialog() const { return movieWidget; }
    QDockWidget* consoleDock() const { return consoleDockWidget; }
    Tcl_Interp* interpreter() const { return interp; }
    bool consoleMapFlag() const { return consoleMap; }
    unsigned loadedElements() const { return loadedElementCount; }
    int lastResult() const { return *lastTclResult; }
    KelProjectChip* chip() const { return currentChip; }
    KelProjectData* core() const { return currentCore; }
    QString circuit() const { return circuitName; }
    QString circuitFileSuffix() const { return circuitSuffix; }
    QString circuitFile() const { return circuitFilePath; }
    QString placementFile() const { return placementFilePath; }
    TclFileType fileType() const { return currentFileType; }
    QString filePath() const { return currentFilePath; }
    bool offersPlacementAfterLibrary() const { return offerPlacementAfterLibrary; }
    const QList<QAction*>& chipActionList() const { return chipActions; }
    QMenu* chipMenu() const { return chipMenuWidget; }
    // Load library, placement, inout, macro and IP file.
    const QList<QAction*>& fileActionList() const { return fileActions; }

    // VarloCommandHost
    void messageToConsole(const QString& text) override { slotMessageToConsole(text); }
    void clearConsole(bool displayCommandPrompt) override { slotClearConsole(displayCommandPrompt); }
    // ChipReporter
    void message(const QString& text) override { slotMessageToConsole(text); }
    void loadingText(const QString& text) override { setLoadingText(text); }
    // SceneHost
    const Locale* locale() const override;
    void updateView() override;
    int showMessageBox(int icon, const QString& title, const QString& text, const QStringList& buttons) override;

signals:
    void signalShowMovieWidget(QWidget*);
    void signalCloseMovieWidget();
    void signalSetMovieWidgetText(TclFileType, unsigned int, QString);

public slots:
    void slotMessageToConsole(QString text);
    void slotClearConsole(bool displayCommandPrompt);
    void slotTclCommandWillBeExecuted(const QString& command);
    void slotTclCommandExecuted(const QString& command);

    void slotChip_ChipSelected();
    void slotChip_OpenChipFromFile();
    void slotChip_CurrentChipInfo();

    void slotFile_LoadLibrary();
    void slotFile_LoadPlacement();
    void slotFile_LoadInout();
    void slotFile_LoadMacro();
    void slotFile_LoadIp();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // CircuitCommandHost
    bool pinPlannerMode() const override;
    void countLoadedElement(const QString& text) override { setLoadingText(text); }
    void mapInstance(InstanceData* instance, const QString& cellName) override;

private:
    void createConsoleDock();
    void createMenus();
    void takeChip(KelProjectChip* chip);
    // Evaluates the file (no checks, no dispatch); returns the Tcl code.
    int sourceTclFileOnly(const QString& path, TclFileType type);
    void sourceTclFile(const QString& path, TclFileType type);
    void processLoadedTclFile();
    // Wires of the mapped cells rebuilt, undo history cleared, load ended.
    void refreshWiresAfterLoad();
    // The post-load step of inout and macro files.
    void applyPinFile();
    // Pin-planner mode: the circuit read from HDL files, then placed by name.
    void buildCircuitFromHdl(const QStringList& files, const QString& topModule);
    // Before a placement loads onto cells that already hold instances: asks
    // whether to keep them (Continue), unmap them first as one undoable
    // step (Clear and continue) or not load (Cancel, false).
    bool keepOrClearPlacedInstances();
    // A File-menu load of a file that maps instances (asks what to do with
    // those already mapped).
    void loadPlacementKind(const QString& filter, TclFileType type, bool fromCircuitFolder);
    // Empties the circuit and the library data; every cell unmapped and the
    // undo history cleared first.
    void resetCircuit();
    // The circuit goes, the libraries stay.
    void resetCircuitOnly();
    void setFileActionsEnabled(bool enabled);
    void checkChipActions();
    // A critical box with one OK button.
    void errorBox(const QString& text);
    // A question box with Yes and No; true on Yes.
    bool askYesNo(const QString& text, QWidget* parent);
    bool pinPlanner() const;
    // 0 readable, 1 empty path, 2 missing, 3 not a readable regular file.
    int checkFile(const QString& path) const;
    QString withoutTags(QString text) const;

    static Placement_GUI* instance;

    MessageBoxReporter reporter;
    WidgetApplicationLook look;
    ProgramData* data = nullptr;
    ChipModel chipCells;
    CircuitRegistry circuitData;
    GraphicView* graphicView = nullptr;
    PinPlanner* planner = nullptr;
    QDockWidget* consoleDockWidget = nullptr;
    QtclConsole* console = nullptr;
    Tcl_Interp* interp = nullptr;
    MovieWidget* movieWidget = nullptr;
    QStatusBar* statusBarWidget = nullptr;

    QMenu* chipMenuWidget = nullptr;
    QList<QAction*> chipActions;
    QAction* actionOpenChipFromFile = nullptr;
    QAction* actionCurrentChipInfo = nullptr;
    QList<QAction*> fileActions;
    QAction* actionLoadLibrary = nullptr;
    QAction* actionLoadPlacement = nullptr;
    QAction* actionLoadInout = nullptr;
    QAction* actionLoadMacro = nullptr;
    QAction* actionLoadIp = nullptr;

    KelProjectChip* currentChip = nullptr;
    KelProjectData* currentCore = nullptr;
    QString circuitFilePath, circuitName, circuitSuffix;
    QStringList hdlFiles;
    QString placementFilePath;
    // The chip's place file last loaded (never offered as a placement).
    QString chipPlacePath;
    QStringList pendingConsoleMessages;
    unsigned loadedElementCount = 0;
    TclFileType currentFileType = TCL_FILE_NONE;
    QString currentFilePath;
    int* lastTclResult = nullptr;
    bool offerLibraryAfterNetlist = true;
    bool offerPlacementAfterLibrary = true;
    bool exportRedirected = false;
    bool consoleMap = false;
    bool busyLoading = false;
    // Errors and warnings written while each running file is sourced (files
    // sourced from a file nest).
    struct LoadCount {
        int errors = 0;
        int warnings = 0;
    };
    QList<LoadCount> loadCounts;
    std::function<void(int)> exitHandler;
};
