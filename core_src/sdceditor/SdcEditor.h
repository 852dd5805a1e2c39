#pragma once

#include "constraints/SdcCommand.h"
#include "constraints/SdcDocument.h"
#include "foundation/RegularFile.h"
#include "sdceditor/CommandTree.h"
#include "sdceditor/ReferenceBook.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

class ConstraintEditor;
class ProgramData;
namespace recovery {
class RecoveryDocument;
}
class QFileSystemWatcher;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The window of the project's timing constraints: the twelve commands as a
// category tree, the rows of the chosen command as a table, a search over
// all rows, and Add, Remove, Save, Save As, Open and the reference book.
// It owns the constraint document (every line of the file kept), one editor
// window per command that has one, and a watcher on its file. It asks before
// unsaved work is lost and notices when the file changes outside.
//
// The main window creates it once with the program data and itself as
// parent, calls updateLocale() on language changes, applyProject() after a
// project is applied and openSdcFile() when the user opens a ".sdc" file of
// the project in this window. Boxes and file dialogs go through DialogSeam.
class SdcEditor : public QWidget
{
    Q_OBJECT

public:
    SdcEditor(ProgramData* p_data, QWidget* parent);
    SdcEditor(ProgramData* p_data, const QString& path, QWidget* parent);
    ~SdcEditor() override;

    // ---- Main window entry points ----------------------------------------
    // After a project is applied: unsaved edits still here may be saved to
    // their own file (Yes/No/Cancel), then the window reads the project's
    // constraint file; edits not saved or given up stay in the window.
    void applyProject();
    // Shows the window and reads `path` after the save question; false when
    // the user cancels or the file cannot be read.
    bool openSdcFile(const QString& path);
    // Before the open project goes or the main window closes: the save
    // question for unsaved edits. Yes saves them, No drops them at once (the
    // file is read again); false, which keeps the project and the main
    // window, when the user cancels or nothing was written.
    bool mayCloseProject();
    // The open project goes: the window lets go of its file. Edits left
    // (asked about by mayCloseProject before) are asked about as there and
    // stay unless saved or given up.
    void projectClosing();
    // The save question for unsaved edits: false when the user cancels or
    // the save fails, true otherwise (saved, discarded or nothing to save).
    bool maybeSave();

    // ---- File ---------------------------------------------------------------
    // Replaces the content by the file and makes it the window's and the
    // project's constraint file; a file that cannot be read is reported and
    // changes nothing.
    bool parseSdc(const QString& path);
    // Writes the document to `path` atomically; a failed write is reported
    // and keeps the file and the window's state. Over the window's own file
    // (by any of its names) changed on disk since it was read or written it
    // asks first: Save over
    // it writes, Reload reads the file again, Cancel writes nothing (false
    // unless written). With `adopt` the file becomes the project's
    // constraint file.
    bool saveFile(const QString& path, bool adopt = true);
    void clear();

    // ---- For the editors --------------------------------------------------
    ProgramData* programData() const { return p_data; }
    SdcDocument& document() { return doc; }
    // The names of the file's clocks (create_clock lines), each once.
    QStringList existingClockNameInfo();
    // The file's clocks with their edges, in file order.
    QVector<SdcClock> existingRFInfo();
    void setChangedFileFlag(bool changed);

    // ---- Recovery -------------------------------------------------------------
    // Unsaved rows are kept in a recovery copy (the file's text as a save
    // would write it) while the window holds them.
    recovery::RecoveryDocument* recovery() const { return recoveryCopy; }
    // Takes the copy `entry` an earlier run left behind and shows its text
    // as unsaved work over the window's file (written only by a save).
    // False with `*reason` when the copy is gone or cannot be read.
    bool restoreRecovered(const QString& entry, QString* reason);

    // ---- State --------------------------------------------------------------
    QString filePath() const { return tempFilePath; }
    bool isFileChanged() const { return fileChanged; }
    // The file changed outside since it was last read or written.
    bool changedOutside() const { return originalFileChanged; }
    // The editor of a command; null while the command has none.
    ConstraintEditor* editor(SdcCommand command) const { return editors.value(sdcIndex(command)); }
    ConstraintEditor* currentEditor() const { return editor(currentCommand); }
    SdcCommand shownCommand() const { return currentCommand; }
    QTableWidget* currentTable() const { return tables.value(sdcIndex(currentCommand)); }
    QTableWidget* table(SdcCommand command) const { return tables.value(sdcIndex(command)); }
    QTableWidget* searchResults() const { return tableWidget; }
    QTreeWidget* tree() const { return treeWidget; }
    QTreeWidgetItem* treeItem(SdcCommand command) const { return tree_.commands.value(sdcIndex(command)); }
    ReferenceBook* getReferenceBook() const { return referenceBook; }

public slots:
    void updateLocale();
    void searchConstraints(const QString& = QString());
    void OpenConstraint(int row, int column = 0);
    bool save(bool = false);
    bool saveAs(bool = false);
    void open(bool = false);
    void showEditor(bool = false);
    void showEditor(QTreeWidgetItem* item);
    void deleteConstraints(bool = false);
    void clickedTreeItem(QTreeWidgetItem* item, int column = 0);
    void matchedConstraintChangeTable(int row, int column = 0);
    void matchedConstraintClicked(int row, int column = 0);
    // Shows the reference book at a command.
    void showReference(SdcCommand command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void externalFileChanged(const QString& path);

private:
    void init();
    void initTree();
    ConstraintEditor* createEditor(SdcCommand command);
    void showCommand(SdcCommand command);
    void refreshTables();
    void setTitle(bool withPath);
    // 0 Yes, 1 No, 2 Cancel (also Escape).
    int askSave();
    // The save question before the window lets go of its edits: Yes writes
    // them to their file (made the project's constraint file with `adopt`),
    // No drops them; false when cancelled or not written (the edits stay).
    bool settleEdits(bool adopt);
    // The edits given up: the file is read again, or the window emptied.
    void dropEdits();
    bool keyPressed(QKeyEvent* key);
    void reloadQuestion();
    void startFileWatcher();
    void stopFileWatcher();
    void closeOpenEditor();
    void adoptInProject(const QString& path);

    ProgramData* p_data;
    SdcDocument doc;
    QPointer<ReferenceBook> referenceBook;
    bool ownsReferenceBook = false;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRem = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnSaveAs = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* refBook = nullptr;
    QLineEdit* search = nullptr;
    QTreeWidget* treeWidget = nullptr;
    CommandTree tree_;
    QVector<ConstraintEditor*> editors;   // by command; null where none
    QVector<QTableWidget*> tables;        // by command
    SdcCommand currentCommand = SdcCommand::CreateClock;
    QTableWidget* tableWidget = nullptr;  // search results
    QGridLayout* gridLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QString tempFilePath;
    bool fileChanged = false;
    bool originalFileChanged = false;
    bool dialogUsed = false;
    DiskCopy diskCopy{SdcDocument::maxFileSize}; // the file as last read or written
    QFileSystemWatcher* fileWatcher = nullptr;
    recovery::RecoveryDocument* recoveryCopy = nullptr;
};
