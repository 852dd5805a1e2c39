/*
 * Shows the run settings as option rows on pages, with a tree that switches pages, a field for
 * additional options and a preview of the call. init builds everything from the program data, the
 * core and the chip and loads the stored values; reinitWindow tears it down and builds it again
 * for the next project. Row changes refresh the preview, while applyChanges is what saves the
 * project. showEvent takes backups, from which cancelling restores the rows. Between projects
 * projectData is null, so methods test it before use.
 */
#include "options/RunSettingsWindow.h"

#include "config/ChipPvt.h"
#include "config/CompilerData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "config/OptionsGroup.h"
#include "config/ToolOption.h"
#include "foundation/utils.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "locale/Locale.h"
#include "options/ScrollableWidget.h"
#include "options/ToolOptionWidget.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "project/ProjectSession.h"
#include "resources/ProgramIcons.h"
#include "sources/SubDirectory.h"
#include "ui/messageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Keys of the two built-in pages. They share the maps with the groups of the options, so an option
// whose group is SYNTHESIS lands on the page of the fixed rows.
const QString kSynthesis = QStringLiteral("SYNTHESIS");
const QString kOther = QStringLiteral("OTHER");

} // namespace

RunSettingsWindow::RunSettingsWindow(ProgramData* data, QWidget* parent)
    : QWidget(parent)
    , programData(data)
    , projectData(ProjectData::of(data))
{
    // The project goes away before the next one is applied (reinitWindow).
    if (ProjectSession* session = ProjectSession::of(data))
        connect(session, &ProjectSession::aboutToClose, this, [this] { projectData = nullptr; });
    init();
    setWindowTitle(QStringLiteral("Settings"));
    if (ProgramIcons* icons = programData ? programData->getIcons() : nullptr)
        setWindowIcon(QIcon(icons->settings));
    // Qt::Dialog makes this a window of its own although it has a parent.
    setWindowFlags((windowFlags() | Qt::Dialog) & ~Qt::WindowContextHelpButtonHint);
    QScreen* screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Width 0 means no size is known yet, and showEvent then uses the minimum size hint. From the
    // first closeEvent on, selfSize holds the size the window had.
    selfSize = QSize(0, screen ? screen->geometry().height() / 2 : 0);
}

RunSettingsWindow::~RunSettingsWindow()
{
    // Handed to addOption only; never installed on a widget.
    delete layout;
}

const Locale& RunSettingsWindow::texts() const
{
    // Being static, the fallback outlives the call, so a reference to it can be returned.
    static const Locale english;
    return programData && programData->getLocale() ? *programData->getLocale() : english;
}

// ---- Building ---------------------------------------------------------------

void RunSettingsWindow::init()
{
    // The rows come first because the tree lists the pages they create. A change signal that
    // arrives before both text fields exist is harmless: updateCallString returns while one of
    // them is null.
    initOptions();
    initButtons();
    initAdditionalOptionsField();
    initCallString();
    initNavigationTree();

    mainLayout = new QGridLayout(this);
    mainLayout->setContentsMargins(2, 2, 2, 2);
    mainLayout->setSpacing(2);
    mainLayout->addWidget(navigationTree, 0, 0);
    mainLayout->addWidget(pageWidget, 0, 1);
    mainLayout->addWidget(teAdditionalOptions, 1, 0, 1, 2);
    mainLayout->addWidget(teCallString, 2, 0, 1, 2);
    mainLayout->addWidget(buttonsWidget, 3, 0, 1, 2);
    mainLayout->setColumnStretch(0, 0);
    mainLayout->setColumnStretch(1, 1);
    mainLayout->setRowStretch(0, 100);
    mainLayout->setRowStretch(1, 1);
    mainLayout->setRowStretch(2, 1);
    mainLayout->setRowStretch(3, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    // Selecting the item shows its page through slotNavigationCurrentChanged, so the tree and the
    // pages must be complete by now.
    if (navigationTree->topLevelItemCount() > 0)
        navigationTree->setCurrentItem(navigationTree->topLevelItem(0));

    if (!projectData)
        return;
    // Older project files list switched-on options as "option <sig> [value...]".
    for (const QString& entry : projectData->runOptions) {
        // "option -name 10 20" gives four pieces: -name is compared with the signatures of the
        // rows, and "10 20" becomes the value. Runs of white space shrink to one space, and an
        // entry with fewer than two pieces is skipped.
        const QStringList pieces = entry.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (pieces.size() < 2)
            continue;
        const QString value = pieces.mid(2).join(QLatin1Char(' '));
        for (ToolOptionWidget* row : options) {
            if (row->getToolOption()->signature == pieces.at(1))
                row->setData(true, value);
        }
    }
    teAdditionalOptions->setPlainText(projectData->additionalRunOptions);
    // The tool is set before the flow, since it decides which flows setFlowList offers and the
    // stored flow is then set in that list. Without a stored tool the first known one is shown.
    const QList<CompilerData*> tools = programData->getCompilersData();
    if (projectData->currentCompilerData)
        synthesisToolOption->setData(false, projectData->currentCompilerData->shown_name);
    else if (!tools.isEmpty())
        synthesisToolOption->setData(false, tools.first()->shown_name);
    if (!tools.isEmpty())
        setFlowList(synthesisToolOption->NULLWidgetText());
    if (projectData->flow != NONE_FLOW_TYPE)
        flowOption->setData(false, FlowToString(projectData->flow));
    synthesisScriptOption->setData(projectData->userSynthesisScriptUsed, projectData->userSynthesisScript);
    if (projectData->pvt)
        pvtToolOption->setData(false, projectData->pvt->name);
    updateCallString();
}

// Registers the new page under key in both maps and in pageKeys, which keeps the order of creation
// for the tree. pageWidget takes ownership of the box, and the rows placed in its column go with
// it when pageWidget is deleted.
ScrollableWidget* RunSettingsWindow::addPage(const QString& key, const QString& title)
{
    auto* box = new QGroupBox(title, this);
    box->setAlignment(Qt::AlignHCenter);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto* column = new ScrollableWidget(ScrollableWidget::VerticalLayout, ScrollableWidget::VerticalScrollBar, box);
    boxLayout->addWidget(column);
    if (qApp->styleSheet().isEmpty())
        box->setStyleSheet(QStringLiteral("QGroupBox { font: bold; }"));
    groupBoxes.insert(key, box);
    groupWidgets.insert(key, column);
    pageWidget->addWidget(box);
    pageKeys << key;
    return column;
}

void RunSettingsWindow::initOptions()
{
    layout = new QVBoxLayout();
    pageWidget = new QStackedWidget(this);
    initInternalOptions();
    initExternalOptions();
    alignLabels();
    // The fixed rows are not part of options; initInternalOptions has connected them already.
    for (ToolOptionWidget* row : options) {
        connect(row, &ToolOptionWidget::signalValueChanged, this,
                QOverload<const QString&>::of(&RunSettingsWindow::slotOptionDataChanged));
        connect(row, &ToolOptionWidget::signalStateChanged, this,
                QOverload<int>::of(&RunSettingsWindow::slotOptionDataChanged));
    }
    // The stretch keeps the rows together at the top. It goes in after the last row, as rows added
    // later would end up below it.
    for (ScrollableWidget* column : groupWidgets)
        column->addStretch();
}

void RunSettingsWindow::initInternalOptions()
{
    ScrollableWidget* column = addPage(kSynthesis, QStringLiteral("Logic synthesis"));
    KelProjectChip* chip = projectData ? projectData->kelProjectChip : nullptr;

    QStringList toolNames;
    for (const CompilerData* tool : programData->getCompilersData())
        toolNames << tool->shown_name;
    synthesisToolOption = new ToolOptionWidget(toolNames, programData, this, ToolOptionWidget::DefaultType);

    flowOption = new ToolOptionWidget(QStringList(), programData, this, ToolOptionWidget::DefaultType);
    // Without a current tool the flow list stays empty here; init fills it once a tool has been
    // set.
    const CompilerData* current = projectData ? projectData->currentCompilerData : nullptr;
    if (!toolNames.isEmpty() && current)
        setFlowList(current->shown_name);

    // The names keep the order of chip_pvts, because currentState and applyChanges use the index
    // chosen in this row to look up the corner there.
    QStringList corners;
    if (chip) {
        for (const ChipPvt* corner : chip->chip_pvts)
            corners << corner->name;
    }
    pvtToolOption = new ToolOptionWidget(corners, programData, this, ToolOptionWidget::DefaultType);

    // The record of this row is built here instead of being taken from the program data. The
    // window owns it and the row gets a plain pointer, so it must not be replaced while the row
    // exists; reinitWindow deletes the row before init makes a new record.
    synthesisScriptRecord = std::make_unique<ToolOption>();
    synthesisScriptRecord->desc_short_eng = QStringLiteral("Use custom synthesis script");
    synthesisScriptRecord->desc_short_rus = QStringLiteral("Использовать собственный скрипт синтеза");
    synthesisScriptRecord->desc_full_eng = QStringLiteral("Use selected synthesis script instead of auto generated script");
    synthesisScriptRecord->desc_full_rus =
        QStringLiteral("Использовать выбранный скрипт синтеза вместо автоматически сгенерированного");
    synthesisScriptRecord->data_type = QStringLiteral("file");
    synthesisScriptRecord->is_static = QStringLiteral("1");
    synthesisScriptOption =
        new ToolOptionWidget(synthesisScriptRecord.get(), programData, this, ToolOptionWidget::DefaultType);

    // Only the tool row has this second connection, because a change of tool also changes the
    // flows on offer.
    connect(synthesisToolOption, QOverload<const QString&>::of(&ToolOptionWidget::signalDataChanged), this,
            &RunSettingsWindow::slotSynthesisToolChanged);
    for (ToolOptionWidget* row : fixedRows()) {
        column->addWidget(row);
        connect(row, &ToolOptionWidget::signalValueChanged, this,
                QOverload<const QString&>::of(&RunSettingsWindow::slotOptionDataChanged));
        connect(row, &ToolOptionWidget::signalStateChanged, this,
                QOverload<int>::of(&RunSettingsWindow::slotOptionDataChanged));
    }
}

// Works in two passes, first the options with a group and then those without one, so the page of
// the other options is created after the group pages. Within a pass the general options come
// before those of the core and the chip.
void RunSettingsWindow::initExternalOptions()
{
    if (!projectData) {
        for (int pass = 0; pass < 2; ++pass) {
            for (ToolOption* option : programData->getGeneralOptions()) {
                if (option->option_group.isEmpty() == (pass == 1))
                    addOption(option, layout);
            }
        }
        return;
    }
    KelProjectData* core = projectData->kelProjectData;
    KelProjectChip* chip = projectData->kelProjectChip;
    QList<QList<ToolOption*>> sources{programData->getGeneralOptions()};
    if (core)
        sources << core->core_options;
    if (chip)
        sources << chip->chip_options;
    // Both exclusion lists apply to all sources, so a chip can also hide a general option or one
    // of the core.
    const QStringList excluded = (core ? core->excludedOptionsList : QStringList())
                                 + (chip ? chip->excludedOptionsList : QStringList());
    for (int pass = 0; pass < 2; ++pass) {
        for (const QList<ToolOption*>& source : sources) {
            for (ToolOption* option : source) {
                if (option->option_group.isEmpty() != (pass == 1) || excluded.contains(option->signature))
                    continue;
                addOption(option, layout);
            }
        }
    }
}

// Puts the row on the page of its group, creating that page with its first option. A new group
// page carries the bare key as its title until updateLocale sets the shown name of a configured
// group.
void RunSettingsWindow::addOption(ToolOption* option, QVBoxLayout* target)
{
    if (!option || !target)
        return;
    auto* row = new ToolOptionWidget(option, programData, this, ToolOptionWidget::DefaultType);
    const QString key = option->option_group.isEmpty() ? kOther : option->option_group;
    ScrollableWidget* column = groupWidgets.value(key);
    if (!column)
        column = addPage(key, key == kOther ? texts().runSettings.OtherOptionsGroup : key);
    column->addWidget(row);
    options << row;
}

void RunSettingsWindow::initButtons()
{
    buttonsWidget = new QWidget(this);
    auto* bar = new QHBoxLayout(buttonsWidget);
    btnSetToDefaults = new QPushButton(buttonsWidget);
    if (ProgramIcons* icons = programData ? programData->getIcons() : nullptr)
        btnSetToDefaults->setIcon(QIcon(icons->setToDefaults));
    btnSetToDefaults->setText(texts().buttons.SetToDefaults);
    btnSetToDefaults->setToolTip(texts().buttons.SetToDefaults);
    btnOk = new QPushButton(texts().buttons.Ok, buttonsWidget);
    btnCancel = new QPushButton(texts().buttons.Cancel, buttonsWidget);
    for (QPushButton* button : {btnSetToDefaults, btnOk, btnCancel})
        button->setObjectName(QStringLiteral("RunSettingsButton"));
    bar->addWidget(btnSetToDefaults);
    bar->addStretch();
    bar->addWidget(btnOk);
    bar->addWidget(btnCancel);
    connect(btnSetToDefaults, &QPushButton::clicked, this, &RunSettingsWindow::slotSetToDefaults);
    connect(btnOk, &QPushButton::clicked, this, &RunSettingsWindow::slotOk);
    connect(btnCancel, &QPushButton::clicked, this, &RunSettingsWindow::slotCancel);
}

// Lists the synthesis page first, then the configured groups in their own order, then groups that
// occur only in options, and the other options last. The map from key to item lets
// slotNavigationCurrentChanged find the page and updateLocale change the text.
void RunSettingsWindow::initNavigationTree()
{
    navigationTree = new QTreeWidget(this);
    navigationTree->setSelectionMode(QAbstractItemView::SingleSelection);
    navigationTree->setDragEnabled(false);
    navigationTree->setRootIsDecorated(false);
    navigationTree->setColumnCount(1);
    navigationTree->setHeaderLabels({QStringLiteral(" ")});
    auto addItem = [this](const QString& key, const QString& text) {
        auto* item = new QTreeWidgetItem(navigationTree, {text});
        navigationTreeItemsMap.insert(key, item);
    };
    addItem(kSynthesis, texts().runSettings.LogicSynthesisGroup);
    QStringList configured;
    for (const OptionsGroup* group : programData->getOptionsGroups()) {
        addItem(group->name, group->shown_name);
        configured << group->name;
    }
    // Pages of groups the configuration does not declare are reachable too.
    for (const QString& key : pageKeys) {
        if (key != kSynthesis && key != kOther && !configured.contains(key))
            addItem(key, key);
    }
    if (groupBoxes.contains(kOther))
        addItem(kOther, texts().runSettings.OtherOptionsGroup);
    // Connected after the items have been added, so filling the tree switches no page.
    connect(navigationTree, &QTreeWidget::currentItemChanged, this, &RunSettingsWindow::slotNavigationCurrentChanged);
}

void RunSettingsWindow::initAdditionalOptionsField()
{
    teAdditionalOptions = new QTextEdit(this);
    teAdditionalOptions->setAcceptRichText(false);
    teAdditionalOptions->setLineWrapMode(QTextEdit::WidgetWidth);
    teAdditionalOptions->setMinimumHeight(50);
    teAdditionalOptions->setPlaceholderText(texts().runSettings.AdditionalOptionsPlaceholderText);
    // Typing here has to refresh the preview too, since this text is part of currentState.
    connect(teAdditionalOptions, &QTextEdit::textChanged, this, &RunSettingsWindow::slotAdditionalOptionsChanged);
}

void RunSettingsWindow::initCallString()
{
    teCallString = new QTextEdit(this);
    teCallString->setReadOnly(true);
    teCallString->setLineWrapMode(QTextEdit::WidgetWidth);
    teCallString->setMinimumHeight(50);
    QPalette palette = teCallString->palette();
    palette.setColor(QPalette::All, QPalette::Base, QColor(Qt::gray).lighter(150));
    palette.setColor(QPalette::All, QPalette::Text, QColor(Qt::darkGray));
    teCallString->setPalette(palette);
}

// The rows the window creates itself, kept apart from options; code meant for every row goes
// through options + fixedRows(). The tool row must stay ahead of the flow row, because
// restoreBackups follows this order.
QList<ToolOptionWidget*> RunSettingsWindow::fixedRows() const
{
    return {synthesisToolOption, flowOption, pvtToolOption, synthesisScriptOption};
}

void RunSettingsWindow::alignLabels()
{
    ToolOptionWidget::alignLabels(options);
}

// ---- Lists and preview -------------------------------------------------------

RunSettingsState RunSettingsWindow::currentState() const
{
    // Collects what the window shows at this moment, saved or not. The argument lists and the
    // preview are all computed from this state, so they describe the same choices. The options go
    // in as pointers to their records, not as copies.
    RunSettingsState state;
    KelProjectData* core = projectData ? projectData->kelProjectData : nullptr;
    KelProjectChip* chip = projectData ? projectData->kelProjectChip : nullptr;
    state.coreFlowCount = core ? core->core_flows.size() : 0;
    state.flow = flowOption->NULLWidgetText();
    const QString tool = synthesisToolOption->NULLWidgetText();
    if (!tool.isEmpty()) {
        if (const CompilerData* record = programData->getCompilerDataByName(tool))
            state.synthesisKelOption = record->kel_option;
    }
    const int corner = pvtToolOption->NULLWidgetIndex();
    // The index is compared with the chip's list as well as the text being tested, so an empty
    // row, a missing chip or an index outside the list leaves pvtChosen untouched.
    if (!pvtToolOption->NULLWidgetText().isEmpty() && chip && corner >= 0 && corner < chip->chip_pvts.size()) {
        state.pvtChosen = true;
        state.pvtSignature = chip->chip_pvts.at(corner)->signature;
    }
    for (const ToolOptionWidget* row : options)
        state.options << row->getToolOption();
    state.additionalOptions = teAdditionalOptions->toPlainText();
    return state;
}

QStringList RunSettingsWindow::toStringList() const
{
    return RunArguments::toStringList(currentState());
}

QStringList RunSettingsWindow::toUserStringList() const
{
    return RunArguments::toUserStringList(currentState());
}

QStringList RunSettingsWindow::toGenScriptStringList() const
{
    return RunArguments::toGenScriptStringList(currentState());
}

// The form handed to setRunOptions by applyChanges and slotCancel.
QStringList RunSettingsWindow::optionsToSaveStringList() const
{
    return RunArguments::optionsToSaveStringList(currentState());
}

QString RunSettingsWindow::callStringText() const
{
    return teCallString ? teCallString->toPlainText() : QString();
}

void RunSettingsWindow::updateCallString()
{
    // Rows and text fields send signals while init is still at work, before all of these widgets
    // exist. reinitWindow resets the pointers to null so that this test also holds during a
    // rebuild.
    if (!teCallString || !teAdditionalOptions || !flowOption)
        return;
    RunCallHead head;
    if (projectData) {
        if (const KelProjectData* core = projectData->kelProjectData)
            head.executable = checkExecPath(core->core_executable);
        if (const KelProjectChip* chip = projectData->kelProjectChip)
            head.coreScript = chip->chip_core_script;
        if (HDLFileData* top = projectData->getTopFile()) {
            SubDirectory* hdl = projectData->getSubDirectoryByName(QStringLiteral("hdl"));
            // If the project's top file is also the top file of the hdl directory, the call shows
            // a netlist name made from the working directory, the top module and the result suffix
            // of the tool; a missing module or tool contributes an empty string. Any other top
            // file is named directly. The tool is the one stored in the project, not the one
            // chosen in the row.
            if (hdl && hdl->topFile() == top) {
                const HdlConstruction* module = projectData->getTopModule();
                const CompilerData* tool = projectData->currentCompilerData;
                head.netlist = RunArguments::synthesisNetlistName(projectData->workingDirectory,
                                                                  module ? module->name : QString(),
                                                                  tool ? tool->result_suffix : QString());
            } else {
                head.netlist = top->filename;
            }
        }
        // The disk is asked on every update, so a file that has disappeared drops out of the
        // preview at the next change.
        if (!projectData->cellsTclFile.isEmpty() && QFileInfo::exists(projectData->cellsTclFile))
            head.cellsTclFile = projectData->cellsTclFile;
    }
    teCallString->setPlainText(RunArguments::previewText(currentState(), head));
}

void RunSettingsWindow::slotOptionDataChanged(const QString&)
{
    updateCallString();
}

void RunSettingsWindow::slotOptionDataChanged(int)
{
    updateCallString();
}

void RunSettingsWindow::slotAdditionalOptionsChanged()
{
    updateCallString();
}

// ---- Choices -----------------------------------------------------------------

void RunSettingsWindow::setFlowList(const QString& toolText)
{
    // Offers the flows that both the core lists and the tool supports: a core with LIB and LUT and
    // a tool with only has_lut_flow leave LUT. An unknown tool or a missing core gives an empty
    // list. The order is that of core_flows.
    QStringList flows;
    const CompilerData* tool = programData->getCompilerDataByName(toolText);
    const KelProjectData* core = projectData ? projectData->kelProjectData : nullptr;
    if (tool && core) {
        for (FlowType flow : core->core_flows) {
            if ((flow == LIB && tool->has_lib_flow) || (flow == LUT && tool->has_lut_flow))
                flows << FlowToString(flow);
        }
    }
    flowOption->setComboList(flows);
}

void RunSettingsWindow::slotSynthesisToolChanged(const QString& text)
{
    // Works only as a slot of the tool row: in a direct call sender() is not that row and nothing
    // happens. Code that changes the tool itself calls setFlowList, as setToDefaults does.
    if (sender() != synthesisToolOption || programData->getCompilersData().isEmpty())
        return;
    setFlowList(text);
}

void RunSettingsWindow::slotNavigationCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    if (!current)
        return;
    // The map goes from key to item, so the key is found by searching for the item.
    const QString key = navigationTreeItemsMap.key(current);
    // A group none of whose options is shown has an item but no page.
    if (QGroupBox* page = groupBoxes.value(key))
        pageWidget->setCurrentWidget(page);
}

// Looks up the ports of the top module that fit a data type. With exact set, the type must be one
// of the words or that word plus "_list", such as "clock_ports_list"; otherwise containing the
// word is enough. Without a top module or a match it returns false and leaves ports as it was.
bool RunSettingsWindow::portsFor(const QString& dataType, bool exact, QStringList* ports) const
{
    struct Match {
        const char* word;
        PortType type;
        PortRole role;
    };
    // The order matters, because the loop does not stop at a hit and a later one overwrites ports.
    // "reset_ports" contains "set_ports" as well, so in the inexact search both entries hit; the
    // reset entry stands after the set entry and its ports remain.
    static const Match matches[] = {
        {"input_ports", INPUT_PORT, NONE_ROLE},  {"output_ports", OUTPUT_PORT, NONE_ROLE},
        {"inout_ports", INOUT_PORT, NONE_ROLE},  {"all_ports", NONE_PORT, NONE_ROLE},
        {"clock_ports", NONE_PORT, CLOCK_ROLE}, {"set_ports", NONE_PORT, SET_ROLE},
        {"reset_ports", NONE_PORT, RESET_ROLE},
    };
    HdlConstruction* top = projectData ? projectData->getTopModule() : nullptr;
    bool found = false;
    for (const Match& match : matches) {
        const QString word = QLatin1String(match.word);
        const bool hit = exact ? (dataType == word || dataType == word + QStringLiteral("_list"))
                               : dataType.contains(word);
        if (hit && top) {
            *ports = programData->getModulePorts(top, match.type, match.role);
            found = true;
        }
    }
    return found;
}

// Uses the inexact search, so it reaches more data types than the exact one in showEvent. Without
// a top module the lists keep their former content.
void RunSettingsWindow::updateInouts()
{
    if (!projectData || !projectData->getTopModule())
        return;
    for (ToolOptionWidget* row : options) {
        QStringList ports;
        if (portsFor(row->getToolOption()->data_type, false, &ports))
            row->setComboList(ports);
    }
}

void RunSettingsWindow::slotUpdateInouts()
{
    updateInouts();
}

// ---- Show, apply, cancel, close ----------------------------------------------

void RunSettingsWindow::showEvent(QShowEvent* event)
{
    // Without a top module the port lists are left alone, while backups and change marks are still
    // renewed below.
    const bool hasTop = projectData && projectData->getTopModule();
    for (ToolOptionWidget* row : options) {
        if (hasTop) {
            QStringList ports;
            if (portsFor(row->getToolOption()->data_type, true, &ports))
                row->setComboList(ports);
        }
        // The backup is taken after the port list has been filled and is what restoreBackups
        // returns to. Clearing the change mark comes last, so that none of these steps counts as
        // an edit in anyChange.
        row->makeBackup();
        row->slotUpdateVariants(QString());
        row->setDataChanged(false);
    }
    for (ToolOptionWidget* row : fixedRows()) {
        row->makeBackup();
        row->setDataChanged(false);
    }

    // The fixed rows of the synthesis page count too; a row's layout may
    // need more than its size hint.
    int widest = 0;
    for (const ToolOptionWidget* row : options + fixedRows()) {
        const QMargins m = row->contentsMargins();
        // With a size hint of 300, a minimum hint of 340 and margins of 5 on both sides, a row
        // needs 340 + 5 + 5 = 350.
        widest = std::max(widest, std::max(row->sizeHint().width(), row->minimumSizeHint().width()) + m.left() + m.right());
    }
    for (const OptionsGroup* group : programData->getOptionsGroups()) {
        if (const QGroupBox* box = groupBoxes.value(group->name)) {
            const QMargins m = box->contentsMargins();
            widest = std::max(widest, box->sizeHint().width() + m.left() + m.right());
        }
    }
    // Beside the rows: the scroll bar, the scroll area's frame and the
    // margins of the page's group box.
    int stackWidth = 0;
    for (auto it = groupWidgets.cbegin(); it != groupWidgets.cend(); ++it) {
        const ScrollableWidget* column = it.value();
        int frame = 2 * column->area()->frameWidth();
        if (const QGroupBox* box = groupBoxes.value(it.key())) {
            const QMargins m = box->contentsMargins();
            frame += m.left() + m.right();
        }
        // For a widest row of 350, a scroll bar of 16, a frame of 1 on each side and box margins
        // of 9 each, the page needs 350 + 16 + 2 + 18 = 386. The scroll bar is counted even when
        // it is hidden, so its appearance does not cut into the rows.
        stackWidth = std::max(stackWidth, widest + column->area()->verticalScrollBar()->sizeHint().width() + frame);
    }
    pageWidget->setMinimumWidth(stackWidth);
    navigationTree->setMinimumWidth(navigationTree->sizeHint().width());

    // The size comes before the move, since centring uses the frame this window has after
    // resizing.
    resize(selfSize.width() > 0 ? selfSize.width() : minimumSizeHint().width(), selfSize.height());
    if (QWidget* owner = parentWidget()) {
        const QRect own = frameGeometry();
        const QRect theirs = owner->frameGeometry();
        // Centres the window on its parent: for a parent from 100 to 899 and a window 400 wide,
        // 999 / 2 - 399 / 2 in whole numbers is 499 - 199 = 300.
        move((theirs.left() + theirs.right()) / 2 - (own.right() - own.left()) / 2,
             (theirs.top() + theirs.bottom()) / 2 - (own.bottom() - own.top()) / 2);
        // Blocks the parent while the settings are open. closeEvent enables it again, so the
        // window has to be dismissed with close(); hiding it would leave the parent disabled.
        owner->setEnabled(false);
    }
    // Disabling the parent reaches its children, this window included, so it is switched on again
    // here.
    setEnabled(true);
    QWidget::showEvent(event);
}

// Tests all rows before writing anything, so one empty row leaves the project as it was. The
// result false, also given without a project, tells slotOk and closeEvent to keep the window open.
bool RunSettingsWindow::applyChanges()
{
    for (const ToolOptionWidget* row : options) {
        if (row->isEmpty()) {
            messageBox(nullptr, QMessageBox::Warning, texts().messages.Warning,
                       texts().messages.SomeOfTheOptionsWithEmptyArguments, texts().buttons.Ok);
            return false;
        }
    }
    if (!projectData)
        return false;
    projectData->setAdditionalRunOptions(teAdditionalOptions->toPlainText());
    projectData->setSynthesisTool(synthesisToolOption->NULLWidgetText());
    const QString flow = flowOption->NULLWidgetText();
    // An empty flow list gives no text to convert; the project then keeps its flow.
    if (!flow.isEmpty())
        projectData->setFlow(FlowFromString(flow));
    projectData->setUserSynthesisScript(synthesisScriptOption->getData());
    projectData->setUserSynthesisScriptUsed(synthesisScriptOption->getState());
    KelProjectChip* chip = projectData->kelProjectChip;
    const int corner = pvtToolOption->NULLWidgetIndex();
    // The row's index is valid for this list because initInternalOptions filled the row in the
    // same order.
    if (chip && corner >= 0 && corner < chip->chip_pvts.size())
        projectData->setPvt(chip->chip_pvts.at(corner));
    projectData->setRunOptions(optionsToSaveStringList());
    // Saving comes after all setters, so the project is written once with the complete set of
    // values.
    projectData->save();
    return true;
}

void RunSettingsWindow::restoreBackups()
{
    // The tool first: choosing it rebuilds the flow list the flow row restores into.
    for (ToolOptionWidget* row : fixedRows())
        row->applyBackup();
    for (ToolOptionWidget* row : options)
        row->applyBackup();
    // This field has no backup of its own; its old text comes from the project, which edits in the
    // window do not touch before applyChanges.
    teAdditionalOptions->setPlainText(projectData ? projectData->additionalRunOptions : QString());
}

// Rows report their own change marks, which showEvent cleared, while the additional options are
// compared with the project's text. Without a project only the rows count.
bool RunSettingsWindow::anyChange() const
{
    for (const ToolOptionWidget* row : options + fixedRows()) {
        if (row->isDataChanged())
            return true;
    }
    return projectData && teAdditionalOptions->toPlainText() != projectData->additionalRunOptions;
}

void RunSettingsWindow::slotOk()
{
    if (!applyChanges())
        return;
    // Tells closeEvent that the decision has been made, so it does not ask about saving again. It
    // is set after applyChanges succeeds; otherwise a refused OK would let the next close pass
    // without a question.
    closeByButton = true;
    close();
}

void RunSettingsWindow::slotCancel()
{
    // Has to be set before close(), or closeEvent could ask about additional text that differs or
    // rows still marked as changed.
    closeByButton = true;
    restoreBackups();
    // The rows are back at what the project holds: nothing to write.
    if (projectData)
        projectData->setRunOptions(optionsToSaveStringList());
    close();
}

void RunSettingsWindow::closeEvent(QCloseEvent* event)
{
    // Remembered for the next showEvent, even if the closing is refused below.
    selfSize = size();
    if (closeByButton) {
        // Reset at once, so the flag covers just this closing.
        closeByButton = false;
    } else if (anyChange()) {
        const int answer = messageBox(this, QMessageBox::Question, texts().messages.Question,
                                      texts().messages.Question_OptionsChangedSaveChanges, texts().buttons.Yes,
                                      texts().buttons.No, texts().buttons.Cancel);
        // The answer follows the order of the buttons: 0 is Yes, 1 is No, and any other value
        // keeps the window open. Yes also keeps it open when applyChanges refuses.
        if (answer == 0) {
            if (!applyChanges()) {
                event->ignore();
                return;
            }
        } else if (answer == 1) {
            restoreBackups();
        } else {
            event->ignore();
            return;
        }
    }
    // Reached only when the closing goes ahead; the refusing branches return earlier and leave the
    // parent disabled under the open window.
    if (QWidget* owner = parentWidget())
        owner->setEnabled(true);
    event->accept();
}

// ---- Defaults, rebuild, texts -------------------------------------------------

void RunSettingsWindow::setToDefaults(bool save)
{
    // Without a tool nothing is reset, not even the option rows.
    const QList<CompilerData*> tools = programData->getCompilersData();
    if (tools.isEmpty())
        return;
    synthesisToolOption->setData(false, tools.first()->shown_name);
    // The flow list is rebuilt for the first tool before a flow is set in it. LIB is preferred,
    // and LUT is taken if the tool has no has_lib_flow.
    setFlowList(tools.first()->shown_name);
    flowOption->setData(false, tools.first()->has_lib_flow ? QStringLiteral("LIB") : QStringLiteral("LUT"));
    KelProjectChip* chip = projectData ? projectData->kelProjectChip : nullptr;
    if (chip && !chip->chip_pvts.isEmpty())
        pvtToolOption->setData(false, chip->chip_pvts.first()->name);
    for (ToolOptionWidget* row : options)
        row->setToDefaults();
    teAdditionalOptions->clear();
    synthesisScriptOption->setData(false, QString());
    // Without save, the defaults stand only in the window: OK writes them to the project and
    // Cancel takes them back.
    if (save)
        applyChanges();
}

void RunSettingsWindow::slotSetToDefaults()
{
    // The button changes only what is shown; the user still has to confirm with OK.
    setToDefaults(false);
}

void RunSettingsWindow::reinitWindow()
{
    // Pages own the rows: delete the pages (and the rows with them) once.
    delete navigationTree;
    delete pageWidget;
    delete buttonsWidget;
    delete teCallString;
    delete teAdditionalOptions;
    delete layout;
    // A widget holds one layout at a time, so the old grid must be gone before init creates the
    // new one on this window.
    delete mainLayout;
    // These containers hold pointers to widgets just deleted. They must be emptied before init, or
    // addOption would find an old column under its group and add rows to it.
    options.clear();
    navigationTreeItemsMap.clear();
    groupBoxes.clear();
    groupWidgets.clear();
    pageKeys.clear();
    navigationTree = nullptr;
    pageWidget = nullptr;
    buttonsWidget = nullptr;
    teCallString = nullptr;
    teAdditionalOptions = nullptr;
    layout = nullptr;
    mainLayout = nullptr;
    // The rows went with their pages. Null pointers make updateCallString return until init has
    // created them anew.
    flowOption = synthesisToolOption = pvtToolOption = synthesisScriptOption = nullptr;
    btnOk = btnCancel = btnSetToDefaults = nullptr;
    closeByButton = false;
    // Fetched again because the former project may have been closed, which set the pointer to
    // null.
    projectData = ProjectData::of(programData);
    init();
    // init gives some pages fixed English titles or bare group keys; this call puts the texts of
    // the current language in place.
    updateLocale();
}

void RunSettingsWindow::updateLocale()
{
    const Locale& t = texts();
    for (ToolOptionWidget* row : options)
        row->updateLocale();
    synthesisScriptOption->updateLocale();
    // These three rows are built from plain lists without a ToolOption, so their labels come from
    // the locale; the script row has a record with texts and updates itself.
    const struct {
        ToolOptionWidget* row;
        QString text;
    } labels[] = {{synthesisToolOption, t.runSettings.SynthesisTool},
                  {flowOption, t.runSettings.DesignFlow},
                  {pvtToolOption, t.runSettings.OperationConditions}};
    for (const auto& label : labels)
        label.row->updateLocale(label.text, label.text);
    btnOk->setText(t.buttons.Ok);
    btnCancel->setText(t.buttons.Cancel);
    btnSetToDefaults->setText(t.buttons.SetToDefaults);
    btnSetToDefaults->setToolTip(t.buttons.SetToDefaults);
    // Measured after the texts have changed, since label widths depend on the language. All rows
    // then get the largest width, so the columns line up: descriptions of 120, 180 and 150 pixels
    // all become 180.
    if (projectData && projectData->kelProjectData) {
        int description = 0;
        int signature = 0;
        for (const ToolOptionWidget* row : options) {
            description = std::max(description, row->descriptionPixLength());
            signature = std::max(signature, row->signaturePixLength());
        }
        for (const ToolOptionWidget* row : {synthesisScriptOption, flowOption, pvtToolOption})
            description = std::max(description, row->descriptionPixLength());
        for (ToolOptionWidget* row : options + fixedRows()) {
            row->setDescriptionLabelPixLength(description);
            row->setSignatureLabelPixLength(signature);
        }
    }
    // Box and tree item are looked up separately, because a configured group without a visible
    // option has an item but no page.
    const auto retitle = [this](const QString& key, const QString& text) {
        if (QGroupBox* box = groupBoxes.value(key))
            box->setTitle(text);
        if (QTreeWidgetItem* item = navigationTreeItemsMap.value(key))
            item->setText(0, text);
    };
    if (groupBoxes.contains(kSynthesis) && navigationTreeItemsMap.contains(kSynthesis))
        retitle(kSynthesis, t.runSettings.LogicSynthesisGroup);
    if (groupBoxes.contains(kOther) && navigationTreeItemsMap.contains(kOther))
        retitle(kOther, t.runSettings.OtherOptionsGroup);
    const bool russian = t.currentLanguage() == 1;
    // Only configured groups have shown names. Pages of other groups keep their key as title in
    // every language.
    for (const OptionsGroup* group : programData->getOptionsGroups())
        retitle(group->name, russian ? group->shown_name_rus : group->shown_name);
    teAdditionalOptions->setPlaceholderText(t.runSettings.AdditionalOptionsPlaceholderText);
    setWindowTitle(t.runSettings.Header);
}
