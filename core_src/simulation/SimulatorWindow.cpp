/*
 * Drives a simulator dialog whose details come from the settings in tool, from choosing files to
 * running a two-step tool chain. Showing the window calls updateOptions(), which rebuilds four
 * groups of source files from the project, picks a test bench and sets the check marks. Marks are
 * kept in maps keyed by absolute path, because the tree items are destroyed on each refresh. Code
 * that changes the tree or the combo boxes blocks their signals, so the slots react to the user
 * and not to the refill. slotRun() starts step 0, and slotProcessFinished() starts step 1 after a
 * success.
 */
#include "simulation/SimulatorWindow.h"

#include "simulation/TestBenchUses.h"
#include "simulation/WindowFrame.h"

#include "config/ChipPvt.h"
#include "config/ProgramToolsData.h"
#include "sources/SubDirectoryData.h"
#include "flow/ToolProcess.h"
#include "foundation/ProcessLauncher.h"
#include "foundation/RegularFile.h"
#include "foundation/utils.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "project/ProjectSession.h"
#include "resources/ProgramIcons.h"
#include "sources/SubDirectory.h"
#include "ui/DialogSeam.h"
#include "ui/messageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// 65536, given to the output buffer of each step. Once a buffer reports that it is over this
// limit, takeLines() takes its text the way it does at the end of the process, so output without
// line ends cannot pile up.
constexpr int pendingLimit = 1 << 16;
// A test bench read for the files it names, at most.
constexpr qint64 maxTestBenchBytes = 16 * 1024 * 1024;

} // namespace

// No widget is created here; init() does that on first use. It reads tool.specify and
// tool.textButtons once, so tool must hold its final values before the first call that reaches
// init().
SimulatorWindow::SimulatorWindow(ProgramData* data, QWidget* parent) : QWidget(parent), p_data(data)
{
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(900, 600);
}

SimulatorWindow::~SimulatorWindow()
{
    // A step still running ends on its own time, with nothing to report to.
    ChildProcess::release(process);
}

// Asked anew on each call instead of being kept in a member. The result can be null, and the
// methods that fill lists treat that as an empty project.
ProjectData* SimulatorWindow::project() const
{
    return ProjectData::of(p_data);
}

void SimulatorWindow::init()
{
    if (built)
        return;
    // Set before the widgets exist, because updateLocale() at the end of this method calls init()
    // again. Setting it last would make the two call each other without end.
    built = true;
    const ProgramIcons* icons = p_data ? p_data->getIcons() : nullptr;
    lHeader = new QLabel(this);
    lHeader->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lHeader->setPixmap(headerPixmap());
    lTestBench = new QLabel(this);
    lTestBenchModule = new QLabel(this);
    lSourceFiles = new QLabel(this);
    cbTestBench = new QComboBox(this);
    cbTestBenchModule = new QComboBox(this);
    tSourceFiles = new QTreeWidget(this);
    tSourceFiles->setColumnCount(2);
    tSourceFiles->setRootIsDecorated(false);
    tSourceFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    tSourceFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The local style is applied only when the application has no style sheet of its own, so an
    // application-wide theme is not overridden.
    if (qApp->styleSheet().isEmpty())
        tSourceFiles->setStyleSheet(QStringLiteral(
            "QTreeWidget { show-decoration-selected: 0; } QTreeWidget::item { border-right: 1px solid lightGray; } "
            "QTreeWidget::item:selected { background-color: dodgerblue; color: white; }"));
    // The order of creation is the order on screen: test bench, project, library, additional. The
    // group rows leave column 1 empty, and slotSourceItemChanged() relies on that to tell them
    // from file rows.
    itemTestbenchFiles = new QTreeWidgetItem(tSourceFiles);
    itemProjectFiles = new QTreeWidgetItem(tSourceFiles);
    itemLibraryFiles = new QTreeWidgetItem(tSourceFiles);
    itemAdditionalFiles = new QTreeWidgetItem(tSourceFiles);
    for (QTreeWidgetItem* group : {itemTestbenchFiles, itemProjectFiles, itemLibraryFiles, itemAdditionalFiles}) {
        group->setExpanded(true);
        // A group stays hidden until hideEmptyGroups() finds children in it.
        group->setHidden(true);
    }
    teAdditionalOptions = new QPlainTextEdit(this);
    teAdditionalOptions->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    teAdditionalOptions->setMinimumHeight(50);
    btnAddTestBench = new QPushButton(this);
    btnAddFiles = new QPushButton(this);
    btnRemoveFiles = new QPushButton(this);
    // slotSelectionChanged() enables the button when the selected rows are all additional files.
    btnRemoveFiles->setEnabled(false);
    // The three file buttons show either icons, set here, or words, set in updateLocale() when
    // tool.textButtons is on.
    if (!tool.textButtons && icons) {
        btnAddTestBench->setIcon(QIcon(icons->open));
        btnAddFiles->setIcon(QIcon(icons->plus));
        btnRemoveFiles->setIcon(QIcon(icons->minus));
    }
    btnRun = new QPushButton(this);
    if (icons)
        btnRun->setIcon(QIcon(icons->run));
    btnCancel = new QPushButton(this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(lHeader, 0, 0, 1, 3, Qt::AlignHCenter);
    layout->addWidget(WindowFrame::sunkenLine(this), 1, 0, 1, 3);
    layout->addWidget(lTestBench, 2, 0);
    layout->addWidget(cbTestBench, 2, 1);
    layout->addWidget(btnAddTestBench, 2, 2);
    layout->addWidget(lTestBenchModule, 3, 0);
    layout->addWidget(cbTestBenchModule, 3, 1);
    layout->addWidget(lSourceFiles, 4, 0);
    layout->addWidget(tSourceFiles, 4, 1);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(btnAddFiles);
    column->addWidget(btnRemoveFiles);
    column->addStretch();
    layout->addLayout(column, 4, 2);
    // The SDF row exists only for a tool with specify set. Code elsewhere must test lEnableSdf and
    // ckEnableSdf for null, as updateLocale() and specifyChecked() do.
    if (tool.specify) {
        lEnableSdf = new QLabel(this);
        ckEnableSdf = new QCheckBox(this);
        ckEnableSdf->setChecked(true);
        layout->addWidget(lEnableSdf, 5, 0);
        layout->addWidget(ckEnableSdf, 5, 1);
    }
    layout->addWidget(teAdditionalOptions, 6, 0, 1, 3);
    layout->addWidget(WindowFrame::sunkenLine(this), 7, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    buttons->addWidget(btnRun);
    layout->addLayout(buttons, 8, 0, 1, 3);
    // Row 4 holds the file tree. With a stretch of 100 against 1 for the other eight rows, it
    // takes nearly all extra height.
    for (int row = 0; row < 9; ++row)
        layout->setRowStretch(row, row == 4 ? 100 : 1);

    // These signals also fire when code refills a box or sets a check state, not just on user
    // input. Any new code that does so needs a QSignalBlocker, or the slots record marks and
    // announce changes the user did not make.
    connect(cbTestBench, &QComboBox::currentTextChanged, this, &SimulatorWindow::slotCurrentTestBenchChanged);
    connect(cbTestBenchModule, &QComboBox::currentTextChanged, this,
            &SimulatorWindow::slotCurrentTestBenchModuleChanged);
    connect(tSourceFiles, &QTreeWidget::itemChanged, this, &SimulatorWindow::slotSourceItemChanged);
    connect(tSourceFiles, &QTreeWidget::itemSelectionChanged, this, &SimulatorWindow::slotSelectionChanged);
    connect(btnAddTestBench, &QPushButton::clicked, this, &SimulatorWindow::slotAddTestBench);
    connect(btnAddFiles, &QPushButton::clicked, this, &SimulatorWindow::slotAddFiles);
    connect(btnRemoveFiles, &QPushButton::clicked, this, &SimulatorWindow::slotRemoveFiles);
    // Cancel goes through closeEvent() like any other way of closing, so an edited options text is
    // stored in the project here too.
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnRun, &QPushButton::clicked, this, &SimulatorWindow::slotRun);
    WindowFrame::limitLength(teAdditionalOptions, maxOptionsLength);
    if (icons)
        setWindowIcon(QIcon(headerPixmap()));
    updateLocale();
}

// Can be the first call on the window, since it builds the widgets itself. Without a locale it
// returns early and leaves the texts as they were.
void SimulatorWindow::updateLocale()
{
    init();
    if (!p_data || !p_data->getLocale())
        return;
    const Locale& t = *p_data->getLocale();
    setWindowTitle(title(t));
    lTestBench->setText(t.icarusSettings.TestBench_Label);
    lTestBenchModule->setText(t.icarusSettings.TestBenchModule_Label);
    lSourceFiles->setText(t.icarusSettings.SourceFiles_Label);
    if (lEnableSdf)
        lEnableSdf->setText(t.icarusSettings.EnableSDF_Label);
    btnCancel->setText(t.buttons.Cancel);
    btnRun->setText(t.buttons.Run);
    if (tool.textButtons) {
        btnAddTestBench->setText(t.buttons.Add);
        btnAddFiles->setText(t.buttons.Add);
        btnRemoveFiles->setText(t.buttons.Remove);
    }
    tSourceFiles->setHeaderLabels({t.icarusSettings.File_Header_Tree, t.icarusSettings.Path_header_Tree});
    const QSignalBlocker block(tSourceFiles);
    itemProjectFiles->setText(0, t.icarusSettings.ProjectFiles_Item_Tree);
    itemTestbenchFiles->setText(0, t.icarusSettings.TestbenchFiles_Item_Tree);
    itemLibraryFiles->setText(0, t.icarusSettings.LibraryFiles_Item_Tree);
    itemAdditionalFiles->setText(0, t.icarusSettings.AdditionalFiles_Item_Tree);
    teAdditionalOptions->setPlaceholderText(t.runSettings.AdditionalOptionsPlaceholderText);
}

// Any value other than the three named groups yields the additional group, so the result is not
// null once init() has run.
QTreeWidgetItem* SimulatorWindow::groupItem(int group) const
{
    switch (group) {
    case TestbenchGroup: return itemTestbenchFiles;
    case ProjectGroup: return itemProjectFiles;
    case LibraryGroup: return itemLibraryFiles;
    default: return itemAdditionalFiles;
    }
}

// False when the tool has no SDF row, so callers need not ask tool.specify first.
bool SimulatorWindow::specifyChecked() const
{
    return ckEnableSdf && ckEnableSdf->isChecked();
}

QString SimulatorWindow::optionsText() const
{
    return teAdditionalOptions ? teAdditionalOptions->toPlainText() : QString();
}

// ---- File lists ------------------------------------------------------------

QStringList SimulatorWindow::folderFiles(const QString& name) const
{
    const ProjectData* p = project();
    const SubDirectory* folder = p ? p->getSubDirectoryByName(name) : nullptr;
    return folder ? folder->files() : QStringList();
}

// Collects the matching files of "hdl", then "synth", then each folder marked simulate_flow, in
// that order. The pattern may match anywhere in the path unless it is anchored. A path listed by
// two folders comes out twice.
QStringList SimulatorWindow::projectSources() const
{
    const ProjectData* p = project();
    if (!p)
        return {};
    const QRegularExpression pattern(tool.sourcePattern);
    QStringList out;
    for (const QString& name : {QStringLiteral("hdl"), QStringLiteral("synth")})
        for (const QString& path : folderFiles(name))
            if (pattern.match(path).hasMatch())
                out << path;
    for (const SubDirectory* folder : p->subDirectories) {
        if (!folder->data() || !folder->data()->simulate_flow)
            continue;
        for (const QString& path : folder->files())
            if (pattern.match(path).hasMatch())
                out << path;
    }
    return out;
}

// The markers are plain, case-sensitive pieces of text looked for anywhere in the whole path,
// folder names included.
bool SimulatorWindow::isProjectLibraryFile(const QString& path) const
{
    for (const QString& marker : tool.libraryMarkers)
        if (path.contains(marker))
            return true;
    return false;
}

QStringList SimulatorWindow::scanFolder(const QString& dir, const QStringList& patterns, bool parent)
{
    return WindowFrame::libraryFiles(dir, patterns, parent);
}

// A relative corner folder is resolved against the program's configuration folder.
QString SimulatorWindow::cornerDir(const ChipPvt& corner) const
{
    return absolutePath(corner.dir, p_data ? p_data->getProgramConfigDirPath() : QString());
}

// Empty when there is no project, no "sim" folder or no top file in it. A non-empty result
// therefore proves that the folder exists, which reselectTestBench() relies on.
QString SimulatorWindow::simTopPath() const
{
    const ProjectData* p = project();
    const SubDirectory* sim = p ? p->getSubDirectoryByName(QStringLiteral("sim")) : nullptr;
    return sim && sim->topFile() ? sim->topFile()->absoluteFilePath : QString();
}

// Column 1 holds the full path and serves as the key of the row; column 0 is for display. The
// check state is set while column 1 is still empty, so slotSourceItemChanged() would ignore it
// even with signals on. Callers must record the mark in the matching map themselves.
QTreeWidgetItem* SimulatorWindow::addFileItem(QTreeWidgetItem* group, const QString& path, Qt::CheckState state)
{
    auto* item = new QTreeWidgetItem(group);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(0, state);
    item->setText(0, WindowFrame::lastPathPiece(path));
    item->setText(1, path);
    return item;
}

// takeChildren() detaches the rows and passes their ownership here, so they must be deleted. The
// group row itself stays.
void SimulatorWindow::clearGroup(QTreeWidgetItem* group)
{
    qDeleteAll(group->takeChildren());
}

QStringList SimulatorWindow::groupPaths(QTreeWidgetItem* group) const
{
    QStringList out;
    for (int i = 0; i < group->childCount(); ++i)
        out << group->child(i)->text(1);
    return out;
}

void SimulatorWindow::hideEmptyGroups()
{
    for (QTreeWidgetItem* group : {itemTestbenchFiles, itemProjectFiles, itemLibraryFiles, itemAdditionalFiles})
        group->setHidden(group->childCount() == 0);
}

// Returns paths in display order: test bench, project, library, additional. Rows that are partly
// checked do not count.
QStringList SimulatorWindow::checkedFiles() const
{
    QStringList out;
    for (QTreeWidgetItem* group : {itemTestbenchFiles, itemProjectFiles, itemLibraryFiles, itemAdditionalFiles})
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->checkState(0) == Qt::Checked)
                out << group->child(i)->text(1);
    return out;
}

// ---- Refresh ---------------------------------------------------------------

void SimulatorWindow::updateOptions(bool projectChanged)
{
    // Rebuilds the tree from the project while carrying the remembered marks over. The steps
    // depend on each other: project and library rows must exist before reselectTestBench() works
    // out which files the bench needs, and the default marks come after that.
    init();
    // Unless the tool wants its marks kept, a project switch forgets them together with the
    // scanned library list. Clearing pvtKnown forces a new scan even if the new project has the
    // same corner or none.
    if (projectChanged && !tool.rememberOnProjectChange) {
        projectMarks.clear();
        testbenchMarks.clear();
        libraryMarks.clear();
        userMarks.clear();
        libraryItemsList.clear();
        pvt = nullptr;
        pvtKnown = false;
    }
    ProjectData* p = project();
    {
        const QSignalBlocker block(tSourceFiles);
        for (QTreeWidgetItem* group : {itemProjectFiles, itemTestbenchFiles, itemLibraryFiles, itemAdditionalFiles})
            clearGroup(group);
    }
    if (!p) {
        hideEmptyGroups();
        return;
    }
    const QSignalBlocker block(tSourceFiles);
    // Project group; the project's library files go to the library group.
    // The marks are set once the test bench is chosen (applyDefaultMarks).
    QStringList projectLibrary;
    // Collects the marks of paths that are still present and then replaces the old map, which
    // drops marks of files that have left the project. The same pattern is used for each group
    // below.
    QHash<QString, Qt::CheckState> shown;
    for (const QString& path : projectSources()) {
        if (isProjectLibraryFile(path)) {
            if (!projectLibrary.contains(path))
                projectLibrary << path;
            continue;
        }
        addFileItem(itemProjectFiles, path, Qt::Unchecked);
        // Only marks that were set explicitly are carried over. A path missing from projectMarks
        // gets its state from applyDefaultMarks().
        if (projectMarks.contains(path))
            shown.insert(path, projectMarks.value(path));
    }
    projectMarks = shown;

    // Test bench group.
    const QRegularExpression pattern(tool.sourcePattern);
    const QString simTop = simTopPath();
    shown.clear();
    QStringList simSources;
    for (const QString& path : folderFiles(QStringLiteral("sim"))) {
        if (!pattern.match(path).hasMatch())
            continue;
        simSources << path;
        // A remembered mark wins over the default, which ticks the top file. The state is
        // provisional: once selectTestBench() accepts a bench, it ticks that one and clears the
        // others.
        const Qt::CheckState state = testbenchMarks.value(path, path == simTop ? Qt::Checked : Qt::Unchecked);
        addFileItem(itemTestbenchFiles, path, state);
        shown.insert(path, state);
    }
    testbenchMarks = shown;

    // Library group: the corner's files (scanned again when the corner
    // changed), then the project's library files.
    const ChipPvt* corner = p->pvt;
    // The corner is compared by pointer. The first run, or the first after a reset, scans with
    // full set to true; a later change of corner scans with false; an unchanged corner reuses
    // libraryItemsList. A null corner gives an empty list.
    if (!pvtKnown || corner != pvt) {
        const bool full = !pvtKnown;
        pvt = corner;
        pvtKnown = true;
        libraryMarks.clear();
        libraryItemsList = corner ? cornerScan(*corner, full) : QStringList();
    }
    shown.clear();
    for (const QString& path : libraryItemsList) {
        // When the tool does not keep library marks, each refresh puts the corner's files back to
        // the default state.
        const Qt::CheckState state = libraryMarksKeptOnShow() ? libraryMarks.value(path, libraryDefault(false))
                                                              : libraryDefault(false);
        addFileItem(itemLibraryFiles, path, state);
        shown.insert(path, state);
    }
    libraryMarks = shown;
    projectLibraryItems.clear();
    // Files the corner scan already listed are not shown twice. The others are noted in
    // projectLibraryItems, since applyDefaultMarks() may tick these but leaves the corner's files
    // alone.
    for (const QString& path : projectLibrary)
        if (!libraryItemsList.contains(path)) {
            addFileItem(itemLibraryFiles, path, libraryDefault(true));
            projectLibraryItems << path;
        }

    // Additional group: an extra file that became a project file leaves it.
    const QStringList projectPaths = groupPaths(itemProjectFiles);
    // The flag is saved and put back after the loop, so this tidying does not by itself leave the
    // project marked as changed.
    const bool changedBefore = p->projectChanged;
    for (const QString& path : extraFiles(*p))
        if (projectPaths.contains(path)) {
            removeExtraFile(*p, path);
            userMarks.remove(path);
        }
    p->projectChanged = changedBefore;
    shown.clear();
    for (const QString& path : extraFiles(*p)) {
        // An extra file without a remembered mark comes back unticked, whereas slotAddFiles()
        // ticks one the user has just added.
        const Qt::CheckState state = userMarks.value(path, Qt::Unchecked);
        addFileItem(itemAdditionalFiles, path, state);
        shown.insert(path, state);
    }
    userMarks = shown;

    reselectTestBench(tool.testBenchBoxUnfiltered ? folderFiles(QStringLiteral("sim")) : simSources);
    // Needed although selectTestBench() also calls it: when no bench is found, both the chosen and
    // the current path are empty and that method returns at once, leaving the project rows without
    // their defaults.
    applyDefaultMarks();
    hideEmptyGroups();
    {
        const QSignalBlocker blockOptions(teAdditionalOptions);
        // closeEvent() compares the box with the project's stored text, so the box has to start
        // from exactly that text.
        teAdditionalOptions->setPlainText(extraOptions(*p));
    }
    tSourceFiles->resizeColumnToContents(0);
    tSourceFiles->resizeColumnToContents(1);
}

// Refills the box and selects a bench without emitting the change signals, because a refresh of
// the window must not look like a choice by the user.
void SimulatorWindow::reselectTestBench(const QStringList& paths)
{
    {
        const QSignalBlocker block(cbTestBench);
        cbTestBench->clear();
        cbTestBench->addItems(paths);
    }
    {
        const QSignalBlocker block(cbTestBenchModule);
        cbTestBenchModule->clear();
    }
    ProjectData* p = project();
    const SubDirectory* sim = p ? p->getSubDirectoryByName(QStringLiteral("sim")) : nullptr;
    // The combo box was refilled: the selection is made again, in the
    // window only. The "sim" folder's top when this simulator offers it,
    // else the first offered file with design units.
    currentTestBench.clear();
    // The old list belongs to the former bench. If no bench is chosen below, it must not keep
    // ticking files.
    needed.clear();
    QString chosen;
    const QString top = simTopPath();
    if (!top.isEmpty() && paths.contains(top)) {
        chosen = top;
        // sim cannot be null here, because simTopPath() returned a path from that same folder.
        if (currentTestBenchModule != sim->topModuleName())
            currentTestBenchModule.clear();
    } else {
        currentTestBenchModule.clear();
        for (const QString& path : paths) {
            const HDLFileData* record = p ? p->getHDLFileDataByAbsoluteFilepath(path) : nullptr;
            // A file without a record is accepted as well; only one known to have no modules is
            // passed over. With a.v recorded as having no modules and b.v not recorded, b.v is
            // chosen.
            if (!record || !record->modules.isEmpty()) {
                chosen = path;
                break;
            }
        }
    }
    if (!chosen.isEmpty()) {
        const QSignalBlocker block(cbTestBench);
        // Filling an empty box makes its first entry current, so the chosen path has to be set
        // explicitly.
        cbTestBench->setCurrentText(chosen);
    }
    selectTestBench(chosen, false);
}

// ---- Selection and check marks ----------------------------------------------

void SimulatorWindow::slotCurrentTestBenchChanged(const QString& path)
{
    selectTestBench(path, true);
}

// Makes path the current bench and brings check marks, needed files and the module box in line
// with it. announce is true for a change made in the window and false for a refresh, and it
// decides whether the change signals are emitted.
void SimulatorWindow::selectTestBench(const QString& path, bool announce)
{
    // Callers that want the work done again for the same path must clear currentTestBench first,
    // as reselectTestBench() and slotAddTestBench() do.
    if (path == currentTestBench)
        return;
    ProjectData* p = project();
    HDLFileData* record = p && !path.isEmpty() ? p->getHDLFileDataByAbsoluteFilepath(path) : nullptr;
    const Locale* t = p_data ? p_data->getLocale() : nullptr;
    // A file known to have no modules is refused before any state has changed. The box goes back
    // to the current bench, or to the folder's top when there is none.
    if (record && record->modules.isEmpty()) {
        if (t)
            messageBox(nullptr, QMessageBox::Warning, t->messages.Warning,
                       t->messages.CannotSetFileAsTopItHasNoModules.arg(path), t->buttons.Ok);
        const QSignalBlocker block(cbTestBench);
        cbTestBench->setCurrentText(currentTestBench.isEmpty() ? simTopPath() : currentTestBench);
        return;
    }
    {
        const QSignalBlocker block(tSourceFiles);
        // The bench rows act like radio buttons: the row of the new bench is ticked and the others
        // are cleared. With signals blocked, the map has to be updated here too.
        for (int i = 0; i < itemTestbenchFiles->childCount(); ++i) {
            QTreeWidgetItem* item = itemTestbenchFiles->child(i);
            const Qt::CheckState state = item->text(1) == path ? Qt::Checked : Qt::Unchecked;
            item->setCheckState(0, state);
            if (testbenchMarks.contains(item->text(1)))
                testbenchMarks.insert(item->text(1), state);
        }
    }
    currentTestBench = path;
    {
        const QSignalBlocker block(cbTestBenchModule);
        cbTestBenchModule->clear();
    }
    const SubDirectory* sim = p ? p->getSubDirectoryByName(QStringLiteral("sim")) : nullptr;
    // Copied before the signal below, because a receiver may change the folder's top module while
    // it runs.
    const QString noted = sim ? sim->topModuleName() : QString();
    if (announce)
        emit signalTopTestBenchFileChanged(path);
    // The project's library files are offered as candidates along with the project files, so a
    // bench that uses one gets it ticked by applyDefaultMarks().
    needed = TestBenchUses::neededFiles(p_data, path, groupPaths(itemProjectFiles) + projectLibraryItems);
    applyDefaultMarks();
    // Without a record there are no units to list. The module box stays empty, and slotRun() then
    // refuses to start.
    if (!record)
        return;
    {
        const QSignalBlocker block(cbTestBenchModule);
        // The first unit added becomes current, and the noted top module replaces it if present.
        // With units tb_a and tb_b, a noted tb_b selects tb_b, while a noted name that is not in
        // the list leaves tb_a.
        for (const HdlConstruction* unit : record->modules)
            cbTestBenchModule->addItem(unit->name);
        if (cbTestBenchModule->findText(noted) >= 0)
            cbTestBenchModule->setCurrentText(noted);
    }
    // Called directly because the blocker kept the box from reporting its new text.
    selectTestBenchModule(cbTestBenchModule->currentText(), announce);
}

void SimulatorWindow::slotCurrentTestBenchModuleChanged(const QString& module)
{
    selectTestBenchModule(module, true);
}

void SimulatorWindow::selectTestBenchModule(const QString& module, bool announce)
{
    if (module == currentTestBenchModule)
        return;
    currentTestBenchModule = module;
    if (announce)
        emit signalTopTestBenchModuleChanged(module);
}

// Ticks the top file of "hdl" and the files the bench needs. It runs after each change of bench
// and can be repeated without harm to the user's choices, since an explicit mark in projectMarks
// wins.
void SimulatorWindow::applyDefaultMarks()
{
    const ProjectData* p = project();
    const SubDirectory* hdl = p ? p->getSubDirectoryByName(QStringLiteral("hdl")) : nullptr;
    const QString hdlTop = hdl && hdl->topFile() ? hdl->topFile()->absoluteFilePath : QString();
    const QSignalBlocker block(tSourceFiles);
    for (int i = 0; i < itemProjectFiles->childCount(); ++i) {
        QTreeWidgetItem* item = itemProjectFiles->child(i);
        const QString path = item->text(1);
        const bool ticked = path == hdlTop || needed.contains(path);
        item->setCheckState(0, projectMarks.value(path, ticked ? Qt::Checked : Qt::Unchecked));
    }
    for (int i = 0; i < itemLibraryFiles->childCount(); ++i) {
        QTreeWidgetItem* item = itemLibraryFiles->child(i);
        // Ticks on these files are not remembered, so each run sets them anew from needed or the
        // default. The corner's own files are skipped.
        if (projectLibraryItems.contains(item->text(1)))
            item->setCheckState(0, needed.contains(item->text(1)) ? Qt::Checked : libraryDefault(true));
    }
}

void SimulatorWindow::slotSourceItemChanged(QTreeWidgetItem* item, int column)
{
    const QString path = item ? item->text(1) : QString();
    // Ignores changes to the path column and to the group rows, which have no path.
    if (column != 0 || path.isEmpty())
        return;
    const Qt::CheckState state = item->checkState(0);
    // The current bench cannot be unticked; its mark is put back with signals blocked so that this
    // slot is not entered again. Another bench has to be ticked instead.
    if (!currentTestBench.isEmpty() && path == currentTestBench && item->parent() == itemTestbenchFiles) {
        if (state != Qt::Checked) {
            const QSignalBlocker block(tSourceFiles);
            item->setCheckState(0, Qt::Checked);
        }
        return;
    }
    QTreeWidgetItem* group = item->parent();
    if (group == itemTestbenchFiles) {
        testbenchMarks.insert(path, state);
        // Moving the box leads through slotCurrentTestBenchChanged() to selectTestBench(), which
        // unticks the former bench. A path the box does not offer leaves it unchanged.
        if (state == Qt::Checked)
            cbTestBench->setCurrentText(path);
    } else if (group == itemProjectFiles) {
        projectMarks.insert(path, state);
    } else if (group == itemLibraryFiles) {
        // Marks are kept for the corner's files only. Those of project library files are worked
        // out again by applyDefaultMarks().
        if (libraryItemsList.contains(path))
            libraryMarks.insert(path, state);
    } else if (group == itemAdditionalFiles) {
        userMarks.insert(path, state);
    }
}

void SimulatorWindow::slotSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = tSourceFiles->selectedItems();
    // Starting from "not empty" keeps the button off when nothing is selected. Two additional
    // files enable it; one additional file together with a project file does not.
    bool extraOnly = !selected.isEmpty();
    for (const QTreeWidgetItem* item : selected)
        extraOnly = extraOnly && item->parent() == itemAdditionalFiles;
    btnRemoveFiles->setEnabled(extraOnly);
}

// ---- Adding and removing files ------------------------------------------------

void SimulatorWindow::slotAddTestBench()
{
    ProjectData* p = project();
    if (!p)
        return;
    const QStringList chosen =
        DialogSeam::getOpenFileNames(nullptr, QStringLiteral("Select Files"), p->lastDir, tool.testBenchFilter);
    if (chosen.isEmpty())
        return;
    // Paths in any of these lists get no new row. Each added path joins the list, so a path chosen
    // twice is shown once.
    QStringList known = extraFiles(*p) + folderFiles(QStringLiteral("hdl")) + folderFiles(QStringLiteral("synth"))
                        + folderFiles(QStringLiteral("sim")) + projectSources();
    {
        const QSignalBlocker block(tSourceFiles);
        for (const QString& path : chosen) {
            if (known.contains(path))
                continue;
            addFileItem(itemTestbenchFiles, path, Qt::Unchecked);
            testbenchMarks.insert(path, Qt::Unchecked);
            known << path;
        }
    }
    // The box is refilled from the "sim" folder right after this, so a receiver has to add the
    // files during the emit for them to be offered. The whole selection is sent, including paths
    // that were already known.
    emit signalSimulateFileAdded(chosen);
    {
        const QSignalBlocker block(cbTestBench);
        cbTestBench->clear();
        cbTestBench->addItems(folderFiles(QStringLiteral("sim")));
    }
    // Without this, selectTestBench() would return early when the top is still the same file, and
    // the marks would not be set again.
    currentTestBench.clear();
    SubDirectory* sim = p->getSubDirectoryByName(QStringLiteral("sim"));
    if (sim && sim->topFile()) {
        const QString top = sim->topFile()->absoluteFilePath;
        {
            const QSignalBlocker block(cbTestBench);
            cbTestBench->setCurrentText(top);
        }
        slotCurrentTestBenchChanged(top);
    } else if (sim) {
        // The folder has no top yet, so the first entry of the refilled box becomes the top, with
        // its first module, provided that it has one.
        HDLFileData* record = sim->getFileDataByPath(cbTestBench->currentText());
        if (record && !record->modules.isEmpty()) {
            {
                // The lock starts out empty and is taken only if there is a session. Its block
                // ends before the slot call below, so the signals are not emitted while it is
                // held.
                std::unique_lock<std::recursive_mutex> lock;
                if (ProjectSession* session = ProjectSession::of(p_data))
                    lock = session->lock();
                sim->setTop(record, record->modules.first());
            }
            slotCurrentTestBenchChanged(record->absoluteFilePath);
        }
    }
    hideEmptyGroups();
}

void SimulatorWindow::slotAddFiles()
{
    ProjectData* p = project();
    if (!p)
        return;
    const QStringList chosen =
        DialogSeam::getOpenFileNames(nullptr, QStringLiteral("Select Files"), p->lastDir, tool.addFilesFilter);
    const QStringList known = folderFiles(QStringLiteral("hdl")) + folderFiles(QStringLiteral("synth"))
                              + folderFiles(QStringLiteral("sim")) + groupPaths(itemProjectFiles);
    const QSignalBlocker block(tSourceFiles);
    for (const QString& path : chosen) {
        // Files that already belong to the project are not taken as extra files. Unlike a new
        // bench, an added file starts ticked, and userMarks carries that tick over the next
        // refresh.
        if (extraFiles(*p).contains(path) || known.contains(path))
            continue;
        addFileItem(itemAdditionalFiles, path, Qt::Checked);
        addExtraFile(*p, path);
        userMarks.insert(path, Qt::Checked);
    }
    hideEmptyGroups();
}

void SimulatorWindow::slotRemoveFiles()
{
    ProjectData* p = project();
    if (!p)
        return;
    const QSignalBlocker block(tSourceFiles);
    // selectedItems() returns its own list, so rows may be deleted during the loop. The destructor
    // of an item also removes it from the tree.
    for (QTreeWidgetItem* item : tSourceFiles->selectedItems()) {
        if (item->parent() != itemAdditionalFiles || !extraFiles(*p).contains(item->text(1)))
            continue;
        removeExtraFile(*p, item->text(1));
        userMarks.remove(item->text(1));
        delete item;
    }
    hideEmptyGroups();
    // Done by hand, because the blocker kept slotSelectionChanged() from seeing that the selected
    // rows are gone.
    btnRemoveFiles->setEnabled(false);
}

// ---- Run ---------------------------------------------------------------------

void SimulatorWindow::critical(const QString& text, QWidget* parent)
{
    const Locale* t = p_data ? p_data->getLocale() : nullptr;
    if (t)
        messageBox(parent, QMessageBox::Critical, t->messages.Error, text, t->buttons.Ok);
}

QString SimulatorWindow::evaluated(const QString& configured) const
{
    return WindowFrame::evaluatedProgram(p_data, configured);
}

QString SimulatorWindow::findProgram(const QString& configured) const
{
    return WindowFrame::foundProgram(p_data, configured);
}

// Checks bench, module and files in that order and reports the first one missing. The file check
// comes last, though a current bench normally counts as a ticked file already.
void SimulatorWindow::slotRun()
{
    init();
    const Locale* t = p_data ? p_data->getLocale() : nullptr;
    if (!t || !project())
        return;
    if (cbTestBench->currentText().isEmpty()) {
        critical(t->messages.TestBenchFileNotSetted, nullptr);
        return;
    }
    if (cbTestBenchModule->currentText().isEmpty()) {
        critical(t->messages.CannotSetFileAsTopItHasNoModules.arg(cbTestBench->currentText()), nullptr);
        return;
    }
    if (checkedFiles().isEmpty()) {
        critical(t->messages.NoInputFilesSelected, nullptr);
        return;
    }
    beforeFirstStep();
    // The result is not needed here: a process that fails to start has already been reported
    // through signalMessageSent().
    startStep(0);
    // The step goes on after the window has closed. The process slots, not the visible window,
    // lead on to step 1.
    close();
}

// Returns true only once the process is running. A step with an empty program returns false before
// anything is created and sends no message from here.
bool SimulatorWindow::startStep(int step)
{
    // Set before the process exists, because the output slots take the step's name from
    // currentStep.
    currentStep = step;
    const QString program = stepProgram(step);
    if (program.isEmpty())
        return false;
    const QString name = tool.stepName[step];
    auto* started = new ToolProcess(this);
    connect(started, &QProcess::readyReadStandardOutput, this, &SimulatorWindow::slotConsoleOutput);
    connect(started, &QProcess::started, this, &SimulatorWindow::slotProcessStarted);
    connect(started, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &SimulatorWindow::slotProcessFinished);
    // Each process has its own buffer, keyed by its pointer. takeLines() returns nothing for a
    // process whose entry has been removed.
    pendingOutput.insert(started, OutputLineBuffer(pendingLimit));
    started->setWorkingDirectory(project()->workingDirectory);
    // Error output is merged into standard output, which is the one channel that is connected and
    // read.
    started->setProcessChannelMode(QProcess::MergedChannels);
    process = started;
    // Begun before the tool can write anything. outputs.finish() is the counterpart, called below
    // when the start fails and in slotProcessFinished() otherwise.
    outputs.begin(MadeFiles::ofProject(project()->fullPath));
    outputs.watch(project()->workingDirectory, stepOutputs(step));
    p_data->processLauncher()->start(*started, program, stepArguments(step));
    // Blocks for at most startTimeoutMs. On failure the watch, the buffer and the process pointer
    // are undone here, so that no half-started step stays behind.
    if (!started->waitForStarted(startTimeoutMs)) {
        outputs.finish();
        emit signalMessageSent(
            QStringLiteral("%1 -- [ERROR]: %2: %3").arg(name, pocessErrorEnumToString(started->error()), program));
        emit signalMessageSent(QStringLiteral("%1 -- Process message: %2").arg(name, started->errorString()));
        pendingOutput.remove(started);
        started->deleteLater();
        process = nullptr;
        return false;
    }
    // A test bench that ends in $stop must not wait for input forever.
    started->closeWriteChannel();
    return true;
}

// Finds the dump files the current bench names, as paths relative to the working directory. The
// list is empty when there is no project, no bench or the file cannot be read, and no message is
// shown.
QStringList SimulatorWindow::testBenchDumpFiles() const
{
    const ProjectData* p = project();
    QByteArray text;
    QString reason;
    if (!p || currentTestBench.isEmpty() || !readRegularFile(currentTestBench, maxTestBenchBytes, &text, &reason))
        return QStringList();
    // Matches a literal name only: $dumpfile("wave.vcd") gives wave.vcd, while $dumpfile(name) is
    // passed over. A name with a backslash does not match, and a call inside a Verilog comment
    // does.
    static const QRegularExpression dumpFile(QStringLiteral("\\$dumpfile\\s*\\(\\s*\"([^\"\\\\]+)\"\\s*\\)"));
    QStringList names;
    QRegularExpressionMatchIterator it = dumpFile.globalMatch(QString::fromUtf8(text));
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        // The path is cleaned before the test, so ".." cannot lead out of the folder unnoticed. In
        // /w, "a/../wave.vcd" becomes wave.vcd, while "../wave.vcd" is dropped.
        const QString path = QDir::cleanPath(QDir(p->workingDirectory).absoluteFilePath(name));
        if (pathIsStrictlyInside(path, p->workingDirectory))
            names << QDir(p->workingDirectory).relativeFilePath(path);
    }
    names.removeDuplicates();
    return names;
}

QProcess* SimulatorWindow::runningProcess() const
{
    // A process that is still starting counts as running.
    return process && process->state() != QProcess::NotRunning ? process.data() : nullptr;
}

QString SimulatorWindow::takeLines(ToolProcess* from, bool atEnd)
{
    auto it = pendingOutput.find(from);
    if (it == pendingOutput.end())
        return QString();
    it->append(from->readAllStandardOutput());
    // At the end of the process, or over the limit, the buffer is told to give up what it holds.
    // Otherwise it decides what is ready, and an empty chunk means there is nothing to show yet.
    QByteArray chunk = it->take(atEnd || it->overLimit());
    if (chunk.isEmpty())
        return QString();
    return WindowFrame::prefixedLines(chunk, tool.stepName[currentStep] + QStringLiteral(": "));
}

void SimulatorWindow::slotConsoleOutput()
{
    // Relies on being called by a signal: sender() is null on a direct call, and the slot then
    // does nothing.
    auto* from = qobject_cast<ToolProcess*>(sender());
    if (!from)
        return;
    const QString text = takeLines(from, false);
    if (!text.isEmpty())
        emit signalMessageSent(text);
}

void SimulatorWindow::slotProcessStarted()
{
    auto* from = qobject_cast<QProcess*>(sender());
    if (!from)
        return;
    emit signalProcessChanged(from);
    QString text = QStringLiteral("%1 -- [STARTING]\n").arg(tool.stepName[currentStep]);
    text += QStringLiteral("Program: %1\n").arg(from->program());
    if (!from->arguments().isEmpty())
        text += QStringLiteral("Arguments: \n") + from->arguments().join(QLatin1Char('\n'));
    text += QLatin1Char('\n');
    emit signalMessageSent(text);
}

void SimulatorWindow::slotProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    auto* from = qobject_cast<ToolProcess*>(sender());
    if (!from)
        return;
    // The remaining output must go out before the end report, and before the buffer is removed. It
    // also has to precede startStep(1), which changes the step name used as prefix.
    const QString rest = takeLines(from, true);
    if (!rest.isEmpty())
        emit signalMessageSent(rest);
    pendingOutput.remove(from);
    if (from == process)
        outputs.finish();
    const bool ok = from->succeeded(exitCode, exitStatus);
    emit signalMessageSent(from->endReport(tool.stepName[currentStep], exitCode, exitStatus) + QStringLiteral("\n\n"));
    emit signalProcessChanged(nullptr);
    // The process is still emitting the signal that led here, so it must not be deleted at once.
    from->deleteLater();
    if (process == from)
        process = nullptr;
    // Comes last, since startStep() replaces process and currentStep. A failed step 0 ends the
    // run, and step 1 has no successor.
    if (ok && currentStep == 0)
        startStep(1);
}

// ---- Showing and closing -------------------------------------------------------

void SimulatorWindow::showEvent(QShowEvent* event)
{
    init();
    // Each showing reads the project again, so changes made while the window was hidden appear.
    // Passing false keeps the remembered marks.
    updateOptions(false);
    WindowFrame::beginQuasiModal(this);
    QWidget::showEvent(event);
}

// Ends the quasi-modal state begun in showEvent() and stores the options text. The built test
// matters because the text box does not exist before init().
void SimulatorWindow::closeEvent(QCloseEvent* event)
{
    WindowFrame::endQuasiModal(this);
    // Only a changed text marks the project changed.
    if (ProjectData* p = project())
        if (built && extraOptions(*p) != teAdditionalOptions->toPlainText())
            setExtraOptions(*p, teAdditionalOptions->toPlainText());
    event->accept();
}
