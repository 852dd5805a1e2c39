// The main window's placement and IP placement exports and the opening of
// circuits: a Quilda Tcl netlist in the default mode, HDL netlist files
// through the open-files dialog in the pin planner.
#include "Placement_GUI.h"
#include "pinplanner/InoutFiles.h"
#include "pinplanner/PinPlanner.h"

#include "OpenFilesWidget.h"
#include "scene/GraphicScene.h"
#include "tclfiles/AtomicFile.h"
#include "tclfiles/PlacementWriter.h"
#include "varlopanels/CircuitTreeDock.h"
#include "varlopanels/InfoWidget.h"
#include "varlopanels/WiresDock.h"
#include "view/GraphicView.h"

#include "config/KelProjectChip.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/SaveOverQuestion.h"
#include "ui/DialogSeam.h"
#include "ui/messageBox.h"

#include <QFileInfo>

// Success is judged twice here. The noted copy and the saved mark follow `written`, so a file that
// reached the disk with a warning still counts as saved, while the result is true only when no
// problem was reported.
bool Placement_GUI::saveTclFile(const QString& path, const QByteArray& text, SavedPlacement::Kind kind)
{
    bool written = false;
    const QString problem = saveForBox(locale()->messages, path, text, &written);
    if (written) {
        noteFileCopy(path, &text);
        markPlacementSaved(kind);
        // In the pin planner the placement source is an inout file, noted by pinFileWritten, so a
        // placement file is recorded here in the default mode only.
        if (kind == SavedPlacement::PlacementFile && !pinPlanner())
            notePlacementSource(path);
    }
    return saveProblemShown(problem, written);
}

// Remembers what the file held when this window last read or wrote it, which mayWriteOver later
// compares with the disk. After a save the digest comes from the bytes just written; a load passes
// no bytes, and the file's present content is noted before it is sourced.
void Placement_GUI::noteFileCopy(const QString& path, const QByteArray* written)
{
    const QString key = fileIdentity(path);
    DiskCopy copy(maxDigestBytes);
    if (written)
        copy.note(*written, currentFileStamp(path));
    else
        copy.noteCurrent(path);
    fileCopies.insert(key, copy);
}

// Guards the exports against replacing a file that changed on disk since it was noted. A path with
// no noted copy gets no question here and may be written.
bool Placement_GUI::mayWriteOver(const QString& path, TclFileType type)
{
    const auto known = fileCopies.constFind(fileIdentity(path));
    if (known == fileCopies.constEnd())
        return true;
    MessageBoxReporter box(this);
    const Locale* texts = locale();
    const SaveOverAnswer answer =
        askBeforeSaveOver(box, texts, *known, path, texts->messages.Question_PlacementFileChangedOnDiskBeforeSave1);
    // Reload first asks what to do with instances already placed; cancelling there leaves both the
    // file and the placement alone. The type decides which post-load step runs, so each export
    // must pass the type its file is loaded as.
    if (answer == SaveOverAnswer::Reload && keepOrClearPlacedInstances())
        loadTclFile(path, type);
    // Reload gives false as well, so the caller does not export over the file that was just read.
    return answer == SaveOverAnswer::SaveOver;
}

bool Placement_GUI::saveProblemShown(const QString& problem, bool written)
{
    if (problem.isEmpty())
        return true;
    if (written)
        messageBox(this, QMessageBox::Warning, locale()->messages.Warning, problem, locale()->buttons.Ok);
    else
        errorBox(problem);
    return false;
}

bool Placement_GUI::writePlacementFile(const QString& path)
{
    PlacementFileSettings settings;
    settings.circuitName = circuitName;
    settings.when = fileClock();
    settings.pinPlanner = pinPlanner();
    if (currentChip)
        settings.ioTypes = currentChip->chip_io_types;
    return saveTclFile(path, placementFileText(chipCells.groups(), settings), SavedPlacement::PlacementFile);
}

bool Placement_GUI::writeIpPlacementFile(const QString& path)
{
    return saveTclFile(path, ipPlacementFileText(chipCells.groups(), circuitName, fileClock()), SavedPlacement::IpFile);
}

// With circuitFilePath "/work/top.quilda.tcl", circuitName "top" and the suffix ".place.tcl", this
// gives "/work/top.place.tcl". The export slots return before calling it when no circuit is open,
// as there is no folder to start from then.
QString Placement_GUI::circuitFolderPath(const QString& suffix) const
{
    return QFileInfo(circuitFilePath).absolutePath() + QLatin1Char('/') + circuitName + suffix;
}

void Placement_GUI::slotFile_ExportPlacement()
{
    // In the pin planner the placement and inout actions trade their work
    // (their texts and icons are traded too): the first call hands over to
    // the inout export, which calls back here with the flag set.
    if (pinPlanner() && !exportRedirected) {
        // The flag stops the two slots from calling each other without end: the inout slot finds
        // it set, skips its own exchange, clears it and does the inout export.
        exportRedirected = true;
        slotFile_ExportInout();
        return;
    }
    // Cleared before the early returns below, so a cancelled dialog or a missing circuit cannot
    // leave the next call without its exchange.
    exportRedirected = false;
    if (circuitFilePath.isEmpty())
        return;
    const QString start = placementFilePath.isEmpty() ? circuitFolderPath(QStringLiteral(".place.tcl"))
                                                      : placementFilePath;
    const QString path = DialogSeam::getSaveFileName(this, QStringLiteral("Export As"), start,
                                                     QStringLiteral("Tcl place (*.place.tcl);;Tcl (*.tcl);;All (*)"));
    // An empty path means the dialog was cancelled, and the question about a changed file is then
    // not asked.
    if (!path.isEmpty() && mayWriteOver(path, TCL_FILE_PLACEMENT))
        writePlacementFile(path);
}

void Placement_GUI::slotFile_ExportInout()
{
    // The mirror of the placement export's exchange in the pin planner.
    if (pinPlanner() && !exportRedirected) {
        exportRedirected = true;
        slotFile_ExportPlacement();
        return;
    }
    exportRedirected = false;
    if (circuitFilePath.isEmpty())
        return;
    const QString path = DialogSeam::getSaveFileName(
        this, QStringLiteral("Export Inout"), circuitFolderPath(QStringLiteral(".inout.tcl")),
        QStringLiteral("Tcl inout (*.inout.tcl);;Tcl (*.tcl);;All (*)"));
    if (!path.isEmpty() && mayWriteOver(path, TCL_FILE_INOUT))
        writeInoutFile(path);
}

void Placement_GUI::slotFile_ExportMacro()
{
    if (circuitFilePath.isEmpty())
        return;
    const QString path = DialogSeam::getSaveFileName(
        this, QStringLiteral("Export Macro"), circuitFolderPath(QStringLiteral(".macro.tcl")),
        QStringLiteral("Tcl macro (*.macro.tcl);;Tcl (*.tcl);;All (*)"));
    if (!path.isEmpty() && mayWriteOver(path, TCL_FILE_MACRO))
        writeMacroFile(path);
}

// The inout writer makes and saves the text itself, then hands back the bytes and whether the file
// is in place, so pinFileWritten can do the bookkeeping that saveTclFile does for placement files.
bool Placement_GUI::writeInoutFile(const QString& path, bool* written)
{
    bool inPlace = false;
    QByteArray content;
    const QString problem =
        inoutfiles::writeInoutFile(*pinPlannerTools(), path, circuitName, fileClock(), &inPlace, &content);
    return pinFileWritten(path, problem, inPlace, content, SavedPlacement::InoutFile, written);
}

bool Placement_GUI::writeMacroFile(const QString& path, bool* written)
{
    bool inPlace = false;
    QByteArray content;
    const QString problem =
        inoutfiles::writeMacroFile(*pinPlannerTools(), path, circuitName, fileClock(), &inPlace, &content);
    return pinFileWritten(path, problem, inPlace, content, SavedPlacement::MacroFile, written);
}

// `written` is optional and tells whether the file is on disk; the returned value tells whether
// all went without a problem. The two differ when a file was written with a warning, so a caller
// that must know about the disk has to pass the pointer.
bool Placement_GUI::pinFileWritten(const QString& path, const QString& problem, bool inPlace,
                                   const QByteArray& content, SavedPlacement::Kind kind, bool* written)
{
    if (written)
        *written = inPlace;
    if (inPlace) {
        noteFileCopy(path, &content);
        markPlacementSaved(kind);
        // A macro file is marked as saved but does not become the placement source, just as
        // applyPinFile treats a loaded one.
        if (kind == SavedPlacement::InoutFile)
            notePlacementSource(path);
    }
    return saveProblemShown(problem, inPlace);
}

void Placement_GUI::slotFile_ExportIp()
{
    if (circuitFilePath.isEmpty())
        return;
    const QString path = DialogSeam::getSaveFileName(
        this, QStringLiteral("Export As"), circuitFolderPath(QStringLiteral(".ip.place.tcl")),
        QStringLiteral("Tcl ip (*.ip.place.tcl);;Tcl (*.tcl);;All (*)"));
    if (!path.isEmpty() && mayWriteOver(path, TCL_FILE_PLACEMENT))
        writeIpPlacementFile(path);
}

// First half of an opening: the open circuit is moved into keptCircuit and endCircuitOpening later
// drops it or brings it back.
void Placement_GUI::setCircuitAside()
{
    // Starting from an empty record also clears the `failed` mark that an earlier opening may have
    // left.
    keptCircuit = CircuitAside();
    keptCircuit.path = circuitFilePath;
    keptCircuit.name = circuitName;
    keptCircuit.suffix = circuitSuffix;
    keptCircuit.placementPath = placementFilePath;
    keptCircuit.hdlFiles = hdlFiles;
    // Must be read before the wires dock is cleared below, or the user's unchecked wires could not
    // be restored.
    keptCircuit.uncheckedWires = wiresDockWidget->uncheckedNames();
    keptCircuit.circuitBase = circuitBase;
    keptCircuit.placementSource = placementSource;
    infoWidget->clearCell();
    keptCircuit.placement = scene()->setPlacementAside();
    circuitDockWidget->clear();
    wiresDockWidget->clear();
    // The reading goes aside after the registry that lists its IO cells.
    circuitData.setCircuitAside();
    planner->setHdlAside();
    keptCircuit.kept = true;
    refreshInfoTables();
}

// Second half of an opening. It returns true only when the earlier circuit was brought back, which
// tells finishNetlistLoading that the window is already settled. With no opening pending it does
// nothing, so the extra call at the end of slotFile_OpenCircuit has no effect after a load that
// ended the opening itself.
bool Placement_GUI::endCircuitOpening(bool loaded)
{
    if (!keptCircuit.kept)
        return false;
    // The record is taken out and replaced first, so `kept` is already false while the restoring
    // runs and the opening cannot be ended twice.
    CircuitAside kept = std::move(keptCircuit);
    keptCircuit = CircuitAside();
    keptCircuit.failed = !loaded;
    if (loaded) {
        circuitData.dropCircuitAside();
        planner->dropHdlAside();
        return false;
    }
    // Nothing of the opening stays: the circuit set aside comes back as it
    // was (the title never changed).
    resetCircuitOnly();
    // The reverse of setCircuitAside: the HDL reading returns before the registry that lists its
    // IO cells, and the placement comes after both.
    planner->bringHdlBack();
    circuitData.bringCircuitBack();
    circuitFilePath = kept.path;
    circuitName = kept.name;
    circuitSuffix = kept.suffix;
    placementFilePath = kept.placementPath;
    hdlFiles = kept.hdlFiles;
    circuitBase = kept.circuitBase;
    placementSource = kept.placementSource;
    // Copied out now, because the next statement moves the placement away and the selection can be
    // shown only once the tree is rebuilt.
    const QList<CellObject*> selected = kept.placement.selection;
    scene()->bringPlacementBack(std::move(kept.placement));
    setFileActionsEnabled(!circuitData.instances().isEmpty());
    buildCircuitTree();
    refreshInfoTables();
    wiresDockWidget->uncheckNames(kept.uncheckedWires);
    wiresDockWidget->applyCheckStates();
    // The tree's rows exist now: they show the selection again.
    scene()->setSelection(selected, false);
    showCircuitName(openCircuitName());
    graphicView->update();
    return true;
}

// The path decides whether a circuit is open, since resetCircuitOnly clears circuitFilePath but
// leaves circuitName with its old text.
QString Placement_GUI::openCircuitName() const
{
    return circuitFilePath.isEmpty() ? QString() : circuitName;
}

void Placement_GUI::showCircuitName(const QString& name)
{
    setWindowTitle(name.isEmpty() ? QStringLiteral("Varlo") : locale()->mainWindow.Header.arg(name));
    circuitDockWidget->setCircuitName(name);
}

// The order matters: the reset would destroy a circuit not yet set aside. It also empties
// circuitFilePath and hdlFiles before the arguments are used, so callers must pass copies and not
// those members, as readHdlCircuitAgain does.
void Placement_GUI::resetForNewCircuit(const QString& path, const QStringList& files)
{
    setCircuitAside();
    // The library entries stay.
    resetCircuitOnly();
    circuitFilePath = path;
    hdlFiles = files;
    // Only a provisional name: "top.quilda.tcl" gives "top.quilda" here, and finishNetlistLoading
    // shortens it to "top" once the netlist has loaded.
    circuitName = QFileInfo(path).completeBaseName();
    setFileActionsEnabled(false);
}

// In the pin planner this only fills and shows the dialog; the open circuit stays untouched until
// the dialog's signalOk reaches slotOpenFiles.
void Placement_GUI::slotFile_OpenCircuit()
{
    const Locale* texts = locale();
    if (pinPlanner()) {
        const QStringList files = DialogSeam::getOpenFileNames(
            this, QStringLiteral("Open Verilog netlist"), QString(),
            QStringLiteral("Hdl netlist (*.v *.vh *.vlg *.sv *.svh *.vhd *.vhdl);;Verilog netlist (*.v *.vh *.vlg "
                           "*.sv *.svh);;VHDL netlist (*.vhd *.vhdl);;All (*)"));
        if (files.isEmpty())
            return;
        openFilesWidget->setChip(currentChip);
        openFilesWidget->setLibraries(circuitData.pinPlannerLibraries());
        if (openFilesWidget->setFiles(files))
            openFilesWidget->show();
        return;
    }
    const QString path = DialogSeam::getOpenFileName(this, QStringLiteral("Open Tcl netlist"), QString(),
                                                     QStringLiteral("Tesmor netlist (*.quilda.tcl);;Tcl (*.tcl);;All (*)"));
    if (path.isEmpty())
        return;
    if (!circuitFilePath.isEmpty()
        && !askYesNo(texts->messages.Question_DoYouReallyWantToLoad1AllUnsavedChangesWillBeLost.arg(path), this))
        return;
    resetForNewCircuit(path, QStringList());
    circuitSuffix = QFileInfo(path).suffix();
    // The old path is already in keptCircuit, so a failed opening restores it. It has to be empty
    // for finishLibraryLoading to offer the new circuit's own placement file.
    placementFilePath.clear();
    loadTclFile(path, TCL_FILE_NETLIST);
    // A file refused before it was read ends the opening here.
    endCircuitOpening(false);
    offerRecoveredWork();
}

void Placement_GUI::slotOpenFiles(const QStringList& files, const QString& topFile, const QString& topModule,
                                  bool forceClear)
{
    if (!forceClear && !circuitFilePath.isEmpty()
        && !askYesNo(locale()->messages.Question_DoYouReallyWantToLoad1AllUnsavedChangesWillBeLost.arg(
                         files.join(QStringLiteral(",\n"))),
                     this))
        return;
    // The top file stands as the circuit's path until buildCircuitFromHdl replaces it with the one
    // the pin planner reports.
    resetForNewCircuit(topFile, files);
    emit hdlCircuitRequested(files, topModule);
    offerRecoveredWork();
}

void Placement_GUI::createOpenFilesWidget()
{
    openFilesWidget = new OpenFilesWidget(this, data);
    connect(openFilesWidget, &OpenFilesWidget::signalOk, this,
            [this](const QStringList& files, const QString& topFile, const QString& topModule) {
                // forceClear keeps its default value here, as the signal carries only the files,
                // the top file and the top module.
                slotOpenFiles(files, topFile, topModule);
            });
}
