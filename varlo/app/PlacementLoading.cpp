// The main window's Tcl file loading: the one load road, the dispatch to the
// post-load steps, the end steps, the standard libraries, the circuit's
// post-load steps and the File menu's load slots.
#include "Placement_GUI.h"
#include "foundation/RegularFile.h"
#include "config/KelProjectChip.h"

#include "varlopanels/CircuitTreeDock.h"
#include "varlopanels/WiresDock.h"

#include "scene/GraphicScene.h"
#include "scene/WireSystem.h"
#include "view/GraphicView.h"
#include "pinplanner/InoutFiles.h"
#include "pinplanner/PinPlanner.h"
#include "varlopanels/InfoWidget.h"
#include "model/PinPortInfo.h"
#include "commands/ExitRefusal.h"
#include "commands/TclFileRunner.h"
#include "commands/TclLocation.h"
#include "commands/VarloCommands.h"

#include "config/KelProjectData.h"
#include "console/LiveTcl.h"
#include "console/qtclconsole.h"
#include "foundation/TclList.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "placement/InstanceData.h"
#include "programdata/ProgramData.h"
#include "ui/DialogSeam.h"
#include "ui/messageBox.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Reads a global Tcl array element.
pinportinfo::ArrayElement arrayReader(Tcl_Interp* interp)
{
    return [interp](const QString& array, const QString& element, QString* value) {
        const char* text = Tcl_GetVar2(interp, array.toUtf8().constData(), element.toUtf8().constData(),
                                       TCL_GLOBAL_ONLY);
        if (!text)
            return false;
        *value = QString::fromUtf8(text);
        return true;
    };
}

} // namespace

bool Placement_GUI::hasInstancesWithoutLibrary() const
{
    return circuitData.hasInstancesWithoutLibrary();
}

bool Placement_GUI::programEnding() const
{
    return commandsRefusedAfterExit(interp);
}

void Placement_GUI::loadTclFile(const QString& path, TclFileType type)
{
    // After a granted exit nothing more is read.
    if (programEnding())
        return;
    // Asked from the window while a command runs in the console: it would
    // work on what the file replaces.
    if (refusedWhileTclRuns(LiveTcl::instance()->isPausedForEvents()))
        return;
    // A stopped load takes the loads it leads to with it.
    if (loadDepth > 0 && lastLoadStopped)
        return;
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(loadDepth);
    loadedElementCount = 0;
    const Locale* texts = locale();
    if (type == TCL_FILE_PLACEMENT && hasInstancesWithoutLibrary()
        && !askYesNo(texts->messages.Question_ThereAreOneOrMoreInstancesWithoutLibraryDataContinue, this))
        return;
    setBusy(true);
    emit signalShowMovieWidget(this);
    const int access = checkFile(path);
    if (access != 0) {
        QString text = texts->messages.NoInputFilesSelected;
        if (access == 2)
            text = texts->messages.FileNotExist1.arg(path);
        else if (access == 3)
            text = texts->messages.CannotOpenFile1.arg(path);
        slotMessageToConsole(texts->messages.Error + QStringLiteral(": ") + withoutTags(text));
        finishLoading();
        return;
    }
    // A file that places instances: its kind's cells are what its files
    // hold after it when they were before, or held nothing (then nothing
    // unsaved is lost; anything else placed on them stays unsaved).
    int kind = -1;
    if (type == TCL_FILE_PLACEMENT)
        kind = pinPlanner() ? SavedPlacement::IpFile : SavedPlacement::PlacementFile;
    else if (type == TCL_FILE_INOUT)
        kind = SavedPlacement::InoutFile;
    else if (type == TCL_FILE_MACRO)
        kind = SavedPlacement::MacroFile;
    bool ontoSaved = false;
    if (kind >= 0) {
        const SavedPlacement::Digests before = placementDigests();
        ontoSaved = before.count[kind] == 0 || savedPlacement.holds(SavedPlacement::Kind(kind), before);
    }
    sourceTclFile(path, type);
    if (ontoSaved && !programEnding())
        markPlacementSaved(SavedPlacement::Kind(kind));
}

int Placement_GUI::sourceTclFileOnly(const QString& path, TclFileType type)
{
    if (programEnding())
        return *lastTclResult = 1;
    currentFileType = type;
    currentFilePath = path;
    emit signalSetMovieWidgetText(type, 0, QString());

    // A netlist or library load keeps nothing of a file that stops.
    const bool circuitFile = type == TCL_FILE_NETLIST || type == TCL_FILE_LIBRARY;
    if (circuitFile)
        circuitData.beginLoad();
    loadCounts.append(LoadCount());

    // The path is one word of the command, whatever characters it holds.
    // Every file is read as UTF-8, the encoding all of them are written in,
    // whatever the locale.
    console->writeCommand(mergeTclList({QStringLiteral("source"), QStringLiteral("-encoding"),
                                        QStringLiteral("utf-8"), path}));
    int code = TCL_OK;
    bool stopped = false;
    // A file that a stopped save left cut is put back before it is read,
    // or not read (the reason names the copy of its earlier content).
    const QString cut = cutFileProblem(path);
    // What an export over the file is checked against: noted before the
    // read, so a change meanwhile is asked about.
    if (cut.isEmpty() && (type == TCL_FILE_PLACEMENT || type == TCL_FILE_INOUT || type == TCL_FILE_MACRO))
        noteFileCopy(path);
    if (!cut.isEmpty()) {
        const QByteArray message = QStringLiteral("couldn't read file \"%1\": %2").arg(path, cut).toUtf8();
        Tcl_SetObjResult(interp, Tcl_NewStringObj(message.constData(), message.size()));
        code = TCL_ERROR;
    } else {
        // The window answers while the file runs; Stop ends it.
        LiveTcl::Run run(interp, path);
        if (type == TCL_FILE_CHIP_INDEX || type == TCL_FILE_CHIP_PLACE) {
            // A chip file is many plain commands: run without compiling it.
            // The place file's lines size the model's tables.
            const bool place = type == TCL_FILE_CHIP_PLACE;
            code = runTclFile(interp, path, varloDirectCommands(this), [this, place](int lines) {
                if (place)
                    chipCells.reserveCells(lines);
            });
            chipCells.reserveCells(0);
        } else {
            const QByteArray native = path.toUtf8();
            Tcl_Obj* words[4] = {Tcl_NewStringObj("source", -1), Tcl_NewStringObj("-encoding", -1),
                                 Tcl_NewStringObj("utf-8", -1), Tcl_NewStringObj(native.constData(), native.size())};
            for (Tcl_Obj* word : words)
                Tcl_IncrRefCount(word);
            code = Tcl_EvalObjv(interp, 4, words, TCL_EVAL_GLOBAL);
            for (Tcl_Obj* word : words)
                Tcl_DecrRefCount(word);
        }
        stopped = code == TCL_ERROR && run.stopped();
    }
    lastLoadStopped = stopped;
    if (stopped) {
        const QByteArray message = LiveTcl::stopMessage().toUtf8();
        Tcl_SetObjResult(interp, Tcl_NewStringObj(message.constData(), message.size()));
    }
    // The file called a granted exit: the program ends when this returns.
    // Nothing is reported; a circuit file keeps nothing.
    if (programEnding()) {
        loadCounts.removeLast();
        console->writeResult(QString(), false, true);
        if (circuitFile)
            rollbackCircuitLoad();
        return *lastTclResult = 1;
    }
    QString result = QString::fromUtf8(Tcl_GetStringResult(interp));
    const Locale* texts = locale();

    // A circuit is its instances: a netlist that makes none (empty, only
    // variables or comments, a library) is refused as one that stops.
    netlistWithoutCircuit = type == TCL_FILE_NETLIST && code == TCL_OK && !circuitData.loadMadeInstances();
    if (netlistWithoutCircuit)
        slotMessageToConsole(texts->messages.Error + QStringLiteral(": ")
                             + withoutTags(texts->messages.Error_FileDefinesNoCircuit1.arg(path)));

    LoadCount counted = loadCounts.takeLast();
    if (code != TCL_OK) {
        ++counted.errors;
        if (!result.startsWith(QLatin1String("Error")) && !result.startsWith(texts->messages.Error))
            result.prepend(texts->messages.Error + QStringLiteral(": "));
        const QString where = errorLocation(interp);
        if (!where.isEmpty())
            result += QStringLiteral("\n    ") + where;
    }
    console->writeResult(result, code != TCL_OK, true);
    if (netlistWithoutCircuit)
        code = TCL_ERROR;

    if (circuitFile) {
        if (code == TCL_OK)
            circuitData.commitLoad();
        else
            rollbackCircuitLoad();
    }
    if (code != TCL_OK) {
        // A circuit opened where none was open leaves none.
        const bool noCircuit = type == TCL_FILE_NETLIST && keptCircuit.kept && keptCircuit.path.isEmpty();
        slotMessageToConsole(
            (noCircuit     ? QStringLiteral("Error: %1 was not loaded; no circuit is loaded (%2 errors, %3 warnings).")
             : circuitFile ? QStringLiteral("Error: %1 was not loaded; the circuit is as it was before (%2 errors, "
                                            "%3 warnings).")
                           : QStringLiteral("Error: %1 stopped at an error (%2 errors, %3 warnings)."))
                .arg(path)
                .arg(counted.errors)
                .arg(counted.warnings));
    } else if (counted.errors + counted.warnings > 0) {
        slotMessageToConsole(QStringLiteral("Info: %1 loaded with %2 errors and %3 warnings.")
                                 .arg(path)
                                 .arg(counted.errors)
                                 .arg(counted.warnings));
    }
    *lastTclResult = code == TCL_OK ? 0 : 1;
    return *lastTclResult;
}

void Placement_GUI::rollbackCircuitLoad()
{
    // Cells the file's own instances were mapped on let them go; the wires
    // are redrawn once.
    bool released = false;
    circuitData.rollbackLoad([this, &released](InstanceData* held) {
        scene()->removeInstance(held->currentCell, false);
        released = true;
    });
    if (released)
        scene()->rebuildWires();
}

void Placement_GUI::sourceTclFile(const QString& path, TclFileType type)
{
    sourceTclFileOnly(path, type);
    if (programEnding())
        finishLoading();
    else
        processLoadedTclFile();
}

void Placement_GUI::processLoadedTclFile()
{
    switch (currentFileType) {
    case TCL_FILE_NETLIST: finishNetlistLoading(); break;
    case TCL_FILE_LIBRARY: finishLibraryLoading(); break;
    case TCL_FILE_CHIP_PLACE: finishChipPlaceLoading(); break;
    case TCL_FILE_CHIP_INDEX: finishChipIndexLoading(); break;
    case TCL_FILE_EXT_MAP: applyExtMapFile(); break;
    case TCL_FILE_PLACEMENT: finishPlacementLoading(); break;
    case TCL_FILE_INOUT:
    case TCL_FILE_MACRO: applyPinFile(); break;
    default:
        finishLoading();
        break;
    }
}

void Placement_GUI::finishLoading()
{
    setBusy(false);
    // A copy asked for while the load ran is taken of what it left.
    notePlacementWork();
    emit signalCloseMovieWidget();
    const QStringList held = pendingConsoleMessages;
    pendingConsoleMessages.clear();
    for (const QString& text : held)
        slotMessageToConsole(text);
}

void Placement_GUI::finishCircuitLoading()
{
    emit signalSetMovieWidgetText(currentFileType, loadedElementCount, QStringLiteral("\n(Finished)"));
    settleCircuit();
    finishLoading();
}

void Placement_GUI::settleCircuit()
{
    setFileActionsEnabled(!circuitData.instances().isEmpty());
    circuitData.removeDuplicateWireNames();
    if (pinPlanner())
        assignIoLibraries();
    applyPinPortInfoToInstances();
    buildCircuitTree();
    refreshInfoTables();
}

void Placement_GUI::applyPinPortInfoToLibraries()
{
    if (pinPlanner())
        pinportinfo::applyToLibraries(circuitData.pinPlannerLibraries(), arrayReader(interp));
}

void Placement_GUI::assignIoLibraries()
{
    if (pinPlanner())
        pinportinfo::assignIoLibraries(circuitData, arrayReader(interp),
                                       currentChip ? currentChip->chip_io_types : QStringList());
}

void Placement_GUI::applyPinPortInfoToInstances()
{
    pinportinfo::applyToInstances(circuitData, arrayReader(interp));
}

void Placement_GUI::offerStandardLibraries()
{
    if ((lastLoadStopped && loadDepth > 0) || pinPlanner() || circuitData.instances().isEmpty()
        || !graphicView->chipLoaded() || !currentChip || !currentCore)
        return;
    if (currentCore->core_io_tcl.isEmpty() && currentCore->core_le_tcl.isEmpty()
        && currentCore->core_another_tcls.isEmpty())
        return;
    if (!hasInstancesWithoutLibrary())
        return;
    if (askYesNo(locale()->messages.Question_ThereAreSeveralInstancesWithoutLibraryDataLoadStandardChipLibraries,
                 this))
        loadStandardLibraries();
}

void Placement_GUI::loadStandardLibraries()
{
    loadedElementCount = 0;
    setBusy(true);
    emit signalShowMovieWidget(this);
    QStringList failed;
    if (currentCore) {
        QStringList files;
        files << currentCore->core_io_tcl << currentCore->core_le_tcl << currentCore->core_another_tcls;
        for (const QString& file : files) {
            if (!file.isEmpty() && sourceTclFileOnly(file, TCL_FILE_LIBRARY) == 1)
                failed << file;
            if (lastLoadStopped)
                break;
        }
    }
    if (programEnding()) {
        finishLoading();
        return;
    }
    if (!failed.isEmpty() && !(lastLoadStopped && loadDepth > 0)) {
        messageBox(this, QMessageBox::Warning, locale()->messages.Warning,
                   locale()->messages.Info_SeveralFiles1HaveOccuredAnErrorsWhileExecuting2.arg(failed.size()).arg(
                       failed.join(QStringLiteral("<br>"))),
                   locale()->buttons.Ok);
    }
    finishCircuitLoading();
}

void Placement_GUI::finishNetlistLoading()
{
    if (*lastTclResult != 0) {
        // Nothing of the file was kept: an opening gives the window the
        // circuit open before it back.
        if (endCircuitOpening(false))
            finishLoading();
        else
            finishCircuitLoading();
        errorBox(netlistWithoutCircuit ? locale()->messages.Error_FileDefinesNoCircuit1.arg(currentFilePath)
                                       : locale()->messages.Error_ExecutingFailed1.arg(currentFilePath));
        return;
    }
    finishCircuitLoading();
    const QString fileName = QFileInfo(currentFilePath).fileName();
    const int suffix = fileName.indexOf(QLatin1String(".quilda.tcl"));
    circuitName = suffix < 0 ? fileName : fileName.left(suffix);
    endCircuitOpening(true);
    noteCircuitBase();
    // The new circuit is placed as its netlist places it.
    markPlacementSaved();
    showCircuitName(circuitName);
    if (!scene()->occupiedCells.isEmpty())
        refreshWiresAfterLoad();
    if (!offerLibraryAfterNetlist)
        return;
    // The paired library: the circuit's name with ".quilda.lib.tcl" beside
    // the netlist (the name taken as it is, not as a pattern).
    const QString library =
        QFileInfo(QFileInfo(currentFilePath).absolutePath() + QLatin1Char('/') + circuitName + ".quilda.lib.tcl")
            .filePath();
    const int access = QFileInfo::exists(library) || QFileInfo(library).isSymLink() ? checkFile(library) : 1;
    if (access == 0) {
        if (askYesNo(locale()->messages.Question_LibraryFoundLoadIt1.arg(library), this)) {
            circuitData.unbindLibraries();
            loadTclFile(library, TCL_FILE_LIBRARY);
        }
        return;
    }
    if (access != 1)
        errorBox(locale()->messages.CannotOpenFile1.arg(library));
    offerStandardLibraries();
}

void Placement_GUI::finishLibraryLoading()
{
    const Locale* texts = locale();
    if (*lastTclResult == 1)
        errorBox(texts->messages.Error_ExecutingFailed1.arg(currentFilePath));
    finishCircuitLoading();
    offerStandardLibraries();
    if (pinPlanner()) {
        readHdlCircuitAgain();
        return;
    }
    if (!graphicView->chipLoaded() || hasInstancesWithoutLibrary() || !placementFilePath.isEmpty()
        || !offerPlacementAfterLibrary || circuitFilePath.isEmpty())
        return;
    // The circuit's placement: its name with ".place.tcl" beside the
    // netlist, unless that is the chip's own place file.
    const QString candidate = QFileInfo(circuitFilePath).absolutePath() + QLatin1Char('/') + circuitName
                            + QStringLiteral(".place.tcl");
    if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
        return;
    if (!chipPlacePath.isEmpty() && QFileInfo(candidate).canonicalFilePath() == QFileInfo(chipPlacePath).canonicalFilePath())
        return;
    if (checkFile(candidate) != 0) {
        errorBox(texts->messages.CannotOpenFile1.arg(candidate));
        return;
    }
    if (!askYesNo(texts->messages.Question_PlacementFoundLoadIt1.arg(candidate), this))
        return;
    if (!keepOrClearPlacedInstances()) {
        offerPlacementAfterLibrary = true;
        return;
    }
    loadTclFile(candidate, TCL_FILE_PLACEMENT);
}

bool Placement_GUI::keepOrClearPlacedInstances()
{
    if (scene()->occupiedCells.isEmpty())
        return true;
    const Locale* texts = locale();
    const int answer = messageBox(
        this, QMessageBox::Question, texts->messages.Question,
        texts->messages.Question_1InstancesAlreadyMappedWhatYouWantToDo.arg(scene()->occupiedCells.size()),
        texts->buttons.Continue, texts->buttons.ClearAndContinue, texts->buttons.Cancel);
    if (answer == 1)
        graphicView->resetCells(false);
    return answer == 0 || answer == 1;
}

void Placement_GUI::finishPlacementLoading()
{
    if (*lastTclResult == 1) {
        errorBox(locale()->messages.Error_ExecutingFailed1.arg(currentFilePath));
    } else {
        placementFilePath = currentFilePath;
        if (!pinPlanner())
            notePlacementSource(currentFilePath);
    }
    refreshWiresAfterLoad();
}

void Placement_GUI::applyPinFile()
{
    PinPlanner* tools = pinPlannerTools();
    const bool applied = *lastTclResult == 0
        && (currentFileType == TCL_FILE_INOUT ? inoutfiles::applyInoutFile(*tools, interp, currentFilePath)
                                              : inoutfiles::applyMacroFile(*tools, interp));
    if (!applied)
        errorBox(locale()->messages.Error_ExecutingFailed1.arg(currentFilePath));
    else if (currentFileType == TCL_FILE_INOUT)
        notePlacementSource(currentFilePath);
    refreshWiresAfterLoad();
}

void Placement_GUI::readHdlCircuitAgain()
{
    const QString top = planner->topModuleName();
    if (circuitFilePath.isEmpty() || top.isEmpty())
        return;
    const PinPlanner::Work kept = planner->work();
    // The reset empties the members: copies go on.
    const QString topFile = circuitFilePath;
    const QStringList files = hdlFiles;
    resetForNewCircuit(topFile, files);
    buildCircuitFromHdl(files, top, &kept);
}

void Placement_GUI::buildCircuitFromHdl(const QStringList& files, const QString& topModule,
                                        const PinPlanner::Work* kept)
{
    resetCircuitOnly();
    setBusy(true);
    emit signalShowMovieWidget(this);
    currentFileType = TCL_FILE_HDL;
    PinPlanner* tools = pinPlannerTools();
    if (!tools->buildCircuitFromHdl(data, files, topModule)) {
        // The circuit open before comes back.
        endCircuitOpening(false);
        finishLoading();
        return;
    }
    circuitFilePath = tools->circuitFilePath;
    circuitName = tools->circuitName;
    hdlFiles = tools->hdlFiles;
    // The dock's unchecked wires of the reading before, by name.
    const QStringList unchecked = kept ? keptCircuit.uncheckedWires : QStringList();
    // A reading again keeps the file its placement came from.
    const QString source = kept ? keptCircuit.placementSource : QString();
    endCircuitOpening(true);
    placementSource = source;
    noteCircuitBase();
    showCircuitName(circuitName);
    finishCircuitLoading();
    tools->placeInstancesByName();
    if (kept) {
        // What the files held of the work still compares by names.
        tools->restoreWork(*kept);
        // The rows show the types and unites given back.
        buildCircuitTree();
        wiresDockWidget->uncheckNames(unchecked);
    } else {
        // A new circuit, placed by name as the chip names its pads.
        markPlacementSaved();
    }
    refreshWiresAfterLoad();
}

void Placement_GUI::refreshWiresAfterLoad()
{
    emit signalShowMovieWidget(this);
    emit signalSetMovieWidgetText(currentFileType, loadedElementCount, QStringLiteral("\n(Finished)"));
    // The load joined its cells to their wires without their geometry.
    scene()->wireSystem()->genLines();
    scene()->rebuildWires();
    scene()->clearActionStack();
    // Wires the dock has unchecked stay hidden.
    wiresDockWidget->applyCheckStates();
    graphicView->update();
    finishLoading();
}

void Placement_GUI::resetCircuit()
{
    resetCircuitOnly();
    circuitData.clearLibraries();
    showCircuitName(openCircuitName());
}

void Placement_GUI::resetCircuitOnly()
{
    circuitFilePath.clear();
    hdlFiles.clear();
    circuitBase.clear();
    placementSource.clear();
    // Cells let their instances go (and the undo history, which names
    // them, is dropped) before the instances are freed; the HDL reading
    // goes after the registry that lists its IO cells.
    infoWidget->clearCell();
    graphicView->resetCells(true);
    circuitDockWidget->clear();
    wiresDockWidget->clear();
    circuitData.clearCircuit();
    planner->clearHdl();
    refreshInfoTables();
}

void Placement_GUI::slotFile_LoadLibrary()
{
    if (circuitData.instances().isEmpty()) {
        errorBox(locale()->messages.Error_TheCircuitWasNotLoadPleaseLoadTheCircuitFirst);
        return;
    }
    const QString path = DialogSeam::getOpenFileName(this, QStringLiteral("Select Tcl library"), QString(),
                                                     QStringLiteral("Tcl (*.tcl);;All(*)"));
    const int access = checkFile(path);
    if (access == 1)
        return;
    if (access != 0) {
        errorBox(locale()->messages.CannotOpenFile1.arg(path));
        return;
    }
    loadTclFile(path, TCL_FILE_LIBRARY);
}

// The File menu's loads of placement, inout, macro and IP files.
void Placement_GUI::loadPlacementKind(const QString& filter, TclFileType type, bool fromCircuitFolder)
{
    const Locale* texts = locale();
    if (circuitData.instances().isEmpty()) {
        errorBox(texts->messages.Error_TheCircuitWasNotLoadPleaseLoadTheCircuitFirst);
        return;
    }
    if (!graphicView->chipLoaded()) {
        errorBox(texts->messages.Error_TheChipWasNotLoadPleaseLoadTheChipFirst);
        return;
    }
    const QString folder =
        fromCircuitFolder && !circuitFilePath.isEmpty() ? QFileInfo(circuitFilePath).absolutePath() : QString();
    const QString path = DialogSeam::getOpenFileName(this, QString(), folder, filter);
    const int access = checkFile(path);
    if (access == 1)
        return;
    if (access != 0) {
        errorBox(texts->messages.CannotOpenFile1.arg(path));
        return;
    }
    if (keepOrClearPlacedInstances())
        loadTclFile(path, type);
}

void Placement_GUI::slotFile_LoadPlacement()
{
    loadPlacementKind(QStringLiteral("Tcl placement (*.place.tcl);;Tcl (*.tcl);;All (*)"), TCL_FILE_PLACEMENT, true);
}

void Placement_GUI::slotFile_LoadInout()
{
    loadPlacementKind(QStringLiteral("Tcl inout (*.inout.tcl);;Tcl (*.tcl);;All (*)"), TCL_FILE_INOUT, false);
}

void Placement_GUI::slotFile_LoadMacro()
{
    loadPlacementKind(QStringLiteral("Tcl macro (*.macro.tcl);;Tcl (*.tcl);;All (*)"), TCL_FILE_MACRO, false);
}

void Placement_GUI::slotFile_LoadIp()
{
    loadPlacementKind(QStringLiteral("IP file (*.ip.tcl);;Tcl (*.tcl);;All (*)"), TCL_FILE_PLACEMENT, false);
}
