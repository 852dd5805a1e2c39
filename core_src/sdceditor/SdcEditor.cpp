/*
 * Ties one constraint document to a command tree, one table per command, the command editors and a
 * search list. The command index links them: it is the position in editors and tables, the tree's
 * command number and the reference book's section. currentCommand decides which table fills the
 * grid and which editor Add, Delete and a double click act on, and showCommand is where it
 * changes. Edits go into the document first; then the tables are filled again from it and
 * setChangedFileFlag updates the Save button and the recovery copy.
 */
#include "sdceditor/SdcEditor.h"

#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "resources/ProgramIcons.h"
#include "sdceditor/ClockEditor.h"
#include "sdceditor/ClockLatencyEditor.h"
#include "sdceditor/ClockUncertaintyEditor.h"
#include "sdceditor/GeneratedClockEditor.h"
#include "sdceditor/FalsePathEditor.h"
#include "sdceditor/IoDelayEditor.h"
#include "sdceditor/MulticyclePathEditor.h"
#include "sdceditor/PathDelayEditor.h"
#include "sdceditor/TransitionEditor.h"
#include "sdceditor/ConstraintEditor.h"
#include "sdceditor/ReferenceBook.h"
#include "programdata/ProjectBase.h"
#include "recovery/RecoveryWriter.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>


SdcEditor::SdcEditor(ProgramData* data, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinMaxButtonsHint)
    , p_data(data)
{
    // Created before init so that it exists whenever setChangedFileFlag is called. The callback
    // describes the unsaved state at the moment a copy is wanted; returning false means there is
    // nothing to keep.
    recoveryCopy = new recovery::RecoveryDocument(
        p_data, QStringLiteral("sdc"),
        [this](recovery::RecoveryCopy* copy) {
            if (!fileChanged)
                return false;
            if (!tempFilePath.isEmpty()) {
                const QString real = QFileInfo(tempFilePath).canonicalFilePath();
                // canonicalFilePath is empty when the file does not exist, for example after it
                // was deleted outside; the absolute path then still names it.
                copy->path = real.isEmpty() ? QFileInfo(tempFilePath).absoluteFilePath() : real;
                // The digest of the file as last read or written records which disk state the
                // unsaved rows started from. A document without a file gets neither path nor base.
                copy->base = recovery::baseOfDigest(diskCopy.contentDigest());
            }
            if (const ProjectBase* project = p_data->getProjectData())
                copy->project = project->fullPath;
            copy->content = doc.toBytes();
            return true;
        },
        this);
    init();
    setAcceptDrops(true);
    // The window filters its own events too, so eventFilter sees its activation and the keys that
    // reach it.
    installEventFilter(this);
    // Needs the widgets from init and a locale from the program data, which is used without a null
    // check.
    updateLocale();
    if (const ProgramIcons* icons = p_data->getIcons())
        setWindowIcon(QIcon(icons->Sdc));
    resize(900, 500);
}

SdcEditor::SdcEditor(ProgramData* data, const QString& path, QWidget* parent)
    : SdcEditor(data, parent)
{
    // The delegated constructor has finished here, so the tables are ready to be filled.
    parseSdc(path);
}

SdcEditor::~SdcEditor()
{
    // With a parent widget the book belongs to that parent, which deletes it. Without one it has
    // no owner but this window. The QPointer is null if the book is already gone, and deleting
    // null does nothing.
    if (ownsReferenceBook)
        delete referenceBook.data();
}

void SdcEditor::init()
{
    gridLayout = new QGridLayout(this);
    horizontalLayout = new QHBoxLayout;
    initTree();

    const ProgramIcons* icons = p_data->getIcons();
    // Takes a pointer to a ProgramIcons member, so one helper serves each button; without icons
    // the button is still made, only bare.
    auto button = [this, icons](QPixmap ProgramIcons::*image) {
        auto* b = new QPushButton(this);
        if (icons)
            b->setIcon(QIcon(icons->*image));
        return b;
    };
    btnAdd = button(&ProgramIcons::plus);
    btnRem = button(&ProgramIcons::minus);
    btnSave = button(&ProgramIcons::save);
    btnSaveAs = button(&ProgramIcons::saveAs);
    btnOpen = button(&ProgramIcons::open);
    refBook = button(&ProgramIcons::userManual);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnRem->setObjectName(QStringLiteral("btnRem"));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSaveAs->setObjectName(QStringLiteral("btnSaveAs"));
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    refBook->setObjectName(QStringLiteral("refBook"));
    search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("search"));
    search->setPlaceholderText(QStringLiteral("..."));
    // Nothing is unsaved yet; setChangedFileFlag switches the button from here on.
    btnSave->setEnabled(false);
    horizontalLayout->addWidget(btnAdd);
    horizontalLayout->addWidget(btnRem);
    horizontalLayout->addWidget(search);
    horizontalLayout->addWidget(btnSave);
    horizontalLayout->addWidget(btnSaveAs);
    horizontalLayout->addWidget(btnOpen);
    horizontalLayout->addWidget(refBook);

    // The book stays usable while this window or an editor is open, so it
    // is no child of this window.
    referenceBook = new ReferenceBook(p_data, parentWidget());
    ownsReferenceBook = !parentWidget();

    // The clock editor comes first: the other editors read its clocks.
    editors.resize(sdcCommandCount);
    tables.resize(sdcCommandCount);
    // Position k must equal sdcIndex of the command, because editor() and table() look their
    // entries up that way.
    for (int k = 0; k < sdcCommandCount; ++k) {
        const SdcCommand command = sdcCommandAt(k);
        editors[k] = createEditor(command);
        QTableWidget* commandTable = editors[k] ? editors[k]->getTableWidget() : nullptr;
        if (!commandTable) {
            // A command without an editor, or whose editor has no table, still gets a plain
            // one-column table, so tables holds no null and can be used without a check.
            commandTable = new QTableWidget(this);
            ConstraintEditor::setTableParameters(commandTable, {QString()}, this);
        }
        // The table is moved from its editor into this window, where it is shown in the grid; the
        // editor window itself stays separate from it.
        commandTable->setParent(this);
        commandTable->hide();
        tables[k] = commandTable;
        // Each table reports to the same slot, which works on the current command. That fits
        // because only the shown table can be double-clicked.
        connect(commandTable, &QTableWidget::cellDoubleClicked, this, &SdcEditor::OpenConstraint);
        if (editors[k])
            connect(editors[k], &ConstraintEditor::referenceRequested, this, [this, command] { showReference(command); });
    }

    tableWidget = new QTableWidget(0, 1, this);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->hide();

    // Pressing the item that is already current emits no currentItemChanged. This connection
    // brings its table back after a search result has switched to another command.
    connect(treeWidget, &QTreeWidget::itemPressed, this, &SdcEditor::clickedTreeItem);
    // Moving through the tree with the keys shows each command's rows too.
    connect(treeWidget, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { clickedTreeItem(item); });
    connect(treeWidget, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { showEditor(item); });
    // showEditor is overloaded for a flag and a tree item; the lambda picks the flag version,
    // which starts a new constraint.
    connect(btnAdd, &QPushButton::clicked, this, [this] { showEditor(true); });
    connect(btnRem, &QPushButton::clicked, this, &SdcEditor::deleteConstraints);
    connect(btnSave, &QPushButton::clicked, this, &SdcEditor::save);
    connect(btnSaveAs, &QPushButton::clicked, this, &SdcEditor::saveAs);
    connect(btnOpen, &QPushButton::clicked, this, &SdcEditor::open);
    connect(search, &QLineEdit::textChanged, this, &SdcEditor::searchConstraints);
    connect(tableWidget, &QTableWidget::cellClicked, this, &SdcEditor::matchedConstraintChangeTable);
    connect(tableWidget, &QTableWidget::cellDoubleClicked, this, &SdcEditor::matchedConstraintClicked);
    connect(refBook, &QPushButton::clicked, this, [this] { showReference(currentCommand); });

    // The tree spans all three rows on the left; buttons, command table and search results are
    // stacked on the right. Cell (1, 1) holds one command table at a time, swapped by showCommand.
    gridLayout->addWidget(treeWidget, 0, 0, 3, 1);
    gridLayout->addLayout(horizontalLayout, 0, 1);
    gridLayout->addWidget(currentTable(), 1, 1);
    currentTable()->show();
    gridLayout->addWidget(tableWidget, 2, 1);
    gridLayout->setColumnStretch(1, 1);
}

ConstraintEditor* SdcEditor::createEditor(SdcCommand command)
{
    switch (command) {
    case SdcCommand::CreateClock:
        return new ClockEditor(this);
    case SdcCommand::CreateGeneratedClock:
        return new GeneratedClockEditor(this);
    case SdcCommand::SetFalsePath:
        return new FalsePathEditor(this);
    case SdcCommand::SetMulticyclePath:
        return new MulticyclePathEditor(this);
    // Max and min delay share a class, as do the input and output delays and the two transitions
    // below; the command passed in tells the instances apart.
    case SdcCommand::SetMaxDelay:
    case SdcCommand::SetMinDelay:
        return new PathDelayEditor(this, command);
    case SdcCommand::SetInputDelay:
    case SdcCommand::SetOutputDelay:
        return new IoDelayEditor(this, command);
    case SdcCommand::SetClockLatency:
        return new ClockLatencyEditor(this);
    case SdcCommand::SetClockUncertainty:
        return new ClockUncertaintyEditor(this);
    case SdcCommand::SetInputTransition:
    case SdcCommand::SetClockTransition:
        return new TransitionEditor(this, command);
    default:
        // A null editor is a valid result: init, updateLocale and refreshTables fall back to the
        // plain table, and the calls that open an editor do nothing.
        return nullptr;
    }
}

void SdcEditor::initTree()
{
    treeWidget = new QTreeWidget(this);
    tree_ = CommandTree::build(treeWidget);
    treeWidget->installEventFilter(this);
}

void SdcEditor::updateLocale()
{
    const Locale& texts = *p_data->getLocale();
    const LocaleSdcEditor& t = texts.sdcEditor;
    setTitle(true);
    btnAdd->setToolTip(texts.buttons.Add);
    btnRem->setToolTip(texts.buttons.Remove);
    btnSave->setToolTip(texts.buttons.Save);
    btnSaveAs->setToolTip(texts.buttons.SaveAs);
    btnOpen->setToolTip(texts.buttons.Open);
    refBook->setToolTip(texts.buttons.RefBtn);
    tableWidget->setHorizontalHeaderLabels({t.SearchResults});
    // The names are matched by position, so they follow the command index: input transition comes
    // before clock uncertainty.
    tree_.setTexts(treeWidget, t,
                   {t.CreateClockItem, t.CreateGeneratedClockItem, t.CreateFalsePathItem, t.CreateMultiCyclePathItem,
                    t.CreateMaxDelayItem, t.CreateMinDelayItem, t.SetInputDelayItem, t.SetOutputDelayItem,
                    t.SetClockLatencyItem, t.InputTransitionItem, t.ClockUncertaintyItem, t.ClockTransitionItem});
    for (int k = 0; k < sdcCommandCount; ++k) {
        if (editors[k])
            editors[k]->updateLocale();
        else
            tables[k]->setHorizontalHeaderLabels({t.command});
    }
    // The book can be gone before this window when its parent deleted it; the QPointer then reads
    // as null.
    if (referenceBook)
        referenceBook->updateLocale();
}

void SdcEditor::setTitle(bool withPath)
{
    const QString header = p_data->getLocale()->sdcEditor.Header;
    setWindowTitle(withPath && !tempFilePath.isEmpty() ? header + QStringLiteral(": ") + tempFilePath : header);
}

void SdcEditor::showCommand(SdcCommand command)
{
    QTableWidget* next = table(command);
    if (!next)
        return;
    // Must be read before currentCommand changes, because currentTable() looks it up by that
    // field; afterwards it would return the new table and the old one would stay in the grid.
    QTableWidget* shown = currentTable();
    if (shown != next) {
        gridLayout->removeWidget(shown);
        // Taking a widget out of the layout does not hide it, so the old table would otherwise
        // remain visible on top of the grid.
        shown->hide();
        currentCommand = command;
        gridLayout->addWidget(next, 1, 1);
    }
    next->show();
}

void SdcEditor::clickedTreeItem(QTreeWidgetItem* item, int)
{
    // An item that stands for no command, such as a group, gives a negative index and leaves the
    // shown table as it is.
    const int command = tree_.commandOf(item);
    if (command >= 0)
        showCommand(sdcCommandAt(command));
}

void SdcEditor::refreshTables()
{
    // Fills the tables of all commands, not just the shown one, since a new document can change
    // any of them.
    for (int k = 0; k < sdcCommandCount; ++k) {
        if (editors[k])
            editors[k]->tableRefresh();
        else
            ConstraintEditor::fillTable(tables[k], doc, sdcCommandAt(k),
                                        [](const SdcRecord& record) { return QStringList{record.command()}; });
    }
}

QStringList SdcEditor::existingClockNameInfo()
{
    return doc.clockNames();
}

QVector<SdcClock> SdcEditor::existingRFInfo()
{
    return doc.clocks();
}

void SdcEditor::setChangedFileFlag(bool changed)
{
    fileChanged = changed;
    btnSave->setEnabled(changed);
    // Runs on each call, even if the flag was already set, so that every further edit is reported
    // to the recovery copy.
    if (changed)
        recoveryCopy->changed();
    else
        recoveryCopy->clean();
}

bool SdcEditor::restoreRecovered(const QString& entry, QString* reason)
{
    recovery::RecoveryCopy copy;
    // Comes first, so a copy that cannot be taken leaves the document and the window unchanged.
    if (!recoveryCopy->adopt(entry, &copy, reason))
        return false;
    // The open editor goes before the document is replaced, because the row it was opened on
    // counts in the old rows.
    closeOpenEditor();
    doc.parse(copy.content);
    refreshTables();
    // The search results hold texts of the old rows, so the search runs again on the new document.
    searchConstraints();
    // Must precede writeNow: while fileChanged is false the recovery callback returns false and
    // supplies no content.
    setChangedFileFlag(true);
    recoveryCopy->writeNow();
    show();
    raise();
    activateWindow();
    return true;
}

void SdcEditor::showEditor(bool)
{
    ConstraintEditor* editor = currentEditor();
    if (!editor)
        return;
    editor->setChangeButtonText(1, 0);
    // Row -1 is no table row, so the editor starts without an existing constraint; OpenConstraint
    // passes a real row instead.
    editor->setConstraint(-1);
    editor->show();
}

void SdcEditor::showEditor(QTreeWidgetItem* item)
{
    const int command = tree_.commandOf(item);
    if (command < 0)
        return;
    // Switches the current command first, since the call below opens the editor of whichever
    // command is current.
    showCommand(sdcCommandAt(command));
    showEditor(true);
}

void SdcEditor::OpenConstraint(int row, int)
{
    ConstraintEditor* editor = currentEditor();
    if (!editor)
        return;
    editor->setChangeButtonText(0, 0);
    // The row counts within the current command. The editor appears only if it accepts that row.
    if (editor->setConstraint(row))
        editor->show();
}

void SdcEditor::deleteConstraints(bool)
{
    QTableWidget* shown = currentTable();
    QList<int> rows;
    for (const QModelIndex& index : shown->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty())
        return;
    // All rows go in one call, so each index refers to the same state of the document. Removing
    // rows 1 and 3 one by one from the top would turn the old row 3 into row 2 halfway.
    doc.removeRows(currentCommand, rows);
    shown->clearSelection();
    refreshTables();
    setChangedFileFlag(true);
}

void SdcEditor::searchConstraints(const QString&)
{
    tableWidget->show();
    tableWidget->setRowCount(0);
    // The text comes from the field and the argument is ignored, so restoreRecovered can repeat
    // the search without knowing the text.
    const QString text = search->text();
    if (text.isEmpty()) {
        tableWidget->hide();
        return;
    }
    for (const auto& match : doc.search(text)) {
        const int row = tableWidget->rowCount();
        tableWidget->insertRow(row);
        // Line breaks become spaces so that a constraint fits in one result row.
        auto* item = new QTableWidgetItem(doc.rowText(match.first, match.second).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        item->setData(Qt::UserRole, sdcIndex(match.first));
        // The unchanged row text is kept beside the command index; matchedConstraintClicked
        // compares it with the document to find the row again.
        item->setData(Qt::UserRole + 1, doc.rowText(match.first, match.second));
        tableWidget->setItem(row, 0, item);
    }
}

void SdcEditor::matchedConstraintChangeTable(int row, int)
{
    if (const QTableWidgetItem* item = tableWidget->item(row, 0))
        showCommand(sdcCommandAt(item->data(Qt::UserRole).toInt()));
}

void SdcEditor::matchedConstraintClicked(int row, int)
{
    const QTableWidgetItem* item = tableWidget->item(row, 0);
    if (!item)
        return;
    const SdcCommand command = sdcCommandAt(item->data(Qt::UserRole).toInt());
    const QString text = item->data(Qt::UserRole + 1).toString();
    showCommand(command);
    // The row is looked up by its text, not by a stored number, because edits since the search may
    // have moved it. Of several equal rows the last one is opened: with rows 2 and 5 alike, row 5.
    // If no row matches any more, only the table is switched.
    int found = -1;
    for (int r = 0; r < doc.rowCount(command); ++r) {
        if (doc.record(command, r) && doc.rowText(command, r) == text)
            found = r;
    }
    if (found >= 0)
        OpenConstraint(found);
}

void SdcEditor::showReference(SdcCommand command)
{
    if (!referenceBook)
        return;
    referenceBook->show();
    referenceBook->raise();
    referenceBook->activateWindow();
    referenceBook->setEnabled(true);
    // The cast relies on ConstraintType numbering the commands exactly as sdcIndex does; a new
    // command has to go into both at the same position.
    referenceBook->selectConstraint(static_cast<ReferenceBook::ConstraintType>(sdcIndex(command)));
}

bool SdcEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::WindowActivate) {
        // False is returned afterwards so that the window still gets its activation event.
        reloadQuestion();
        return false;
    }
    // The window's keys; every other key goes on to the tree or the table
    // (arrows, Home, End, the page keys, Tab).
    if (event->type() == QEvent::KeyPress
        && (watched == this || watched == treeWidget || watched == currentTable()))
        return keyPressed(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

// Returns true when the key is used up and false when it should go on to the watched widget. The
// letters act only with Ctrl, so a plain letter still reaches the tree or table.
bool SdcEditor::keyPressed(QKeyEvent* key)
{
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    QTableWidget* shown = currentTable();
    switch (key->key()) {
    case Qt::Key_S:
        if (!ctrl)
            return false;
        if (shift)
            saveAs(true);
        else
            save(true);
        break;
    case Qt::Key_O:
        if (!ctrl)
            return false;
        open(true);
        break;
    case Qt::Key_P:
        if (!ctrl)
            return false;
        showEditor(true);
        break;
    case Qt::Key_A:
        if (!ctrl)
            return false;
        shown->selectAll();
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // The key is used up even when no row is selected; deleteConstraints then changes nothing.
        deleteConstraints(true);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The current item wins; without one the first selected item is taken.
        QTableWidgetItem* item = shown->currentItem();
        if (!item && !shown->selectedItems().isEmpty())
            item = shown->selectedItems().first();
        if (item)
            emit shown->cellDoubleClicked(item->row(), item->column());
        break;
    }
    default:
        return false;
    }
    key->accept();
    return true;
}
