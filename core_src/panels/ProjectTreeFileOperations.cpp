// The project tree's file operations: add, create, remove and delete files,
// search in a file, show its folder and the automatic folder update.
#include "panels/ProjectTreeWidget.h"

#include "editor/HeaderBanner.h"
#include "editor/SaveFileDialog.h"
#include "foundation/utils.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "locale/Locale.h"
#include "panels/PanelSupport.h"
#include "panels/ProjectTreeItem.h"
#include "panels/SourceFileRules.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "project/ProjectSession.h"
#include "sources/SubDirectory.h"
#include "sources/SubDirectoryData.h"
#include "ui/DetailedMessageBox.h"
#include "ui/DialogSeam.h"
#include "ui/messageBox.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

// Gives an empty string without a project or a top module. Callers put the name into file patterns
// through replaceTopModule().
QString ProjectTreeWidget::topModuleName() const
{
    ProjectData* current = project();
    HdlConstruction* top = current ? current->getTopModule() : nullptr;
    return top ? top->name : QString();
}

// ---- Adding ----------------------------------------------------------------

void ProjectTreeWidget::addFile(const QString& path, ProjectTreeItem* parent, int ignoreLevel)
{
    // Level 0 is a user's choice: it reports a missing file and one already in the project. Level
    // 2 is the automatic update and shows no message. Levels other than 0 skip the project-wide
    // check, leaving only the check of the folder itself.
    ProjectData* current = project();
    if (!current)
        return;
    const Locale* texts = programData->getLocale();
    if (!QFileInfo::exists(path)) {
        if (ignoreLevel != 2)
            showBox(QMessageBox::Critical, texts->messages.Error, texts->messages.FileNotExist1.arg(path));
        return;
    }
    if (ignoreLevel == 0 && current->isFileAlreadyInProject(path)) {
        showBox(QMessageBox::Warning, texts->messages.Warning, texts->messages.FileAlreadyAddedToProject1.arg(path));
        return;
    }
    SubDirectory* dir = parent && parent->type() == DirItem ? parent->dirData() : nullptr;
    if (dir && dir->_files.contains(path))
        return;
    bool taken = false;
    if (dir) {
        // The top module is remembered because adding a file can change it; comparing the pointers
        // afterwards limits the signal to a real change.
        HdlConstruction* topBefore = current->getTopModule();
        // The automatic update (level 2) finds files; it does not choose
        // them: one leading out of the folder waits for the next opening's
        // question before it is backed up.
        ProjectSession::of(programData)->addFile(folderKindName(dir), path, ignoreLevel != 2);
        // Read back from the folder instead of assumed, since the session decides whether the file
        // is listed.
        taken = dir->_files.contains(path);
        // Only additions to "hdl" are announced, and before the tree is rebuilt.
        if (folderKindName(dir) == QLatin1String("hdl"))
            emit signalFileAdded(dir->getFileDataByPath(path), dir);
        if (current->getTopModule() != topBefore)
            emit signalTopChanged();
        regenerate();
    }
    // The automatic update saves only what it changed: its own save would
    // otherwise wake the folder watch again.
    if (ignoreLevel != 2 || taken)
        current->save();
}

// Writes to any open device, which lets slotAddNewFile() build the whole text in memory before a
// file exists.
void ProjectTreeWidget::addHeaderInfo(QIODevice& file, FileType type)
{
    for (const QString& line : headerBannerLines(type, QDateTime::currentDateTime()))
        file.write(line.toUtf8());
}

void ProjectTreeWidget::addCodeTemplate(QIODevice& file, FileType type, QString name)
{
    file.write(codeTemplateText(type, name).toUtf8());
}

void ProjectTreeWidget::slotAddNewFile()
{
    auto* node = static_cast<ProjectTreeItem*>(currentItem());
    ProjectData* current = project();
    if (!node || node->type() != DirItem || !current)
        return;
    const Locale* texts = programData->getLocale();
    // Another round follows when the chosen file is already listed or cannot be created. A
    // cancelled dialog, a forbidden character in the path or success ends the loop.
    for (;;) {
        SubDirectory* dir = node->dirData();
        if (!dir || !dir->data())
            return;
        // A copy taken before the dialog opens, so the check after it does not reach through the
        // folder pointer again.
        const QStringList listed = dir->_files;
        QString filter;
        for (const QString& pattern : dir->data()->extensions)
            filter += filterEntry(replaceTopModule(pattern, topModuleName()));
        filter += QStringLiteral("All (*)");
        QString path;
        {
            // The inner block destroys the dialog before the main window is activated.
            SaveFileDialog dialog(this);
            path = dialog.getFileName(QStringLiteral("Save Files"), current->workingDirectory, filter);
        }
        if (parentWidget())
            parentWidget()->window()->activateWindow();
        if (path.isEmpty())
            return;
        if (listed.contains(path)) {
            showBox(QMessageBox::Warning, texts->messages.Warning,
                    texts->messages.FileAlreadyAddedToProject1.arg(path));
            continue;
        }
        if (!pathCharactersAllowed(path)) {
            showBox(QMessageBox::Critical, texts->messages.Error, texts->messages.InvalidSymbols1.arg(path));
            return;
        }
        // Stays empty for an unknown suffix, in which case an empty file is created.
        QByteArray text;
        const FileType type = fileTypeBySuffix(path);
        if (type != UnknownFileType) {
            QBuffer buffer(&text);
            buffer.open(QIODevice::WriteOnly);
            addHeaderInfo(buffer, type);
            // The template gets the file name up to its first dot: "uart.tb.v" gives "uart".
            addCodeTemplate(buffer, type, QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0));
        }
        ProjectSession* session = ProjectSession::of(programData);
        QString reason;
        // The file must be on disk before addFile() is called, because that refuses a path that
        // does not exist.
        if (session && session->createFile(path, text, &reason)) {
            addFile(path, node, 0);
            emit signalOpenFile(path, QString());
            return;
        }
        // The message is rich text because of the line break tag, so the reason is escaped to be
        // shown literally.
        showBox(QMessageBox::Warning, texts->messages.Warning,
                texts->messages.FileCannotBeCreated1.arg(path) + QStringLiteral("<br>") + reason.toHtmlEscaped());
    }
}

void ProjectTreeWidget::slotAddExistingFile()
{
    auto* node = static_cast<ProjectTreeItem*>(currentItem());
    ProjectData* current = project();
    if (!node || node->type() != DirItem || !current)
        return;
    SubDirectory* dir = node->dirData();
    if (!dir || !dir->data())
        return;
    const QStringList patterns = dir->data()->extensions;
    QString filter;
    // One entry for all the folder's patterns comes before the single ones: an item "HDL" with *.v
    // and *.sv gives "HDL(*.v *.sv);;". The two semicolons separate entries in Qt's filter syntax.
    if (!patterns.isEmpty())
        filter += QStringLiteral("%1(%2);;").arg(node->text(0), patterns.join(QLatin1Char(' ')));
    for (const QString& pattern : patterns)
        filter += filterEntry(replaceTopModule(pattern, topModuleName()));
    filter += QStringLiteral("All (*)");
    const QStringList paths =
        DialogSeam::getOpenFileNames(this, QStringLiteral("Select files"), current->lastDir, filter);
    if (paths.isEmpty())
        return;
    addPaths(paths, node);
}

void ProjectTreeWidget::addPaths(QStringList paths, ProjectTreeItem* folderItem)
{
    ProjectData* current = project();
    SubDirectory* dir = folderItem->dirData();
    if (!current || !dir || !dir->data() || paths.isEmpty())
        return;
    // A file moved from another folder leaves it before it is added here; a
    // file that only looks gone (the project's folder away) would be lost.
    const ProjectSession* session = ProjectSession::of(programData);
    if (session && session->reportRootProblem())
        return;
    const Locale* texts = programData->getLocale();
    // The loop runs over a copy because it appends to the list itself, and so that files found in
    // a folder are not examined again.
    const QStringList chosen = paths;
    for (const QString& path : chosen) {
        if (!QFileInfo(path).isDir())
            continue;
        // Answer 0 takes the files of this folder alone and 1 those of its sub-folders too. Cancel
        // adds nothing from this folder, but the other paths still go on.
        const int answer = messageBox(nullptr, QMessageBox::Question, texts->messages.Question,
                                      texts->messages.Question_DirectoryContainsOtherDirectories1.arg(path),
                                      texts->buttons.OnlyThisDir, texts->buttons.Recursively, texts->buttons.Cancel);
        if (answer == 0)
            paths << getFiles(QDir(path), false);
        else if (answer == 1)
            paths << getFiles(QDir(path), true);
    }
    const QStringList patterns = dir->data()->extensions;
    const QStringList kept = filterPaths(paths, folderExpression(patterns, topModuleName()));
    // A shorter list means that some paths did not fit the folder. The user is told the supported
    // suffixes, for example ".v, .sv" from *.v and *.sv, and the fitting files are still added.
    if (kept.size() < paths.size()) {
        const QString supported = patterns.join(QStringLiteral(", ")).remove(QLatin1Char('*'));
        showBox(QMessageBox::Warning, texts->messages.Warning,
                texts->messages.Warning_UnsupportedFileFormatsAreInGivenFilesList1.arg(supported));
    }
    if (kept.isEmpty())
        return;
    // Becomes the starting folder of the next file dialog in slotAddExistingFile().
    current->lastDir = QFileInfo(kept.first()).absolutePath();
    for (const QString& path : kept) {
        // A forbidden character drops this file alone; the rest of the list continues.
        if (!pathCharactersAllowed(path)) {
            showBox(QMessageBox::Critical, texts->messages.Error, texts->messages.InvalidSymbols1.arg(path));
            continue;
        }
        // This makes adding a listed file a move: addFile() at level 0 refuses a file the project
        // still has, so it has to leave first. If it is still listed after the request, addFile()
        // warns and leaves it where it is.
        if (current->isFileAlreadyInProject(path))
            removeFile(path, true);
        addFile(path, folderItem, 0);
    }
}

// ---- Removal handshake -------------------------------------------------------

void ProjectTreeWidget::removeFile(const QString& path, bool closeOpenedFile)
{
    if (path.isEmpty())
        return;
    // This only asks for the removal; the project is changed in slotSubmittedRemove(). The save
    // comes after the signal so that it includes what directly connected receivers have done.
    emit signalRemoveRequest(path, closeOpenedFile);
    if (ProjectData* current = project())
        current->save();
}

void ProjectTreeWidget::removeFiles(const QStringList& paths, bool closeOpenedFile)
{
    if (paths.isEmpty())
        return;
    // One request carries the whole list, and its counterpart slotSubmittedRemoveFiles() handles
    // it as one batch.
    emit signalRemoveFilesRequest(paths, closeOpenedFile);
    if (ProjectData* current = project())
        current->save();
}

void ProjectTreeWidget::removeFiles(const QList<ProjectTreeItem*>& items, bool)
{
    // Folders and modules in the selection are passed over; if no file is left, the empty list
    // makes the call below do nothing.
    QStringList paths;
    for (ProjectTreeItem* item : items)
        if (item->type() == FileItem)
            paths << item->filePath();
    removeFiles(paths, true);
}

void ProjectTreeWidget::sendRemoveRequest(const QString& path, bool closeOpenedFile)
{
    emit signalRemoveRequest(path, closeOpenedFile);
}

// Carries out a removal without asking and without saving. An empty folder list from the session
// means that nothing was removed, so no signal is sent and the tree is left alone.
void ProjectTreeWidget::slotSubmittedRemove(QString path)
{
    ProjectSession* session = ProjectSession::of(programData);
    if (!session)
        return;
    const ProjectSession::Removal removal = session->removeFile(path);
    if (removal.folders.isEmpty())
        return;
    emit signalFileRemoved(removal.folders.first());
    if (removal.topRemoved)
        emit signalTopChanged();
    regenerate();
}

void ProjectTreeWidget::slotSubmittedRemoveFiles(QStringList paths)
{
    ProjectSession* session = ProjectSession::of(programData);
    if (!session || !session->project())
        return;
    // The whole batch goes through the session in one call, so the tree is rebuilt once and the
    // top module change is announced at most once, however many files there are.
    const ProjectSession::Removal removal = session->removeFiles(paths);
    emit signalFilesRemoved(removal.folders);
    if (removal.topRemoved)
        emit signalTopChanged();
    regenerate();
}

void ProjectTreeWidget::slotRemoveFilesFromProject()
{
    QList<ProjectTreeItem*> items;
    for (QTreeWidgetItem* item : selectedItems())
        items << static_cast<ProjectTreeItem*>(item);
    if (items.isEmpty())
        return;
    removeFiles(items, true);
}

void ProjectTreeWidget::slotDeleteFiles()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    auto* item = static_cast<ProjectTreeItem*>(currentItem());
    ProjectData* current = project();
    if (selected.isEmpty() || !item || !current)
        return;
    // The current item's parent fixes the folder that files may be deleted from, so the current
    // item must lie directly in a folder.
    auto* node = static_cast<ProjectTreeItem*>(item->parent());
    if (!node || node->type() != DirItem)
        return;
    SubDirectory* dir = node->dirData();
    if (!dir)
        return;
    QStringList paths;
    for (QTreeWidgetItem* raw : selected) {
        HDLFileData* record = static_cast<ProjectTreeItem*>(raw)->fileData();
        // A selection can span several folders; only files of the current item's folder are taken.
        // The paths are collected before the question, so no record is needed once files start to
        // leave the project.
        if (record && dir->_filesDatas.contains(record))
            paths << record->absoluteFilePath;
    }
    if (paths.isEmpty())
        return;
    const Locale* texts = programData->getLocale();
    DetailedMessageBox question(nullptr, QMessageBox::Question, texts->messages.Question,
                                texts->messages.Question_DoYouWantToDeleteFile1FromYourPC.arg(paths.size()),
                                paths.join(QLatin1Char('\n')), texts->buttons.Yes, texts->buttons.No,
                                texts->buttons.ShowDetails);
    // Every other result, including closing the box, leaves the project and the disk untouched.
    if (question.exec() != 1)
        return;
    // Files leave the project before the disk is touched. They are requested as a batch here, then
    // one by one below, and the session's deletion comes last.
    removeFiles(paths, true);
    current->save();
    // A file whose tab the user kept twice stays in the project and on disk.
    for (const QString& path : paths)
        sendRemoveRequest(path, true);
    if (ProjectSession* session = ProjectSession::of(programData))
        session->deleteFiles(paths);
}

// ---- Search, folder, automatic update ----------------------------------------

void ProjectTreeWidget::slotSearchInFile()
{
    auto* item = static_cast<ProjectTreeItem*>(currentItem());
    // Only a module directly below a file qualifies; one nested under another module is ignored.
    if (!item || item->type() != ModuleItem || !item->parent()
        || static_cast<ProjectTreeItem*>(item->parent())->type() != FileItem)
        return;
    const QString path = item->filePath();
    HdlConstruction* unit = item->moduleData();
    if (QFileInfo::exists(path)) {
        // The pattern allows spaces or line breaks between keyword and name: for "uart" it is
        // module\W*uart.
        if (unit)
            emit signalOpenFile(path, QStringLiteral("module\\W*%1").arg(unit->name));
        return;
    }
    // The file is gone from disk, so its entry is taken out of the project instead of opened.
    excludeMissingFile(path);
}

void ProjectTreeWidget::excludeMissingFile(const QString& path)
{
    // The project's folder itself gone: every file would look missing.
    const ProjectSession* session = ProjectSession::of(programData);
    if (session && session->reportRootProblem())
        return;
    // Calls the removal directly, without the request signal that removeFile() sends, and tells
    // the user afterwards.
    slotSubmittedRemove(path);
    const Locale* texts = programData->getLocale();
    showBox(QMessageBox::Information, texts->messages.Info, texts->messages.FileDeletedOrRemoved1.arg(path));
}

void ProjectTreeWidget::slotShowInDirectory()
{
    auto* item = static_cast<ProjectTreeItem*>(currentItem());
    HDLFileData* record = item ? item->fileData() : nullptr;
    const QString path = record ? record->absoluteFilePath : QString();
    if (path.isEmpty())
        return;
    // Cuts off the last path part: "/work/hdl/top.v" opens "/work/hdl".
    DialogSeam::openUrl(QUrl::fromLocalFile(path.section(QLatin1Char('/'), 0, -2)));
}

void ProjectTreeWidget::slotDirectoryChanged(const QString&)
{
    // The changed folder's path is not used: all folders with automatic update are scanned again,
    // silently.
    updateSubDirectories(2);
}

void ProjectTreeWidget::updateSubDirectories(int ignoreLevel)
{
    for (ProjectTreeItem* node : subDirectoriesNodes) {
        ProjectData* current = project();
        SubDirectory* dir = node->dirData();
        if (!current || !dir || !dir->data() || !dir->data()->auto_update)
            continue;
        // The settings are copied so that the scan below does not depend on the folder's data
        // after the removals, each of which can rebuild the tree.
        const SubDirectoryData kind = *dir->data();
        const ProjectSession* session = ProjectSession::of(programData);
        // Vanished files are taken out before the scan for new ones.
        const QStringList missing = session ? session->missingFiles(kind.name) : QStringList();
        for (const QString& path : missing)
            slotSubmittedRemove(path);

        const QString projectDir = current->workingDirectory;
        if (projectDir.isEmpty() || kind.auto_extensions.isEmpty())
            continue;
        QStringList folders;
        if (!kind.directory.isEmpty()) {
            // The setting is a regular expression with the top module's name filled in. It may
            // match anywhere in a folder name unless anchored: "impl" also accepts "my_impl2". An
            // invalid expression selects no sub-folder.
            const QRegularExpression expression(replaceTopModule(kind.directory, topModuleName()));
            // "." and ".." are not sub-folders: ".." would reach outside the project.
            const QStringList names = QDir(projectDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
            for (const QString& name : names)
                if (expression.isValid() && expression.match(name).hasMatch())
                    folders << QStringLiteral("%1/%2").arg(projectDir, name);
        } else {
            // Without a folder expression the project's own folder is the one scanned.
            folders << projectDir;
        }
        // The check keeps the project's folder from being scanned twice when it is already in the
        // list.
        if (kind.add_project_dir && !folders.contains(projectDir))
            folders << projectDir;
        QStringList filters;
        for (const QString& pattern : kind.auto_extensions)
            filters << replaceTopModule(pattern, topModuleName());
        // Only files directly in each folder are looked at. Those already listed return early from
        // addFile(), so at level 2 a scan that finds nothing new neither rebuilds the tree nor
        // saves the project.
        for (const QString& folder : folders)
            for (const QString& name : QDir(folder).entryList(filters, QDir::Files, QDir::Unsorted))
                addFile(QStringLiteral("%1/%2").arg(folder, name), node, ignoreLevel);
    }
}
