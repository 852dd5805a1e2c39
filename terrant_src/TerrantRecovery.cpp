/*
 * Decides which copies of an earlier run are offered and where accepted work goes. offer() filters
 * the store's entries, asks one question about them all and passes each to restore(), which picks
 * the target by kind. When the file changed or the target holds other work, restoreBeside() takes
 * over with a new tab. Editor tabs are filled through restoreInto(), while the SDC, style-sheet
 * and block wizard windows take the entry by name themselves. offer() also sets `window`, which
 * tellFailure() needs.
 */
#include "TerrantRecovery.h"

#include "ZK_GUI.h"

#include "consolepanel/ConsoleWidget.h"
#include "editor/SCodeEditor.h"
#include "editortabs/EditorWidget.h"
#include "editortabs/MainTabWidget.h"
#include "foundation/RegularFile.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "recovery/RecoveryQuestion.h"
#include "recovery/RecoveryWriter.h"
#include "sdceditor/SdcEditor.h"
#include "sdceditor/SdcEditorWindows.h"
#include "sharedwindows/StylesheetWindow.h"
#include "toolwindows/AllSettingsWindow.h"
#include "toolwindows/AppSettings.h"
#include "ui/MessageBoxReporter.h"
#include "wizards/BlockWizardWindow.h"
#include "wizards/WizardWindows.h"
#include "workspace/WindowSet.h"

#include <QApplication>
#include <QFileInfo>
#include <QStatusBar>

using recovery::RecoveryCopy;
using recovery::RecoveryStore;
using recovery::RecoveryWriter;

namespace {

// The same name goes to install() and leftBehind(), so that a run finds the copies of an earlier
// one. The kinds below are matched against copies of earlier runs too: after renaming one, offer()
// would skip the old copies.
const QString kProgram = QStringLiteral("terrant");
const QString kEditor = QStringLiteral("editor");
const QString kSdc = QStringLiteral("sdc");
const QString kStyleSheet = QStringLiteral("stylesheet");
const QString kBlockCell = QStringLiteral("blockcell");

// Resolves symbolic links, so that two spellings of one file compare equal. canonicalFilePath() is
// empty for a file that does not exist, hence the absolute path as a substitute.
QString realPath(const QString& path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QFileInfo(path).absoluteFilePath() : real;
}

// Null as soon as one link of the chain is missing; restore() then uses a tab instead.
StylesheetWindow* styleSheetWindow(const ZK_GUI* gui)
{
    AllSettingsWindow* settings = gui->settingsWindow();
    AppSettings* app = settings ? settings->appSettings() : nullptr;
    return app ? app->stylesheetWindow() : nullptr;
}

} // namespace

// Keeps the result of the disk check with its entry, so that restore() acts on the same state the
// question showed.
struct TerrantRecovery::Offer {
    RecoveryStore::Entry entry;
    bool changedOnDisk = false;
};

TerrantRecovery::TerrantRecovery(ProgramData* data, QObject* parent)
    : QObject(parent)
    , programData(data)
    , writer(RecoveryWriter::install(data, kProgram))
{
    connect(writer, &RecoveryWriter::copyFailed, this, &TerrantRecovery::tellFailure);
}

void TerrantRecovery::tellFailure(const QString& folder, const QString& reason)
{
    const QString text = programData->getLocale()->recovery.CopyNotWritten12.arg(folder, reason);
    // Null until the first offer(), and again once the window is destroyed, as it is a QPointer.
    if (!window)
        return;
    // Qualified, so that a statusBar member of ZK_GUI itself would not be picked.
    window->QMainWindow::statusBar()->showMessage(text);
    if (ConsoleWidget* console = window->console())
        console->printToOutput(text);
}

QString TerrantRecovery::documentName(const RecoveryCopy& copy) const
{
    const LocaleRecovery& t = programData->getLocale()->recovery;
    if (copy.kind == kSdc)
        return t.SdcEditor1.arg(copy.path.isEmpty() ? QStringLiteral("(?)") : copy.path);
    if (copy.kind == kStyleSheet)
        return copy.path.isEmpty() ? t.StyleSheet : t.StyleSheet1.arg(copy.path);
    if (copy.kind == kBlockCell)
        return t.BlockCell1.arg(copy.title);
    if (!copy.path.isEmpty())
        return copy.path;
    // A tab titled "Tab 2" of project "/w/my.cpu.prj" is named with "Tab 2" and "my.cpu": only the
    // last suffix is cut.
    return copy.project.isEmpty() ? t.UnnamedTab1.arg(copy.title)
                                  : t.UnnamedTab12.arg(copy.title, QFileInfo(copy.project).completeBaseName());
}

bool TerrantRecovery::changedOnDisk(const RecoveryCopy& copy) const
{
    // Without a recorded base there is nothing to compare with, so the copy counts as unchanged.
    if (copy.base.isEmpty())
        return false;
    // The sheet in force when the window was shown.
    if (copy.kind == kStyleSheet && copy.path.isEmpty())
        return !recovery::baseMatches(copy.base, qApp->styleSheet().toUtf8());
    QByteArray bytes;
    QString reason;
    // Gone, unreadable or too large to digest: it cannot be shown the same.
    return !readRegularFile(copy.path, SCodeEditor::maxDigestBytes, &bytes, &reason)
           || !recovery::baseMatches(copy.base, bytes);
}

void TerrantRecovery::offer(ZK_GUI* gui)
{
    if (!writer || !gui)
        return;
    window = gui;
    const ProjectBase* project = programData->getProjectData();
    // With no project open this is empty, so just the copies that belong to no project pass the
    // filter below.
    const QString projectPath = project ? project->fullPath : QString();
    QList<Offer> offers;
    QList<recovery::OfferedCopy> listed;
    for (const RecoveryStore::Entry& entry : writer->store().leftBehind(kProgram)) {
        const RecoveryCopy& copy = entry.copy;
        // Another project's copies wait for its opening; kinds of other
        // versions for a program that knows them.
        if (writer->deferred().contains(entry.name) || (!copy.project.isEmpty() && copy.project != projectPath)
            || !QStringList{kEditor, kSdc, kStyleSheet, kBlockCell}.contains(copy.kind))
            continue;
        Offer offer{entry, changedOnDisk(copy)};
        offers << offer;
        listed << recovery::OfferedCopy{documentName(copy), copy.changed, offer.changedOnDisk};
    }
    if (offers.isEmpty())
        return;
    const Locale& texts = *programData->getLocale();
    MessageBoxReporter box(gui);
    const recovery::OfferAnswer answer = recovery::offerAnswer(box.report(recovery::recoveryQuestion(texts, listed)));
    if (answer == recovery::OfferAnswer::Later) {
        // The copies stay in the store; the names noted here make later calls of offer() in this
        // run skip them.
        for (const Offer& offer : offers)
            writer->deferred().insert(offer.entry.name);
        return;
    }
    if (answer == recovery::OfferAnswer::Discard) {
        // Removes just the copies listed in the question; those filtered out above stay.
        for (const Offer& offer : offers)
            writer->store().remove(offer.entry.name);
        return;
    }
    QStringList failed;
    // One failure does not stop the rest: the reasons are gathered and shown in a single box.
    // Names and reasons are escaped because the lines are joined with <br>, and a "<" in a path
    // would otherwise be read as markup.
    for (const Offer& offer : offers) {
        QString reason;
        if (!restore(gui, offer, &reason))
            failed << texts.recovery.NotRestored12.arg(documentName(offer.entry.copy).toHtmlEscaped(),
                                                      reason.toHtmlEscaped());
    }
    if (!failed.isEmpty()) {
        Problem problem;
        problem.title = texts.messages.Warning;
        problem.text = failed.join(QStringLiteral("<br>"));
        problem.buttons = QStringList{texts.buttons.Ok};
        box.report(problem);
    }
}

bool TerrantRecovery::restoreInto(ZK_GUI* gui, EditorWidget* page, const QString& entry, QString* reason)
{
    RecoveryCopy copy;
    // Comes first because it fills `copy`, whose content is shown next; on failure the page's text
    // is not touched here.
    if (!page->recovery()->adopt(entry, &copy, reason))
        return false;
    page->getEditor()->showRecoveredText(copy.content);
    // Looks at the current editor, not at `page`, so the page must already be the current tab.
    gui->editorTabs()->checkEditAndSave(gui->editorTabs()->getCurrentEditor());
    page->recovery()->writeNow();
    return true;
}

bool TerrantRecovery::restoreBeside(ZK_GUI* gui, const Offer& offer, QString* reason)
{
    const RecoveryCopy& copy = offer.entry.copy;
    MainTabWidget* tabs = gui->editorTabs();
    // The file as it is now, in its tab: nothing is replaced.
    if (!copy.path.isEmpty() && copy.kind == kEditor && QFileInfo(copy.path).isFile())
        tabs->openFileInTab(copy.path, false, -1, -1);
    const LocaleRecovery& t = programData->getLocale()->recovery;
    // For "/w/alu.v" this is "alu.v"; without a path, a style sheet gets its translated name, and
    // other kinds their title or "(?)".
    const QString name = !copy.path.isEmpty() ? QFileInfo(copy.path).fileName()
                         : copy.kind == kStyleSheet ? t.StyleSheet
                         : copy.title.isEmpty()     ? QStringLiteral("(?)")
                                                    : copy.title;
    EditorWidget* page = tabs->openUnnamedTab(t.RecoveredTitle1.arg(name));
    if (!page)
        return false;
    if (restoreInto(gui, page, offer.entry.name, reason))
        return true;
    // Takes away the tab opened above, so a failed restore leaves no empty one behind.
    tabs->closeTab(tabs->indexOf(page), true);
    return false;
}

bool TerrantRecovery::restore(ZK_GUI* gui, const Offer& offer, QString* reason)
{
    const RecoveryCopy& copy = offer.entry.copy;
    MainTabWidget* tabs = gui->editorTabs();
    // Checked before the kind, so a changed base sends any copy to a tab.
    if (offer.changedOnDisk)
        return restoreBeside(gui, offer, reason);
    if (copy.kind == kEditor) {
        if (copy.path.isEmpty()) {
            EditorWidget* page = tabs->openUnnamedTab(copy.title);
            if (!page)
                return false;
            if (restoreInto(gui, page, offer.entry.name, reason))
                return true;
            tabs->closeTab(tabs->indexOf(page), true);
            return false;
        }
        int index = -1;
        // Stops at the first match. Unnamed tabs are passed over, and copy.path is compared as
        // stored, so it matches only in resolved form.
        for (int i = 0; i < tabs->count() && index < 0; ++i)
            if (!tabs->getEditor(i)->filename().isEmpty() && realPath(tabs->getEditor(i)->filename()) == copy.path)
                index = i;
        // If the file cannot be opened, the index stays -1 and the copy goes beside it.
        if (index < 0) {
            tabs->openFileInTab(copy.path, false, -1, -1);
            index = tabs->indexOfFile(copy.path);
        }
        // A tab with edits of this run keeps them: the copy goes beside it.
        if (index < 0 || tabs->isModified(index))
            return restoreBeside(gui, offer, reason);
        // Must precede restoreInto(), which checks the current editor.
        tabs->setCurrentIndex(index);
        return restoreInto(gui, tabs->getPage(index), offer.entry.name, reason);
    }
    if (copy.kind == kSdc) {
        auto* sdc = gui->registeredWindows().window<SdcEditor>(QLatin1String(kSdcEditorWindowId));
        // Two empty paths count as the same file: a copy of unnamed SDC text fits an editor
        // without a file. A missing window gives false, which keeps the next test from using the
        // null pointer.
        const bool sameFile = sdc && (copy.path.isEmpty() ? sdc->filePath().isEmpty()
                                                          : !sdc->filePath().isEmpty() && realPath(sdc->filePath()) == copy.path);
        if (!sameFile || sdc->isFileChanged())
            return restoreBeside(gui, offer, reason);
        return sdc->restoreRecovered(offer.entry.name, reason);
    }
    if (copy.kind == kStyleSheet) {
        StylesheetWindow* sheet = styleSheetWindow(gui);
        // Edits count only while the window is visible; a hidden one is filled even if its editor
        // is marked modified.
        if (!sheet || (sheet->isVisible() && sheet->codeEditor()->isModified()))
            return restoreBeside(gui, offer, reason);
        return sheet->restoreRecovered(offer.entry.name, copy.path, reason);
    }
    // Only block cells get here, as offer() admits just the four kinds.
    auto* wizard = gui->registeredWindows().window<BlockWizardWindow>(QLatin1String(kBlockWizardWindowId));
    if (!wizard) {
        *reason = QStringLiteral("the block wizard is not there");
        return false;
    }
    // Its cell of this run, or of a copy restored before, stays.
    if (wizard->holdsWork())
        return restoreBeside(gui, offer, reason);
    return wizard->restoreRecovered(offer.entry.name, reason);
}
