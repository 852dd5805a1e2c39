// The main window's chip: choosing it from the Chip menu or opening it from
// files, the post-load steps of the index, place and external-name files,
// and the chip information window.
#include "Placement_GUI.h"
#include "VarloActions.h"

#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipFiles.h"
#include "varlopanels/ChipInfoWidget.h"
#include "view/GraphicView.h"

#include "config/KelProjectChip.h"
#include "console/qtclconsole.h"
#include "foundation/commandsHandler.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "ui/DialogSeam.h"

#include <QAction>

// Switches the window to another chip and carries the load through its stages. A chip comes from
// the Chip menu or from a file picked by the user; the index script runs before the place script,
// and an external-name script comes last when there is one. The finish methods take over after a
// script has run: they read lastTclResult and currentFilePath, then start the next script or end
// in finishChipLoading. currentChip steers them, because null means that companion files are
// derived from the path instead of the chip's record.
void Placement_GUI::slotChip_ChipSelected()
{
    chipSelected(qobject_cast<QAction*>(sender()));
}

void Placement_GUI::chipSelected(QAction* action)
{
    if (!action)
        return;
    KelProjectChip* chip = data->getKelProjectChipByName(action->text());
    if (!chip)
        return;
    const Locale* texts = locale();
    const bool hadChip = currentChip != nullptr;
    if (hadChip
        && !askYesNo(texts->messages.Question_DoYouReallyWantToLoad1AllUnsavedChangesWillBeLost.arg(chip->chip_name),
                     nullptr)) {
        action->setChecked(false);
        return;
    }
    // A chip whose index cannot be read is not taken: the open chip stays.
    if (checkFile(chip->chip_index) != 0) {
        errorBox(texts->messages.CannotOpenFile1.arg(chip->chip_index));
        checkChipActions();
        return;
    }
    if (hadChip) {
        // The circuit survives a switch within one chip family, except in pin planner mode. The
        // comparison needs the old chip, so it must run before currentChip is assigned.
        if (pinPlanner() || chip->chip_family != currentChip->chip_family) {
            resetCircuit();
            setFileActionsEnabled(false);
        }
        placementFilePath.clear();
        console->clear();
        console->displayPrompt();
    }
    currentChip = chip;
    currentCore = data->getKelProjectByChipName(chip->chip_name);
    setBusy(true);
    resetChipView();
    for (QAction* other : chipActions)
        other->setChecked(other == action);
    chipCells.setNotEditableCells(chip->chip_not_editable_cells);
    if (hadChip)
        CommandsHandler::getInstance()->unsetUserVars();
    loadTclFile(chip->chip_index, TCL_FILE_CHIP_INDEX);
}

void Placement_GUI::slotChip_OpenChipFromFile()
{
    const QString path =
        DialogSeam::getOpenFileName(nullptr, QString(), QString(),
                                    QStringLiteral("Chip file (*.index.tcl *.place.tcl);; Tcl (*.tcl);; All (*)"));
    if (path.isEmpty())
        return;
    const Locale* texts = locale();
    const bool isIndex = path.endsWith(QLatin1String(".index.tcl"));
    if (!isIndex && !path.endsWith(QLatin1String(".place.tcl"))) {
        if (checkFile(path) != 0)
            errorBox(texts->messages.CannotOpenFile1.arg(path));
        else
            loadTclFile(path, TCL_FILE_CHIP_PLACE);
        return;
    }
    const ChipFiles files(path);
    QString index = files.index;
    const int indexCheck = checkFile(files.index);
    const int placeCheck = checkFile(files.place);
    // For a chosen place file the index is optional. Result 3 still stops the load, while another
    // nonzero result empties the path, so the place file is loaded directly at the end.
    if (!isIndex) {
        if (indexCheck == 3) {
            errorBox(texts->messages.CannotOpenFile1.arg(files.index));
            return;
        }
        if (indexCheck != 0)
            index.clear();
    }
    if (placeCheck != 0) {
        errorBox(texts->messages.CannotOpenFile1.arg(files.place));
        return;
    }
    // Another chip: the circuit and its placement go with the open one.
    if (!mayDropPlacementWork(texts->messages.Question_DoYouReallyWantToLoad1AllUnsavedChangesWillBeLost.arg(path)))
        return;
    // Nothing has been changed up to here, so a refusal or an unreadable place file leaves the
    // open chip as it was.
    resetCircuit();
    placementFilePath.clear();
    currentCore = nullptr;
    // With no chip record, finishChipIndexLoading and finishChipPlaceLoading work out the
    // companion paths from the loaded file's path.
    currentChip = nullptr;
    for (QAction* action : chipActions)
        action->setChecked(false);
    chipCells.setNotEditableCells({});
    setBusy(true);
    resetChipView();
    if (!index.isEmpty())
        loadTclFile(index, TCL_FILE_CHIP_INDEX);
    else
        loadTclFile(files.place, TCL_FILE_CHIP_PLACE);
}

void Placement_GUI::slotChip_CurrentChipInfo()
{
    // The window gets a function instead of a pointer, so a later call yields the chip that is
    // current then, or null for a chip opened from a file.
    auto* info = new ChipInfoWidget([this]() -> const KelProjectChip* { return currentChip; }, &chipCells, locale());
    info->setAttribute(Qt::WA_DeleteOnClose);
    info->setWindowTitle(locale()->chipInfo.Header);
    info->show();
}

void Placement_GUI::finishChipIndexLoading()
{
    const Locale* texts = locale();
    if (*lastTclResult != 0) {
        errorBox(texts->messages.Error_ExecutingFailed1.arg(currentFilePath));
        finishChipLoading();
        return;
    }
    if (!currentChip) {
        const QString place = ChipFiles(currentFilePath).place;
        if (checkFile(place) == 0) {
            loadTclFile(place, TCL_FILE_CHIP_PLACE);
        } else {
            errorBox(texts->messages.CannotOpenFile1.arg(place));
            finishChipLoading();
        }
        return;
    }
    // 0 hands over to the place file, whose own finish step ends the load. 1 is passed over
    // without a message, other results are reported, and both end the load here.
    switch (checkFile(currentChip->chip_place)) {
    case 0: loadTclFile(currentChip->chip_place, TCL_FILE_CHIP_PLACE); return;
    case 1: break;
    default: errorBox(texts->messages.CannotOpenFile1.arg(currentChip->chip_place)); break;
    }
    finishChipLoading();
}

void Placement_GUI::finishChipPlaceLoading()
{
    const Locale* texts = locale();
    // Copied because the path is needed again after finishChipLoading, so the lookup below does
    // not depend on currentFilePath staying the same.
    const QString placePath = currentFilePath;
    chipPlacePath = placePath;
    if (*lastTclResult != 0)
        errorBox(texts->messages.Error_ExecutingFailed1.arg(currentFilePath));
    else
        graphicView->initChipView();
    finishChipLoading();

    // External names, also after a failed place file. The array of an
    // earlier file is dropped first, so its names never reach this chip.
    QString ext;
    if (currentChip) {
        switch (checkFile(currentChip->chip_ext)) {
        case 0: ext = currentChip->chip_ext; break;
        case 1: break;
        default: errorBox(texts->messages.CannotOpenFile1.arg(currentChip->chip_ext)); break;
        }
    } else {
        const QString named = ChipFiles(placePath).ext;
        if (checkFile(named) == 0)
            ext = named;
    }
    if (ext.isEmpty())
        return;
    Tcl_UnsetVar(interp, "ZkExtMap", TCL_GLOBAL_ONLY);
    loadTclFile(ext, TCL_FILE_EXT_MAP);
}

void Placement_GUI::applyExtMapFile()
{
    const Locale* texts = locale();
    if (*lastTclResult == 1) {
        errorBox(texts->messages.Error_ExecutingFailed1.arg(currentFilePath));
        finishChipLoading();
        return;
    }
    Tcl_Obj* words[3] = {Tcl_NewStringObj("array", -1), Tcl_NewStringObj("get", -1),
                         Tcl_NewStringObj("ZkExtMap", -1)};
    // New Tcl objects start with a reference count of zero, and Tcl_EvalObjv requires its caller
    // to hold references to the words during the call.
    for (Tcl_Obj* word : words)
        Tcl_IncrRefCount(word);
    int count = 0;
    Tcl_Obj** elements = nullptr;
    bool ok = Tcl_EvalObjv(interp, 3, words, TCL_EVAL_GLOBAL) == TCL_OK;
    Tcl_Obj* pairs = Tcl_GetObjResult(interp);
    // Held because elements will point into this list, and the interpreter may replace its result
    // at the next call. After a failed evaluation this is the error text, which the short circuit
    // below keeps from being parsed as a list.
    Tcl_IncrRefCount(pairs);
    ok = ok && Tcl_ListObjGetElements(interp, pairs, &count, &elements) == TCL_OK;
    for (Tcl_Obj* word : words)
        Tcl_DecrRefCount(word);
    if (!ok) {
        Tcl_DecrRefCount(pairs);
        errorBox(texts->messages.Error_ExecutingFailed1.arg(currentFilePath));
        finishChipLoading();
        return;
    }
    // The list holds keys and values in turn: with 4 elements, i takes 0 and 2. An array that does
    // not exist gives an empty list, so no names are added and the load still finishes normally.
    for (int i = 0; i + 1 < count; i += 2)
        chipCells.addExternalName(QString::fromUtf8(Tcl_GetString(elements[i])), QString::fromUtf8(Tcl_GetString(elements[i + 1])));
    Tcl_DecrRefCount(pairs);
    Tcl_ResetResult(interp);
    if (pinPlanner())
        loadStandardLibraries();
    finishChipLoading();
}

// Common end of the index, place and external-name stages. A chip with an external-name file
// passes through twice, once after the place file and again after the names, so the steps here
// must bear repetition.
void Placement_GUI::finishChipLoading()
{
    emit signalSetMovieWidgetText(currentFileType, loadedElementCount, QStringLiteral("\n(Finished)"));
    // A chip read anew drops the placement (the user was asked): nothing
    // placed is nothing unsaved.
    if (scene()->occupiedCells.isEmpty())
        markPlacementSaved();
    if (currentChip)
        checkChipActions();
    buildCircuitTree();
    setChipActionStates(*lastTclResult == 0);
    setFileActionsEnabled(!circuitData.instances().isEmpty());
    if (hasInstancesWithoutLibrary())
        offerStandardLibraries();
    actionSet->libraryReference->setVisible(currentChip && !currentChip->chip_library_reference.isEmpty());
    finishLoading();
}
