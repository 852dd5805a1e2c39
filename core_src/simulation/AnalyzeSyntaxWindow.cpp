/*
 * Runs an external syntax checker over HDL files the user ticks. The constructor creates a Linter
 * for each program it finds and lists their names in a combo box; the name is later the key for
 * finding the current checker. Showing the window or changing the checker rebuilds the project,
 * test bench and library rows for the file types that checker supports, while added rows stay.
 * Ticks live in the tree and are saved by path before rows are destroyed. Running hands the ticked
 * paths to the Linter and closes the window; its results come back as forwarded signals.
 */
#include "simulation/AnalyzeSyntaxWindow.h"

#include "config/ChipPvt.h"
#include "config/ProgramToolsData.h"
#include "flow/Linter.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "resources/ProgramIcons.h"
#include "simulation/WindowFrame.h"
#include "sources/SubDirectory.h"
#include "ui/DialogSeam.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// One language in the three spellings its users need: wildcards for scanning a folder, a regular
// expression for testing a path, and a file dialog filter. All three must list the same
// extensions, or a file could be offered in one place and missed in another.
struct Kind {
    FileType type;
    QStringList names;
    QString path;
    QString filter;
};

// The list order is visible to the user: it sets the order of the filters in the file dialog.
const QList<Kind>& kinds()
{
    static const QList<Kind> list = {
        {Verilog, {QStringLiteral("*.v"), QStringLiteral("*.vh"), QStringLiteral("*.vlg")},
         QStringLiteral("(.*\\.v$)|(.*\\.vh$)|(.*\\.vlg$)"), QStringLiteral("Verilog (*.v *.vh *.vlg)")},
        {SystemVerilog, {QStringLiteral("*.sv"), QStringLiteral("*.svh")}, QStringLiteral("(.*\\.sv$)|(.*\\.svh$)"),
         QStringLiteral("System Verilog (*.sv *.svh)")},
        {VHDL, {QStringLiteral("*.vhd"), QStringLiteral("*.vhdl")}, QStringLiteral("(.*\\.vhd$)|(.*\\.vhdl$)"),
         QStringLiteral("VHDL (*.vhd *.vhdl)")},
    };
    return list;
}

} // namespace

AnalyzeSyntaxWindow::AnalyzeSyntaxWindow(ProgramData* programData, QWidget* parent)
    : QWidget(parent), p_data(programData)
{
    const ProgramToolsData* tools = p_data ? p_data->getToolsData() : nullptr;
    // A checker is offered when its program is found: as configured (a "$"
    // expression evaluated), on the PATH or beside the configuration.
    auto evaluated = [this](const QString& value) { return WindowFrame::foundProgram(p_data, value); };
    // The window becomes the runner's parent and so deletes it. The runner's signals are passed
    // straight on, so listeners connect to the window alone and need not know which checker is
    // active.
    auto addRunner = [this](const QString& name, const QList<FileType>& types, const QString& program,
                            const QString& args) {
        auto* runner = new Linter(p_data, name, types, program, args);
        runner->setParent(this);
        connect(runner, &Linter::signalLinterErrorSent, this, &AnalyzeSyntaxWindow::signalErrorsSent);
        connect(runner, &Linter::signalLinterMessageSent, this, &AnalyzeSyntaxWindow::signalMessageSent);
        connect(runner, &Linter::signalAnalysisStarted, this, &AnalyzeSyntaxWindow::signalAnalysisStarted);
        connect(runner, &Linter::signalAnalysisFinished, this, &AnalyzeSyntaxWindow::signalAnalysisFinished);
        linters << runner;
    };
    // Without tools data all three paths stay empty and no checker is offered.
    const QString slang = tools ? evaluated(tools->SlangExecPath) : QString();
    const QString iverilog = tools ? evaluated(tools->IcarusVerilogExecPath) : QString();
    const QString ghdl = tools ? evaluated(tools->GHDLExecPath) : QString();
    if (!slang.isEmpty())
        addRunner(QStringLiteral("Slang"), {Verilog, SystemVerilog}, slang,
                  QStringLiteral("--diag-source=false --error-limit=0 --timescale 1ns/10ps %FILES%"));
    // A non-empty iverilog path implies that tools is not null, so the second test may dereference
    // it. Keep the tests in this order. The "null" target makes iverilog check the sources without
    // generating code.
    if (!iverilog.isEmpty() && !tools->IcarusIVLDirPath.isEmpty())
        addRunner(QStringLiteral("iVerilog"), {Verilog, SystemVerilog}, iverilog,
                  QStringLiteral("-t null -g2012 -Wall %FILES% "));
    if (!ghdl.isEmpty())
        addRunner(QStringLiteral("GHDL"), {VHDL}, ghdl,
                  QStringLiteral(" -s -fsynopsys %FILES% "));

    const ProgramIcons* icons = p_data ? p_data->getIcons() : nullptr;
    layout = new QGridLayout(this);
    lAnalyzer = new QLabel(this);
    layout->addWidget(lAnalyzer, 0, 0);
    cbAnalyzer = new QComboBox(this);
    for (const Linter* runner : linters)
        cbAnalyzer->addItem(runner->name());
    // Connected only after the box is filled. Adding the first item changes the current text, and
    // the slot would then call updateOptions() while the tree and its group items are still null
    // pointers.
    connect(cbAnalyzer, &QComboBox::currentTextChanged, this, &AnalyzeSyntaxWindow::slotComboBoxChanged);
    layout->addWidget(cbAnalyzer, 0, 1, 1, 2);
    twAnalyzer = new QTreeWidget(this);
    twAnalyzer->setColumnCount(2);
    twAnalyzer->setColumnWidth(0, 200);
    twAnalyzer->setSelectionMode(QAbstractItemView::ExtendedSelection);
    twAnalyzerDir = new QTreeWidgetItem(twAnalyzer);
    twAnalyzerTb = new QTreeWidgetItem(twAnalyzer);
    twAnalyzerLib = new QTreeWidgetItem(twAnalyzer);
    twAnalyzerAdd = new QTreeWidgetItem(twAnalyzer);
    // Groups start hidden and are shown once they have rows; updateOptions(), slotAdd() and
    // slotRemove() each restore this rule.
    for (QTreeWidgetItem* group : {twAnalyzerDir, twAnalyzerTb, twAnalyzerLib, twAnalyzerAdd}) {
        group->setExpanded(true);
        group->setHidden(true);
    }
    connect(twAnalyzer, &QTreeWidget::itemSelectionChanged, this, &AnalyzeSyntaxWindow::slotSelectionChanged);
    layout->addWidget(twAnalyzer, 2, 0, 3, 2);
    btnAdd = new QPushButton(this);
    btnRemove = new QPushButton(this);
    btnRemove->setEnabled(false);
    if (icons) {
        btnAdd->setIcon(QIcon(icons->plus));
        btnRemove->setIcon(QIcon(icons->minus));
    }
    layout->addWidget(btnAdd, 2, 2);
    layout->addWidget(btnRemove, 3, 2);
    teAdditionalOptions = new QPlainTextEdit(this);
    teAdditionalOptions->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    teAdditionalOptions->setMinimumHeight(25);
    teAdditionalOptions->setMaximumHeight(40);
    WindowFrame::limitLength(teAdditionalOptions, maxOptionsLength);
    layout->addWidget(teAdditionalOptions, 5, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    btnCancel = new QPushButton(this);
    btnRun = new QPushButton(this);
    if (icons)
        btnRun->setIcon(QIcon(icons->run));
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnRun);
    layout->addLayout(buttons, 6, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(4, 1);
    connect(btnRun, &QPushButton::clicked, this, &AnalyzeSyntaxWindow::slotOk);
    connect(btnCancel, &QPushButton::clicked, this, &AnalyzeSyntaxWindow::slotCancel);
    connect(btnAdd, &QPushButton::clicked, this, &AnalyzeSyntaxWindow::slotAdd);
    connect(btnRemove, &QPushButton::clicked, this, &AnalyzeSyntaxWindow::slotRemove);

    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    if (icons)
        setWindowIcon(QIcon(icons->analysis));
    resize(sizeHint().expandedTo(QSize(900, 600)));
    setMinimumSize(900, 600);
    // Comes last because it writes to the labels, buttons and group items created above.
    updateLocale();
}

AnalyzeSyntaxWindow::~AnalyzeSyntaxWindow() = default;

// Can be called again after a language change: it replaces only fixed texts and leaves the file
// rows and their ticks alone. Without a locale the old texts stay.
void AnalyzeSyntaxWindow::updateLocale()
{
    const Locale* t = p_data ? p_data->getLocale() : nullptr;
    if (!t)
        return;
    setWindowTitle(t->analyzerSettings.Header);
    lAnalyzer->setText(t->analyzerSettings.Analyzer_Label);
    teAdditionalOptions->setPlaceholderText(t->runSettings.AdditionalOptionsPlaceholderText);
    btnCancel->setText(t->buttons.Cancel);
    btnRun->setText(t->buttons.Run);
    twAnalyzerDir->setText(0, t->icarusSettings.ProjectFiles_Item_Tree);
    twAnalyzerTb->setText(0, t->icarusSettings.TestbenchFiles_Item_Tree);
    twAnalyzerLib->setText(0, t->icarusSettings.LibraryFiles_Item_Tree);
    twAnalyzerAdd->setText(0, t->icarusSettings.AdditionalFiles_Item_Tree);
    twAnalyzer->setHeaderLabels({t->icarusSettings.File_Header_Tree, t->icarusSettings.Path_header_Tree});
}

// Any number outside the first three groups, not just AdditionalGroup, gives the group of added
// files.
QTreeWidgetItem* AnalyzeSyntaxWindow::groupItem(int group) const
{
    switch (group) {
    case ProjectGroup: return twAnalyzerDir;
    case TestbenchGroup: return twAnalyzerTb;
    case LibraryGroup: return twAnalyzerLib;
    default: return twAnalyzerAdd;
    }
}

// Finds the runner by its displayed name, so names must be unique: with two equal ones the first
// would always win. Returns null when no checker was found, since the box is then empty.
Linter* AnalyzeSyntaxWindow::chosenRunner() const
{
    for (Linter* runner : linters)
        if (runner->name() == cbAnalyzer->currentText())
            return runner;
    return nullptr;
}

// Joins the expressions of the supported languages as alternatives. A runner for VHDL alone gives
// "(.*\.vhd$)|(.*\.vhdl$)"; a null runner gives an empty string, which updateOptions() never uses
// for matching.
QString AnalyzeSyntaxWindow::pathPattern(const Linter* runner) const
{
    QStringList parts;
    for (const Kind& kind : kinds())
        if (runner && runner->supportedFileTypes().contains(kind.type))
            parts << kind.path;
    return parts.join(QLatin1Char('|'));
}

// The wildcard counterpart of pathPattern(), used for scanning the corner's folder. A Verilog and
// SystemVerilog runner gives *.v, *.vh, *.vlg, *.sv and *.svh.
QStringList AnalyzeSyntaxWindow::namePatterns(const Linter* runner) const
{
    QStringList out;
    for (const Kind& kind : kinds())
        if (runner && runner->supportedFileTypes().contains(kind.type))
            out << kind.names;
    return out;
}

// Column 1 holds the full path and serves as the row's identity: marks, duplicate checks and the
// run itself read it back from there. Column 0 is only the short name for display.
QTreeWidgetItem* AnalyzeSyntaxWindow::addRow(QTreeWidgetItem* group, const QString& path, Qt::CheckState state)
{
    auto* row = new QTreeWidgetItem(group);
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    row->setText(0, WindowFrame::lastPathPiece(path));
    row->setText(1, path);
    row->setCheckState(0, state);
    return row;
}

// Adds to the saved marks without clearing them, so a path that the current checker does not list
// keeps its mark until a checker that accepts it is chosen again.
void AnalyzeSyntaxWindow::rememberMarks(QTreeWidgetItem* group)
{
    for (int i = 0; i < group->childCount(); ++i)
        marks.insert(group->child(i)->text(1), group->child(i)->checkState(0));
}

// Rebuilds the three project-derived groups for the current checker. Without a checker or a
// project they end up empty and hidden.
void AnalyzeSyntaxWindow::updateOptions()
{
    libFilesList.clear();
    libFiles.clear();
    files.clear();
    // Marks must be read before the rows are deleted, as the rows are the only place holding the
    // user's latest ticks.
    for (QTreeWidgetItem* group : {twAnalyzerDir, twAnalyzerTb, twAnalyzerLib}) {
        rememberMarks(group);
        qDeleteAll(group->takeChildren());
    }
    // Added rows are not rebuilt or filtered by file type, so they survive a change of checker;
    // only their marks are saved.
    rememberMarks(twAnalyzerAdd);
    const Linter* runner = chosenRunner();
    const ProjectData* project = ProjectData::of(p_data);
    const QString pattern = pathPattern(runner);
    if (runner && project) {
        if (const ChipPvt* pvt = project->pvt)
            libFilesList = WindowFrame::libraryFiles(absolutePath(pvt->dir, p_data->getProgramConfigDirPath()),
                                                     namePatterns(runner), true);
        // The group makes both anchors apply to every alternative; without it "^" would bind to
        // the first one only. Matching is case-sensitive, so "top.v" passes and "TOP.V" does not.
        const QRegularExpression match(QStringLiteral("^(?:%1)$").arg(pattern));
        const SubDirectory* hdl = project->getSubDirectoryByName(QStringLiteral("hdl"));
        const SubDirectory* sim = project->getSubDirectoryByName(QStringLiteral("sim"));
        // A path seen for the first time starts ticked; only one the user has unticked stays that
        // way.
        auto state = [this](const QString& path) {
            return marks.value(path, Qt::Checked) == Qt::Unchecked ? Qt::Unchecked : Qt::Checked;
        };
        for (const QString& path : hdl ? hdl->files() : QStringList()) {
            if (!match.match(path).hasMatch())
                continue;
            // A substring test, so VHDL libraries are caught too: "cells.ulib.vhd" contains
            // ".ulib.v". These files join those of the corner and are listed below as library
            // rows.
            if (path.contains(QLatin1String(".ulib.v")) || path.contains(QLatin1String(".glib.v")))
                libFilesList << path;
            else
                addRow(twAnalyzerDir, path, state(path));
        }
        for (const QString& path : sim ? sim->files() : QStringList())
            if (match.match(path).hasMatch())
                addRow(twAnalyzerTb, path, state(path));
        // The project's own library files are offered with or without a
        // corner: a design that instantiates its cells needs them.
        for (const QString& path : libFilesList)
            addRow(twAnalyzerLib, path, state(path));
    }
    // With automatic tristate the heading's box reflects its rows, and clicking it ticks or clears
    // them all. The test bench and added groups do not get this.
    for (QTreeWidgetItem* group : {twAnalyzerDir, twAnalyzerLib})
        group->setFlags(group->flags() | Qt::ItemIsAutoTristate | Qt::ItemIsUserCheckable);
    for (QTreeWidgetItem* group : {twAnalyzerDir, twAnalyzerTb, twAnalyzerLib, twAnalyzerAdd})
        group->setHidden(group->childCount() == 0);
}

QStringList AnalyzeSyntaxWindow::argumentsToStringList() const
{
    const QString text = teAdditionalOptions->toPlainText();
    return text.isEmpty() ? QStringList() : splitCallString(text, true);
}

QStringList AnalyzeSyntaxWindow::checkedPaths(QTreeWidgetItem* group) const
{
    QStringList out;
    for (int i = 0; i < group->childCount(); ++i)
        if (group->child(i)->checkState(0) == Qt::Checked)
            out << group->child(i)->text(1);
    return out;
}

// Project files go first, then test benches, then added files; library files are passed
// separately. If the chosen runner is still busy, nothing is started and only an error text is
// sent. The window closes in every case, even when no checker exists.
void AnalyzeSyntaxWindow::slotOk()
{
    Linter* runner = chosenRunner();
    if (runner) {
        files = checkedPaths(twAnalyzerDir) + checkedPaths(twAnalyzerTb);
        libFiles = checkedPaths(twAnalyzerLib);
        files << checkedPaths(twAnalyzerAdd);
        if (runner->isRunning())
            emit signalMessageSent(
                QStringLiteral("%1 -- [ERROR]: The previous check is still running.\n").arg(runner->name()));
        else
            runner->analyze(files, libFiles, argumentsToStringList());
    }
    close();
}

void AnalyzeSyntaxWindow::slotCancel()
{
    close();
}

// The dialog offers the current checker's languages first and "All (*)" last, so a file of another
// type can still be added on purpose. Cancelling yields no paths and changes nothing.
void AnalyzeSyntaxWindow::slotAdd()
{
    QStringList filters;
    for (const Kind& kind : kinds())
        if (chosenRunner() && chosenRunner()->supportedFileTypes().contains(kind.type))
            filters << kind.filter;
    filters << QStringLiteral("All (*)");
    const ProjectData* project = ProjectData::of(p_data);
    const QStringList chosen = DialogSeam::getOpenFileNames(nullptr, QStringLiteral("Select Files"),
                                                            project ? project->lastDir : QString(),
                                                            filters.join(QStringLiteral(";;")));
    // Collects the paths of all four groups, because a file listed twice could be passed to the
    // checker twice. The comparison is by exact text. Each accepted path is appended too, which
    // covers repeats within the selection.
    QStringList listed;
    for (QTreeWidgetItem* group : {twAnalyzerDir, twAnalyzerTb, twAnalyzerLib, twAnalyzerAdd})
        for (int i = 0; i < group->childCount(); ++i)
            listed << group->child(i)->text(1);
    for (const QString& path : chosen) {
        if (listed.contains(path))
            continue;
        addRow(twAnalyzerAdd, path, Qt::Checked);
        listed << path;
    }
    twAnalyzerAdd->setHidden(twAnalyzerAdd->childCount() == 0);
}

// Deletes only rows of the added group; selected project, test bench and library rows are left
// alone. The loop runs over a returned list of selected items, so deleting rows does not disturb
// it.
void AnalyzeSyntaxWindow::slotRemove()
{
    for (QTreeWidgetItem* row : twAnalyzer->selectedItems())
        if (row->parent() == twAnalyzerAdd) {
            // The saved mark goes as well, so the path starts ticked if it is listed again. This
            // must precede the delete, which destroys the row's text.
            marks.remove(row->text(1));
            delete row;
        }
    twAnalyzerAdd->setHidden(twAnalyzerAdd->childCount() == 0);
    slotSelectionChanged();
}

// Remove is enabled as soon as one selected row is an added file, even in a mixed selection. Group
// headings have no parent and therefore never count.
void AnalyzeSyntaxWindow::slotSelectionChanged()
{
    bool any = false;
    for (const QTreeWidgetItem* row : twAnalyzer->selectedItems())
        any = any || row->parent() == twAnalyzerAdd;
    btnRemove->setEnabled(any);
}

void AnalyzeSyntaxWindow::slotComboBoxChanged()
{
    updateOptions();
}

// Refreshing on each show picks up project changes made while the window was closed. The
// quasi-modal state begun here is ended in closeEvent(), so the two calls must stay paired.
void AnalyzeSyntaxWindow::showEvent(QShowEvent* event)
{
    WindowFrame::beginQuasiModal(this);
    updateOptions();
    QWidget::showEvent(event);
}

void AnalyzeSyntaxWindow::closeEvent(QCloseEvent* event)
{
    WindowFrame::endQuasiModal(this);
    QWidget::closeEvent(event);
}
