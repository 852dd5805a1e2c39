#pragma once

#include "ui/EventLoopWorkRunner.h"
#include "ui/MessageBoxReporter.h"
#include "ui/WidgetApplicationLook.h"
#include "model/ChipModel.h"
#include "model/ChipReporter.h"
#include "commands/CircuitCommandHost.h"
#include "model/CircuitRegistry.h"
#include "scene/GraphicScene.h"
#include "scene/SavedPlacement.h"
#include "pinplanner/PinPlanner.h"
#include "pinplanner/PlannerHost.h"
#include "scene/SceneHost.h"
#include "tclfiles/FileHeader.h"
#include "TclFileType.h"

#include "foundation/RegularFile.h"
#include "recovery/RecoveryCopy.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <tcl.h>

#include <functional>
#include <memory>
#include <QPair>

class ChipInfoWidget;
class InfoWidget;
class InstanceLibData;
class ScreenshotWidget;
class CellObject;
class QTreeWidgetItem;
class Wire;
class CircuitTreeDock;
class WiresDock;
class PinPlanner;
class GraphicView;
class KelProjectChip;
class KelProjectData;
class MovieWidget;
class OpenFilesWidget;
class ProgramData;
class QAction;
class QDockWidget;
class QFontDialog;
class VarloActions;
class QMenu;
class QStatusBar;
class StylesheetWindow;
class QtclConsole;
namespace recovery {
class RecoveryDocument;
}

// Varlo's main window: owns the program data, the chip and the circuit,
// hosts the Tcl console with Varlo's commands and the loading dialog, routes
// console messages, loads every Tcl file kind and saves its layout when
// closed.
//
// Loading: loadTclFile checks the file, sources it (netlist and library
// loads are all or nothing for the circuit: a file that stops with an error,
// or a netlist that makes no instance, leaves the circuit as it was before)
// and runs the post-load step of its
// kind, which may chain the next load (chip index → place → external names;
// netlist → library → placement). Every load ends in finishLoading, through
// finishCircuitLoading or finishChipLoading.
//
// Recovery (PlacementRecovery.cpp): while the placement is not what its
// files hold, a recovery copy of the user's work (PinPlanner::Work as
// WorkCopy's text) is kept through the core's store, 2 s after the last
// change; it goes when the files hold the placement again and at the
// program's normal end. When a circuit opens on a chip, the copies that a
// gone Varlo left for the same chip, mode and circuit are offered back.
class Placement_GUI : public QMainWindow, public CircuitCommandHost, public ChipReporter, public SceneHost,
                      public PlannerHost
{
    Q_OBJECT

public:
    explicit Placement_GUI(QWidget* parent = nullptr);
    ~Placement_GUI() override;

    // The single window (null before it is built).
    static Placement_GUI* getInstance();

    // Switches the work mode: the circuit is dropped, the mode's actions and
    // docks shown, and the current chip loaded again for the mode.
    void setWorkMode(int pinPlanner);
    // Every text of the window from the current UI texts.
    void updateLocale();
    // Applies the command line once: opens the named chip (or the only
    // configured one), then the circuit files it names; then offers the
    // recovery copies left for that circuit.
    void openFromCommandLine(QStringList inputFiles, QStringList placementFiles, QString chipName,
                             QString libraryFile, QString topModule);

    // The one road of every Tcl file load. Each load is a LiveTcl run: the
    // window answers while it runs and the loading dialog's Stop ends it
    // (the circuit stays as it was before a stopped netlist or library).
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

    // The files Varlo writes (each saved whole or not at all; a failure is
    // shown and the old file kept). The header's date and time come from
    // the file clock. A file written whose folder could not be synced is a
    // warning box; the write still gives false.
    bool writePlacementFile(const QString& path);
    bool writeIpPlacementFile(const QString& path);
    // The inout and macro files of the pin planner; a failed write shows the
    // error box and keeps the old file. `*written` (may be null): the file
    // holds the new content (also after the warning).
    bool writeInoutFile(const QString& path, bool* written = nullptr);
    bool writeMacroFile(const QString& path, bool* written = nullptr);
    void setFileClock(FileClock clock) { fileClock = std::move(clock); }
    OpenFilesWidget* openFilesDialog() const { return openFilesWidget; }
    const QStringList& hdlFileList() const { return hdlFiles; }

    // Replaces how closing ends the program (tests).
    void setExitHandler(std::function<void(int)> handler) { exitHandler = std::move(handler); }
    // Off: a work-mode switch, the close, Quit and Tcl's exit drop unsaved
    // placement work without asking, and no recovery copy is kept, offered
    // or removed (a run without a user).
    void setAsksBeforeDroppingWork(bool asks) { asksBeforeDroppingWork = asks; }

    ProgramData* programData() const { return data; }
    ChipModel* chipModel() { return &chipCells; }
    CircuitRegistry* circuitRegistry() { return &circuitData; }
    GraphicView* view() const { return graphicView; }
    InfoWidget* infoPanel() const { return infoWidget; }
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
    VarloActions* actions() const { return actionSet; }
    CircuitTreeDock* circuitDock() const { return circuitDockWidget; }
    WiresDock* wiresDock() const { return wiresDockWidget; }
    // Rebuilds the circuit tree and the wires list from the registry.
    void buildCircuitTree();
    QFontDialog* fontDialog() const { return fontDialogWidget; }
    ScreenshotWidget* screenshotDialog() const { return screenshotWidget; }
    StylesheetWindow* stylesheetWindow() const { return stylesheetWindowWidget; }
    QMenu* chipMenu() const { return chipMenuWidget; }
    // Load library, placement, inout, macro and IP file; export placement,
    // inout, macro and IP file: on while the circuit has instances.
    const QList<QAction*>& fileActionList() const { return fileActions; }

    // VarloCommandHost
    void messageToConsole(const QString& text) override { slotMessageToConsole(text); }
    void showOnTreeItem(CircuitTreeItem* item, InstanceData* instance) override;
    void shownNamesChanged() override { refreshInfoTables(); }
    void showDetailedWarning(const QString& title, const QString& text, const QString& details) override;
    void showErrorBox(const QString& text) override;
    WorkRunner* hdlReadRunner() override { return &hdlReads; }
    void clearConsole(bool displayCommandPrompt) override { slotClearConsole(displayCommandPrompt); }
    bool endProgram(int code) override;
    // ChipReporter
    void message(const QString& text) override { slotMessageToConsole(text); }
    void loadingText(const QString& text) override { setLoadingText(text); }
    void loadingCell(const QString& name) override;
    // SceneHost
    const Locale* locale() const override;
    void updateView() override;
    int showMessageBox(int icon, const QString& title, const QString& text, const QStringList& buttons) override;
    void selectTreeItems(const QList<InstanceData*>& instances) override;
    void setPlacedIcon(InstanceData* instance, bool placed) override;
    void clearWiresSelection() override;
    void selectWire(Wire* wire, bool addToSelection) override;
    void showStatus(const QString& text) override { showStatusMessage(text); }
    void selectionHoldsInstanceChanged() override { refreshUnmapAction(); }
    // Enables the context actions for a tree row; false when no menu is
    // shown for it (no row, or a group row).
    bool prepareContextMenu(QTreeWidgetItem* item);
    // The information panel's copies of the circuit's tables, replaced whole.
    void refreshInfoTables();
    // The shown information panel's cell shown again.
    void refreshShownInfo();
    // The view drops its chip; the information panel forgets its cell first.
    void resetChipView();
    // Shows the panel at its size hint, inside the screen that holds the window.
    void showInfoPanelAt(const QPoint& screenPos);
    // The instances of the circuit tree's selected rows, in selection order.
    QList<InstanceData*> selectedTreeInstances() const;

signals:
    void signalShowMovieWidget(QWidget*);
    void signalCloseMovieWidget();
    void signalSetMovieWidgetText(TclFileType, unsigned int, QString);
    // The pin planner's HDL files were confirmed and the circuit reset:
    // the circuit is to be built from them.
    void hdlCircuitRequested(QStringList files, QString topModule);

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
    void slotFile_ExportPlacement();
    void slotFile_ExportIp();
    // Default mode: a Quilda Tcl netlist (then its paired library); pin
    // planner: HDL files through the open-files dialog.
    void slotFile_OpenCircuit();
    // The open-files dialog's choice: resets the circuit (after asking,
    // unless forceClear) and asks for the HDL circuit.
    void slotOpenFiles(const QStringList& files, const QString& topFile, const QString& topModule,
                       bool forceClear = false);

    void slotFile_ExportInout();
    void slotFile_ExportMacro();
    void slotFile_Quit();
    void slotEdit_AutoPlace();

    void slotEdit_Undo();
    void slotEdit_Redo();
    void slotEdit_Cut();
    void slotEdit_Paste();
    void slotEdit_SelectAll();
    void slotMapInstToCell(InstanceData* instance, CellObject* cell);
    void slotRemoveInstFromCell(CellObject* cell);
    // Requests of the circuit tree's editable rows: each one undo record;
    // the information panel shows the result.
    void slotRowMapInstToCell(InstanceData* instance, CellObject* cell);
    void slotRowRemoveInstFromCell(CellObject* cell);
    void slotRowLibraryChosen(InstanceData* instance, InstanceLibData* entry);
    void slotRowPortChosen(InstanceData* own, InstanceData* current, const QString& port);
    void slotCellClicked(CellObject* cell, QPoint screenPos);
    void slotCellDoubleClicked(CellObject* cell, QPoint screenPos);
    void slotItemDoubleClicked(QTreeWidgetItem* item, int column);
    void slotOnCustomContextMenu(const QPoint& pos);
    void slotContextInfo();
    void slotContextUnmap();
    void slotContextUnite();
    void slotContextDisunite();
    void slotContextFocus();
    // A drag of the tree's selected instances onto the view.
    void slotStartTreeDrag();

    void slotView_CellsWithInstance(bool on);
    void slotView_Chip(bool on);
    void slotView_Wires(bool on);
    void slotView_Legend(bool on);
    void slotView_HighlightedWiresOfSelectedObjects(bool on);
    void slotView_HighlightHoveredWires(bool on);
    void slotView_PaintWiresOfDraggingObjects(bool on);
    void slotView_DynamicSelectionByFrame(bool on);
    void slotView_DirectPaint(bool on);
    void slotView_CenteredPaint(bool on);
    void slotView_ConnectedLines(bool on);
    void slotView_FullWires(bool on);
    void slotView_InterfaceSubmenuTriggered();
    void slotView_TakeScreenshot();
    void slotInfoWidgetVisibilityChanged(bool visible);

    void slotPreferences_WorkMode_Default();
    void slotPreferences_WorkMode_PinPlanner();
    void slotPreferences_Language(QAction* action);
    void slotPreferences_ApplicationFont();
    void slotCurrentFontChanged(const QFont& font);
    void slotFontAccepted();
    void slotFontRejected();
    void slotPreferences_ApplicationStyle(QAction* action);
    void slotStyleToChoose(const QString& name);
    void slotHelp_UsersManual();
    void slotHelp_LibraryReference();
    void slotHelp_AboutProgram();
    void slotHelp_AboutQt();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // CircuitCommandHost
    bool pinPlannerMode() const override;
    void countLoadedElement(const QString& text) override { setLoadingText(text); }
    void mapInstance(InstanceData* instance, const QString& cellName) override;
    void circuitChanged() override { circuitTouched = true; }

private:
    void openCommandLineFiles(QStringList inputFiles, QStringList placementFiles, QString chipName,
                              QString libraryFile, QString topModule);
    void createConsoleDock();
    void createMenus();
    void createDocks();
    void applyFont(const QFont& font);
    // Shows a document with the desktop's application; an error box when it
    // cannot be read.
    void openDocument(const QString& path);
    void takeChip(KelProjectChip* chip);
    // Evaluates the file (no checks, no dispatch); returns the Tcl code.
    int sourceTclFileOnly(const QString& path, TclFileType type);
    void sourceTclFile(const QString& path, TclFileType type);
    // A netlist or library load that stopped keeps nothing of its file.
    void rollbackCircuitLoad();
    // A granted exit ends the program once the running evaluation returns:
    // no file is read or reported meanwhile.
    bool programEnding() const;
    void processLoadedTclFile();
    // Wires of the mapped cells rebuilt, undo history cleared, load ended.
    void refreshWiresAfterLoad();
    // The post-load step of inout and macro files.
    void applyPinFile();
    // Pin-planner mode: the circuit read from HDL files, then placed by name;
    // with `kept`, the user's work on the circuit read before given back
    // (and the wires the dock had unchecked).
    void buildCircuitFromHdl(const QStringList& files, const QString& topModule,
                             const PinPlanner::Work* kept = nullptr);
    // After a library load in pin-planner mode: the HDL circuit read again
    // so that its instances take the new library's entries, keeping the
    // user's work. Nothing without a circuit read from HDL files.
    void readHdlCircuitAgain();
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
    // Before a circuit is opened: the open circuit set aside, then the new
    // circuit's path, files and name; library entries kept.
    void resetForNewCircuit(const QString& path, const QStringList& files);
    void createOpenFilesWidget();
    // A file of `kind` written (also when only its folder's sync failed)
    // holds the placement.
    bool saveTclFile(const QString& path, const QByteArray& text, SavedPlacement::Kind kind);
    // The end of an inout or macro file's write: noted when in place, its
    // problem shown.
    bool pinFileWritten(const QString& path, const QString& problem, bool inPlace, const QByteArray& content,
                        SavedPlacement::Kind kind, bool* written);
    // The file as this window reads it now (before a load) or as it wrote
    // `written`.
    void noteFileCopy(const QString& path, const QByteArray* written = nullptr);
    // Before an export writes `path`: true to write. Over a file changed on
    // disk since this window read or wrote it, asks Save over it, Reload
    // (the File menu's load of `type`, then nothing is written) or Cancel.
    bool mayWriteOver(const QString& path, TclFileType type);
    // Shows a save's problem (saveForBox): an error box, or a warning box
    // when the file was written. True when there was none.
    bool saveProblemShown(const QString& problem, bool written);
    // "<folder of the circuit file>/<circuit name><suffix>".
    QString circuitFolderPath(const QString& suffix) const;
    // The circuit goes, the libraries stay.
    void resetCircuitOnly();
    // The open circuit set aside whole while another opens (its path,
    // name, files, placement file, instances, the cells they are on, the
    // undo history, selection, clipboard and the wires the dock hides);
    // the window then shows no circuit.
    void setCircuitAside();
    // The opening ends: when it loaded, the circuit set aside is freed;
    // when it failed, it comes back and the window shows it again, title,
    // tree, wires and actions (true when a circuit was set aside).
    bool endCircuitOpening(bool loaded);
    // The title "Varlo: <name>" and, in the default mode, the circuit tree's
    // header "<name>"; "Varlo" and "Circuit" for an empty name.
    void showCircuitName(const QString& name);
    // The open circuit's name; empty when no circuit is open.
    QString openCircuitName() const;
    // After the circuit changed: the file actions by whether it has
    // instances, wire names once each, pin directions and IO libraries, the
    // circuit tree and the information panel's tables.
    void settleCircuit();
    void setFileActionsEnabled(bool enabled);
    // The actions that need a chip (Open circuit, the view and edit
    // actions), on when the chip's last file loaded without a Tcl error;
    // automatic placement also needs a configured chip.
    void setChipActionStates(bool loaded);
    // Unmap (its keys, its tool button) acts on the selection: on while a
    // chip is loaded and a selected cell holds an instance. The context
    // menu's row decides only while that menu is open.
    void refreshUnmapAction();
    void checkChipActions();
    // A critical box with one OK button.
    void errorBox(const QString& text);
    // A question box with Yes and No; true on Yes.
    bool askYesNo(const QString& text, QWidget* parent);
    // With `running` (a Tcl evaluation runs that what is asked would race):
    // says so in a box and returns true.
    bool refusedWhileTclRuns(bool running);
    // The chip of a Chip menu action, loaded.
    void chipSelected(QAction* action);
    // The placement as its files would hold it now.
    SavedPlacement::Digests placementDigests() const;
    // The placement is what its files hold: every kind of file, or the
    // files of `kind`, read or written now.
    void markPlacementSaved();
    void markPlacementSaved(SavedPlacement::Kind kind);
    // Before a work-mode switch or the program's end drops the circuit:
    // true when no placement work would be lost (no circuit, or the
    // placement is what its files hold) or the user lets it go when asked
    // `question` (Yes; No and Escape keep it).
    bool mayDropPlacementWork(const QString& question);
    // The question before the program ends.
    bool mayQuit();
    // A work-mode action triggered: the mode set when it is checked now
    // and the user lets unsaved work go.
    void chooseWorkMode(QAction* action, int pinPlannerFlag);
    bool pinPlanner() const;
    // ---- Recovery copies (PlacementRecovery.cpp) ----
    void createPlacementCopy();
    bool keepsRecoveryCopies() const { return asksBeforeDroppingWork && placementCopy; }
    // The placement or an instance's library cell or pins changed.
    void notePlacementWork();
    // The copy's content and identity; false when nothing is to be kept.
    bool takePlacementCopy(recovery::RecoveryCopy* copy);
    // What names the open circuit in a copy (chip, mode, circuit files).
    QMap<QString, QString> circuitFields() const;
    bool fitsOpenCircuit(const recovery::RecoveryCopy& copy) const;
    // The digest of the open circuit's files as they are now.
    QByteArray circuitInputsBase() const;
    // A circuit opened: its files' digest, what its copies are based on.
    void noteCircuitBase();
    // The file of `path` the placement was read from or written to.
    void notePlacementSource(const QString& path);
    // After an opening: the one question about the copies left for the
    // open circuit.
    void offerRecoveredWork();
    bool restoreRecoveredWork(const QString& entry, qint64 contentBytes, QString* reason);
    QString recoveredDocumentName(const recovery::RecoveryCopy& copy) const;
    // A file of the placement was read or written (`now`: the placement's
    // digests): the copy goes at once when the files hold the placement,
    // else it follows once the changes pause.
    void settlePlacementCopy(const SavedPlacement::Digests& now);
    // The work was given up: the copy goes.
    void dropPlacementCopy();
    // The program ends normally: the copy goes.
    void endPlacementCopy();
    void tellCopyFailure(const QString& folder, const QString& reason);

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
    InfoWidget* infoWidget = nullptr;
    QDockWidget* consoleDockWidget = nullptr;
    QtclConsole* console = nullptr;
    Tcl_Interp* interp = nullptr;
    MovieWidget* movieWidget = nullptr;
    OpenFilesWidget* openFilesWidget = nullptr;
    FileClock fileClock = systemFileClock();
    QStatusBar* statusBarWidget = nullptr;
    VarloActions* actionSet = nullptr;
    CircuitTreeDock* circuitDockWidget = nullptr;
    WiresDock* wiresDockWidget = nullptr;
    QFontDialog* fontDialogWidget = nullptr;
    ScreenshotWidget* screenshotWidget = nullptr;
    StylesheetWindow* stylesheetWindowWidget = nullptr;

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
    bool chipActionsOn = false;
    QString circuitFilePath, circuitName, circuitSuffix;
    QStringList hdlFiles;
    QString placementFilePath;
    // The placement, inout and macro files as this window last read or
    // wrote them, by fileIdentity (one entry for every name of a file).
    static constexpr qint64 maxDigestBytes = 256 * 1024 * 1024;
    QHash<QString, DiskCopy> fileCopies;
    // What the placement's files hold of it (read or written last).
    SavedPlacement savedPlacement;
    bool asksBeforeDroppingWork = true;
    struct CircuitAside {
        QString path, name, suffix, placementPath;
        QStringList hdlFiles;
        GraphicScene::PlacementAside placement;
        QStringList uncheckedWires;
        QByteArray circuitBase;
        QString placementSource;
        bool kept = false;
        // The last opening ended without loading the circuit.
        bool failed = false;
    } keptCircuit;
    // The chip's place file last loaded (never offered as a placement).
    QString chipPlacePath;
    QStringList pendingConsoleMessages;
    unsigned loadedElementCount = 0;
    TclFileType currentFileType = TCL_FILE_NONE;
    QString currentFilePath;
    int* lastTclResult = nullptr;
    // The last netlist sourced without an error made no instance.
    bool netlistWithoutCircuit = false;
    // The user stopped the last file sourced: within the load, the loads it
    // would lead to are not made and no error box is shown (the console
    // tells).
    bool lastLoadStopped = false;
    // loadTclFile calls under way (more than one: a load a load led to).
    int loadDepth = 0;
    bool offerLibraryAfterNetlist = true;
    bool offerPlacementAfterLibrary = true;
    bool exportRedirected = false;
    bool consoleMap = false;
    bool busyLoading = false;
    // The pin planner's HDL reads run on its thread while the window goes on.
    EventLoopWorkRunner hdlReads;
    // A console command added instances or library entries.
    bool circuitTouched = false;
    // Errors and warnings written while each running file is sourced (files
    // sourced from a file nest).
    struct LoadCount {
        int errors = 0;
        int warnings = 0;
    };
    QList<LoadCount> loadCounts;
    std::function<void(int)> exitHandler;

    // The recovery copy of the placement work (null: none is kept).
    recovery::RecoveryDocument* placementCopy = nullptr;
    // The open circuit's files as opened (RecoveryCopy::base).
    QByteArray circuitBase;
    // The placement file (the pin planner: the inout file) last read or
    // written, which the copy names with its digest.
    QString placementSource;
    // The last copy taken: it stands while a load or an opening runs.
    std::unique_ptr<recovery::RecoveryCopy> lastPlacementCopy;
};
