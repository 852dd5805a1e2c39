/*
 * Shows a dialog that assigns a set of files to one library. The caller passes the files to
 * setFileDatas() and then shows the window; showEvent() fills the fields from the project as it is
 * at that moment. slotOk() checks the name, moves the files and announces the change, while
 * slotCancel() only closes. Records are looked up anew through files() at each step, and the
 * parent widget stays disabled from showEvent() to closeEvent().
 */
#include "panels/FileLibraryChooserWindow.h"

#include "hdl/HDLFileData.h"
#include "locale/Locale.h"
#include "panels/PanelSupport.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "sources/HdlLibrary.h"
#include "sources/HdlSubDirectory.h"
#include "ui/messageBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <mutex>

FileLibraryChooserWindow::FileLibraryChooserWindow(QWidget* parent, ProgramData* data)
    : QWidget(parent)
    , programData(data)
{
    // Must come before setFixedSize(): the size hint is taken from the layout and texts that
    // init() sets up.
    init();
    setWindowFlags(Qt::Dialog);
    setFixedSize(sizeHint());
}

void FileLibraryChooserWindow::init()
{
    layout = new QGridLayout(this);
    lFileName = new QLabel(this);
    lLibrary = new QLabel(this);
    leFileName = new QLineEdit(this);
    leFileName->setObjectName(QStringLiteral("leFileName"));
    leFileName->setEnabled(false);
    cbLibrary = new QComboBox(this);
    cbLibrary->setObjectName(QStringLiteral("cbLibrary"));
    cbLibrary->setEditable(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(lFileName, 1, 0);
    layout->addWidget(leFileName, 1, 1, 1, 3);
    layout->addWidget(lLibrary, 2, 0);
    layout->addWidget(cbLibrary, 2, 1, 1, 3);
    layout->addWidget(line, 4, 0, 1, 4);
    layout->addWidget(btnCancel, 5, 0);
    layout->addWidget(btnOk, 5, 3);
    updateLocale();
    connect(btnCancel, &QPushButton::clicked, this, &FileLibraryChooserWindow::slotCancel);
    connect(btnOk, &QPushButton::clicked, this, &FileLibraryChooserWindow::slotOk);
}

void FileLibraryChooserWindow::updateLocale()
{
    const Locale* texts = programData->getLocale();
    lFileName->setText(texts->mainWindow.librariesDock.File_Label);
    lLibrary->setText(texts->mainWindow.librariesDock.Library_Label);
    btnCancel->setText(texts->buttons.Cancel);
    btnOk->setText(texts->buttons.Ok);
}

void FileLibraryChooserWindow::setFileDatas(const QList<HDLFileData*>& records)
{
    fileDatas.clear();
    for (HDLFileData* record : records)
        if (record)
            fileDatas << record->absoluteFilePath;
}

QList<HDLFileData*> FileLibraryChooserWindow::files() const
{
    QList<HDLFileData*> out;
    HdlSubDirectory* hdl = hdlFolderOf(programData);
    if (!hdl)
        return out;
    // Keeps the order given to setFileDatas(), so first() in showEvent() is the first file still
    // in the project.
    for (const QString& path : fileDatas)
        if (HDLFileData* record = hdl->getFileDataByPath(path))
            out << record;
    return out;
}

void FileLibraryChooserWindow::slotOk()
{
    const Locale* texts = programData->getLocale();
    const QString name = cbLibrary->currentText();
    if (name.isEmpty()) {
        messageBox(this, QMessageBox::Critical, texts->messages.Error, texts->messages.NameCannotBeEmpty,
                   texts->buttons.Ok);
        return;
    }
    // Needs at least two characters, the first a letter: "ab" and "lib_1" pass, while "a", "1lib"
    // and "my lib" are refused.
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z]+[A-Za-z0-9_\\-]+$"));
    if (!rule.match(name).hasMatch()) {
        messageBox(this, QMessageBox::Critical, texts->messages.Error, texts->messages.InvalidSymbols1.arg(name),
                   texts->buttons.Ok);
        return;
    }
    HdlSubDirectory* hdl = hdlFolderOf(programData);
    if (hdl) {
        const auto lock = lockProject(programData);
        for (HDLFileData* record : files()) {
            HdlLibrary* previous = record->library;
            hdl->addFileDataToLibrary(record, name);
            // Drops the old library once its last file has gone, but never the default one. The
            // contains() test compares only the pointer and comes before isEmpty(), so a library
            // no longer in the list is not read.
            if (previous && previous != hdl->getDefaultLibrary() && hdl->libraries.contains(previous)
                && previous->fileDatas.isEmpty())
                hdl->removeLibrary(previous);
        }
    }
    // Sent after the lock's block has ended, because the libraries tree takes the project lock
    // itself when it redraws.
    emit signalLibraryChanged();
    close();
}

void FileLibraryChooserWindow::slotCancel()
{
    close();
}

void FileLibraryChooserWindow::showEvent(QShowEvent* event)
{
    cbLibrary->clear();
    const QList<HDLFileData*> records = files();
    leFileName->setText(records.isEmpty() ? QString() : records.first()->filename);
    if (HdlSubDirectory* hdl = hdlFolderOf(programData))
        for (HdlLibrary* library : hdl->libraries)
            cbLibrary->addItem(library->name);
    // The first file's library stands for the whole set as the preselected name.
    if (!records.isEmpty() && records.first()->library)
        cbLibrary->setCurrentText(records.first()->library->name);
    if (QWidget* owner = parentWidget()) {
        // Centres the window on its owner: with the owner's centre at (500, 400) and a 300 x 120
        // window, whose own centre is (149, 59), it moves to (351, 341).
        move(owner->mapToGlobal(owner->rect().center()) - rect().center());
        owner->setEnabled(false);
    }
    // Disabling the owner also disables its children, this window included, so it has to be
    // enabled again.
    setEnabled(true);
    QWidget::showEvent(event);
}

void FileLibraryChooserWindow::closeEvent(QCloseEvent* event)
{
    setFixedSize(sizeHint());
    // Both buttons and the window's own close button end here; without this the owner would stay
    // disabled.
    if (QWidget* owner = parentWidget())
        owner->setEnabled(true);
    event->accept();
}
