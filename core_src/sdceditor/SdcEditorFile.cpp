// The SDC editor window's file: reading, saving, the questions that keep
// unsaved work, the watch on outside changes, drops and closing.
#include "sdceditor/SdcEditor.h"

#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "programdata/SaveOverQuestion.h"
#include "programdata/SaveProblem.h"
#include "sdceditor/ConstraintEditor.h"
#include "sdceditor/ReferenceBook.h"
#include "ui/DialogSeam.h"
#include "ui/MessageBoxReporter.h"
#include "ui/messageBox.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

namespace {

const QString openFilter =
    QStringLiteral("SDC Files (*.sdc);;Text Files (*.txt);;Text and SDC Files (*.txt *.sdc);;All Files (*)");
const QString saveFilter = QStringLiteral("SDC Files (*.sdc);;Txt Files (*.txt);;All Files (*)");
const QString saveAsFilter = QStringLiteral("SDC Files (*.sdc);;Text Files (*.txt);;All Files (*)");

// The local ".sdc" file a drop carries, or empty.
QString droppedFile(const QMimeData* mime)
{
    // Only the first URL of a drop counts. For a URL that is not a local file toLocalFile gives an
    // empty path, which then fails the suffix test.
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty())
        return QString();
    const QString path = mime->urls().first().toLocalFile();
    return path.endsWith(QLatin1String(".sdc"), Qt::CaseInsensitive) ? path : QString();
}

} // namespace

// The file is read into a separate document first, so a failed read leaves the rows, the path and
// the watch as they were. Only after a good read is the window cleared and the new document moved
// in.
bool SdcEditor::parseSdc(const QString& path)
{
    const Locale& texts = *p_data->getLocale();
    SdcDocument next;
    QString error;
    QByteArray bytes;
    if (!next.readFile(path, &error, &bytes)) {
        messageBox(this, QMessageBox::Critical, texts.messages.Error,
                   texts.messages.CannotOpenFile1.arg(path.toHtmlEscaped()) + QStringLiteral("<br>")
                       + error.toHtmlEscaped(),
                   texts.buttons.Ok);
        return false;
    }
    // Must come before the lines below: clear empties doc, tempFilePath and diskCopy, which they
    // fill again. As path is a reference, a caller must not pass tempFilePath itself, or it would
    // be emptied here.
    clear();
    adoptInProject(path);
    doc = std::move(next);
    diskCopy.note(bytes, currentFileStamp(path));
    refreshTables();
    tempFilePath = path;
    searchConstraints();
    originalFileChanged = false;
    setChangedFileFlag(false);
    dialogUsed = false;
    startFileWatcher();
    setTitle(true);
    return true;
}

// Writes the document and makes path the window's file. Returns true once the bytes are written,
// even if the folder could not be synced; a refused question, a reload or a failed write gives
// false, so callers that are closing or replacing something stop. With adopt false the project
// keeps its own constraint file.
bool SdcEditor::saveFile(const QString& path, bool adopt)
{
    const Locale& texts = *p_data->getLocale();
    // Its own file changed on disk since the window read or wrote it: the
    // change is not written over unasked, whether or not the watch has
    // told the window yet.
    if (!tempFilePath.isEmpty() && sameLocation(path, tempFilePath)) {
        MessageBoxReporter box(this);
        const SaveOverAnswer answer =
            askBeforeSaveOver(box, &texts, diskCopy, path, texts.messages.Question_SdcFileChangedOnDisk1);
        if (answer != SaveOverAnswer::SaveOver) {
            // Answered: activating the window does not ask about it again.
            originalFileChanged = true;
            // Makes reloadQuestion return at once until externalFileChanged sees another change.
            // After Reload, a successful parseSdc resets both flags itself.
            dialogUsed = true;
            if (answer == SaveOverAnswer::Reload)
                parseSdc(path);
            return false;
        }
    }
    QString error;
    bool written = false;
    // The watch pauses so that the window's own write is not reported as an outside change. Both
    // ways out below, failed and written, have to start it again.
    stopFileWatcher();
    // Written but its folder not synced: saved, with a warning.
    const bool synced = doc.writeFile(path, &error, &written);
    const Problem problem = synced ? Problem() : saveProblem(texts, path, error, written);
    if (!written) {
        startFileWatcher();
        messageBox(this, QMessageBox::Critical, problem.title, problem.text, texts.buttons.Ok);
        return false;
    }
    // Set before startFileWatcher, which watches whatever tempFilePath names. The bytes are noted
    // as well, so that a late signal about this write compares as Same in externalFileChanged.
    tempFilePath = path;
    diskCopy.note(doc.toBytes(), currentFileStamp(path));
    startFileWatcher();
    dialogUsed = false;
    originalFileChanged = false;
    setChangedFileFlag(false);
    setTitle(true);
    if (adopt)
        adoptInProject(path);
    // Shown last, when the path, the flags and the watch are already in their saved state.
    if (!synced)
        messageBox(this, QMessageBox::Warning, problem.title, problem.text, texts.buttons.Ok);
    return true;
}

void SdcEditor::adoptInProject(const QString& path)
{
    ProjectBase* project = p_data->getProjectData();
    if (!project)
        return;
    // Compared before the assignment, so reloading or saving the file the project already names
    // does not mark the project as changed.
    if (project->currentConstraintFile != path)
        project->projectChanged = true;
    project->currentConstraintFile = path;
}

// Returns the window to having no file. The project's currentConstraintFile is left alone, so the
// project still names its file afterwards.
void SdcEditor::clear()
{
    closeOpenEditor();
    doc.clear();
    refreshTables();
    stopFileWatcher();
    tempFilePath.clear();
    diskCopy.clear();
    originalFileChanged = false;
    setChangedFileFlag(false);
    setTitle(false);
}

void SdcEditor::closeOpenEditor()
{
    for (ConstraintEditor* editor : editors) {
        // A hidden editor that still has a current record is closed too, so that none goes on with
        // a record while clear empties the document. Null entries are skipped.
        if (editor && (editor->isVisible() || editor->currentRecord()))
            editor->close();
    }
}

// Returns the index of the button: 0 Yes, 1 No, 2 Cancel. maybeSave and settleEdits test these
// numbers, so the order of the buttons cannot change alone.
int SdcEditor::askSave()
{
    const Locale& texts = *p_data->getLocale();
    // Escape and closing the box keep the edits: Cancel.
    return messageBox(this, QMessageBox::Question, texts.messages.Question,
                      texts.messages.Question_ChangesHaveBeenMadeDoYouWantToSaveFile,
                      {texts.buttons.Yes, texts.buttons.No, texts.buttons.Cancel}, 0, 2);
}

// For callers that replace the document next. No returns true but leaves the edits in place, so
// cancelling the file dialog in open afterwards loses nothing. Yes returns true only if the save
// went through.
bool SdcEditor::maybeSave()
{
    if (!fileChanged)
        return true;
    const int answer = askSave();
    if (answer == 2)
        return false;
    return answer == 1 || save(true);
}

// Unlike maybeSave, No gives the edits up at once here, so true means that no unsaved edits are
// left. Cancel, a cancelled file dialog and a failed save all return false and keep them.
bool SdcEditor::settleEdits(bool adopt)
{
    if (!fileChanged)
        return true;
    const int answer = askSave();
    if (answer == 1) {
        dropEdits();
        return true;
    }
    if (answer != 0)
        return false;
    if (adopt)
        return save(true);
    // Goes to saveFile directly, because save would make the file the project's. Without a path
    // the dialog opens with no proposed name, while save builds one from the project.
    QString target = tempFilePath;
    if (target.isEmpty())
        target = DialogSeam::getSaveFileName(this, QStringLiteral("Save Sdc Files"), QString(), saveFilter);
    return !target.isEmpty() && saveFile(target, false);
}

void SdcEditor::dropEdits()
{
    // A copy, because parseSdc clears tempFilePath while it still uses its argument. The isFile
    // test spares the user an error box for a file that is gone; if there is nothing to go back
    // to, the window is emptied.
    const QString path = tempFilePath;
    if (path.isEmpty() || !QFileInfo(path).isFile() || !parseSdc(path))
        clear();
}

bool SdcEditor::mayCloseProject()
{
    return settleEdits(true);
}

// A Yes that saved or a No in mayCloseProject has already reset the changed flag, so the question
// comes again only for edits made since.
void SdcEditor::projectClosing()
{
    // mayCloseProject has asked before the project goes. Edits still here
    // are asked about now and stay unless written or given up.
    if (settleEdits(true))
        clear();
}

void SdcEditor::applyProject()
{
    // Edits kept through a project change (or the same project applied
    // again) may go to their own file, which does not become the new
    // project's; kept, they stay in the window in place of the project's file.
    if (!settleEdits(false))
        return;
    // Cleared before loading, so a project without a constraint file, or with one that cannot be
    // read, leaves an empty window and not the previous rows.
    clear();
    const ProjectBase* project = p_data->getProjectData();
    if (project && !project->currentConstraintFile.isEmpty())
        parseSdc(project->currentConstraintFile);
}

// The window is shown first, so that the question about unsaved edits appears with the window it
// concerns. Unlike open, this reads the file again even if it is already loaded.
bool SdcEditor::openSdcFile(const QString& path)
{
    show();
    raise();
    activateWindow();
    if (!maybeSave())
        return false;
    return parseSdc(path);
}

void SdcEditor::open(bool)
{
    if (!maybeSave())
        return;
    QString start = tempFilePath;
    if (start.isEmpty()) {
        if (const ProjectBase* project = p_data->getProjectData())
            start = project->workingDirectory;
    }
    const QString path = DialogSeam::getOpenFileName(this, QStringLiteral("Open SDC file"), start, openFilter);
    // Choosing the file that is already open does nothing; it is not read again.
    if (path.isEmpty() || path == tempFilePath)
        return;
    parseSdc(path);
}

bool SdcEditor::save(bool)
{
    QString target = tempFilePath;
    // A document without a file gets a name proposed from the project: directory "/work" and
    // project "top" give "/work/top.sdc". Without a project nothing is proposed. The bool argument
    // is ignored.
    if (target.isEmpty()) {
        QString proposed;
        if (const ProjectBase* project = p_data->getProjectData())
            proposed = project->workingDirectory + QLatin1Char('/') + project->projectName + QStringLiteral(".sdc");
        target = DialogSeam::getSaveFileName(this, QStringLiteral("Save Sdc Files"), proposed, saveFilter);
        if (target.isEmpty())
            return false;
    }
    return saveFile(target);
}

// Asks for a name each time, starting from the current path. After a successful save the chosen
// file is the one the window edits and watches.
bool SdcEditor::saveAs(bool)
{
    QString proposed = tempFilePath;
    if (proposed.isEmpty()) {
        if (const ProjectBase* project = p_data->getProjectData())
            proposed = project->workingDirectory + QLatin1Char('/') + project->projectName + QStringLiteral(".sdc");
    }
    const QString target = DialogSeam::getSaveFileName(this, QStringLiteral("Save Sdc Files"), proposed, saveAsFilter);
    if (target.isEmpty())
        return false;
    return saveFile(target);
}

void SdcEditor::startFileWatcher()
{
    if (!fileWatcher) {
        fileWatcher = new QFileSystemWatcher(this);
        connect(fileWatcher, &QFileSystemWatcher::fileChanged, this, &SdcEditor::externalFileChanged);
    }
    // Old paths go first, so at most the current file is watched and the function can be called
    // repeatedly. A missing file is not watched.
    stopFileWatcher();
    if (!tempFilePath.isEmpty() && QFileInfo(tempFilePath).isFile())
        fileWatcher->addPath(tempFilePath);
}

void SdcEditor::stopFileWatcher()
{
    // Qt prints a warning when removePaths is given an empty list, hence the second test.
    if (fileWatcher && !fileWatcher->files().isEmpty())
        fileWatcher->removePaths(fileWatcher->files());
}

void SdcEditor::externalFileChanged(const QString& path)
{
    // Ignores a late signal about a file the window has since left.
    if (path != tempFilePath)
        return;
    // A replaced file is watched anew; the window's own write, or a write
    // of the same bytes, is no change.
    if (diskCopy.compare(path) == DiskCopy::State::Same) {
        startFileWatcher();
        return;
    }
    // Only notes the change; reloadQuestion asks about it once the window is active. Clearing
    // dialogUsed lets a new change be asked about although an earlier one was answered. Qt drops a
    // file that was removed or replaced from the watch, so it is added again.
    originalFileChanged = true;
    dialogUsed = false;
    startFileWatcher();
}

void SdcEditor::reloadQuestion()
{
    if (!isActiveWindow() || !originalFileChanged || dialogUsed)
        return;
    // Set before a box opens, so that a further call during or after the box does not ask the same
    // question again.
    dialogUsed = true;
    const Locale& texts = *p_data->getLocale();
    const QString path = tempFilePath;
    if (QFileInfo(path).isFile()) {
        if (fileChanged) {
            // A reload would drop the edits: Ctrl+S's question.
            MessageBoxReporter box(this);
            const SaveOverAnswer answer =
                askSaveOver(box, &texts, texts.messages.Question_SdcFileChangedOnDisk1, path);
            // Save over it is the answer for the save too.
            if (answer == SaveOverAnswer::SaveOver) {
                // Takes the file as it now stands on disk as the known state, so that the check in
                // saveFile does not find the same change and ask a second time.
                diskCopy.noteCurrent(path);
                save(true);
            } else if (answer == SaveOverAnswer::Reload)
                parseSdc(path);
            return;
        }
        // Escape: No, the rows stay.
        const int answer = messageBox(this, QMessageBox::Question, texts.messages.Question,
                                      texts.messages.Question_FileHasBeenChangedDoYouWnatToReloadIt1.arg(path),
                                      {texts.buttons.Yes, texts.buttons.No}, 0, 1);
        // With No the rows differ from the file on disk, so the window counts as having unsaved
        // changes and closing it will ask about saving.
        if (answer == 0)
            parseSdc(path);
        else
            setChangedFileFlag(true);
        return;
    }
    messageBox(this, QMessageBox::Warning, texts.messages.Warning, texts.messages.FileDeletedOrRemoved1.arg(path),
               texts.buttons.Ok);
    // Unsaved edits stay, to be saved anew; a window without edits empties.
    if (fileChanged)
        stopFileWatcher();
    else
        clear();
}

void SdcEditor::showEvent(QShowEvent* event)
{
    if (QWidget* parent = parentWidget()) {
        parent->setEnabled(false);
        const QRect outer = parent->frameGeometry();
        const QRect own = frameGeometry();
        // Centres the window over its parent: with the parent's centre at x 800 and an own width
        // of 600, the left edge goes to 500.
        move(outer.center().x() - own.width() / 2, outer.center().y() - own.height() / 2);
    }
    if (referenceBook)
        referenceBook->setEnabled(true);
    // Must follow the disabling of the parent, which in Qt also disables its child windows;
    // otherwise this window would take no input.
    setEnabled(true);
    setTitle(true);
    QWidget::showEvent(event);
}

void SdcEditor::closeEvent(QCloseEvent* event)
{
    if (!settleEdits(true)) {
        event->ignore();
        return;
    }
    // Undoes the disabling in showEvent. A refused close has returned above, so the parent stays
    // disabled as long as the window is open.
    if (QWidget* parent = parentWidget())
        parent->setEnabled(true);
    // A disk change that is still pending may be asked about again when the window is next shown.
    dialogUsed = false;
    closeOpenEditor();
    if (referenceBook)
        referenceBook->close();
    event->accept();
}

void SdcEditor::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void SdcEditor::dropEvent(QDropEvent* event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty() || path == tempFilePath)
        return;
    event->acceptProposedAction();
    // With unsaved edits the save question stands in for the replace question, so the user answers
    // one box, not two.
    if (fileChanged) {
        if (maybeSave())
            parseSdc(path);
        return;
    }
    const Locale& texts = *p_data->getLocale();
    if (messageBox(this, QMessageBox::Question, texts.messages.Question,
                   texts.messages.Question_AnotherFileIsOpenReplaceIt, {texts.buttons.Yes, texts.buttons.Cancel}, 0, 1)
        == 0)
        parseSdc(path);
}
