/*
 * Guides the user through three pages to a cell block: page 0 picks a cell group, the cell kind
 * and the HDL, page 1 an existing library cell, page 2 the values of the group's work modes.
 * Selecting a group fills the later pages; slotNext() opens one of them, and slotOk() passes the
 * input to BlockCellWriter, emits signalCellCreated and closes the window on success. The lists
 * workModeWidgets, gbList and wList belong to the selected group and are rebuilt together. Once
 * the name or a work mode is edited, the input also goes into a recovery copy, which
 * restoreRecovered() replays.
 */
#include "wizards/BlockWizardWindow.h"

#include "celllib/CellGroup.h"
#include "celllib/CellWorkMode.h"
#include "celllib/LibCell.h"
#include "config/KelProjectChip.h"
#include "editor/LexersFabric.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "recovery/RecoveryWriter.h"
#include "resources/ProgramIcons.h"
#include "ui/MessageBoxReporter.h"
#include "ui/WidgetHelpers.h"
#include "ui/messageBox.h"
#include "usercells/BlockCellWriter.h"
#include "usercells/UserCellBuilder.h"
#include "wizards/CellWorkModeWidget.h"
#include "wizards/TreeStyle.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QFrame* line(QWidget* parent, QFrame::Shape shape)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

CellGroup* groupOf(const QTreeWidgetItem* item)
{
    // init() stores the group's address as a quintptr in the item's user data. An item without it
    // yields 0 and thus null. The item does not own the group, so the pointer holds only as long
    // as the group itself lives.
    return item ? reinterpret_cast<CellGroup*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// Verilog keywords (case-sensitive) and VHDL keywords (any case) of the
// editor's tables.
BlockCellWriter::NameTest hdlKeywords()
{
    const LexersFabric lexers;
    const QStringList verilog = lexers.getLexer(QStringLiteral("verilog")).getKeyWords(0);
    QStringList vhdl;
    for (const QString& word : lexers.getLexer(QStringLiteral("vhdl")).getKeyWords(0))
        vhdl << word.toLower();
    // The lists are captured by value, so the test outlives the lexers object. "Begin" is looked
    // up as "begin" in the VHDL list but as "Begin" in the Verilog one.
    return [verilog, vhdl](const QString& name) { return verilog.contains(name) || vhdl.contains(name.toLower()); };
}

QString cellProposal(const QString& cell)
{
    return QStringLiteral("cell_%1").arg(cell);
}

} // namespace

BlockWizardWindow::BlockWizardWindow(ProgramData* data, QWidget* parent)
    : QWidget(parent), p_data(data)
{
    // The callback supplies the copy's content on request. It refuses while `typed` is false, so
    // an untouched wizard delivers nothing. The object has to exist before init(), since the edit
    // signals connected there lead to noteTyped(), which uses it.
    recoveryCopy = new recovery::RecoveryDocument(
        p_data, QStringLiteral("blockcell"),
        [this](recovery::RecoveryCopy* copy) {
            if (!typed)
                return false;
            copy->title = leCellName->text();
            if (const ProjectData* proj = project())
                copy->project = proj->fullPath;
            copy->content = cellText();
            return true;
        },
        this);
    // init() adds `content` to this layout, so it must be installed first. It stays when reinit()
    // replaces `content`.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    init();
    if (const Locale* locale = p_data ? p_data->getLocale() : nullptr)
        setWindowTitle(locale->blockWizard.Header);
    if (ProgramIcons* icons = p_data ? p_data->getIcons() : nullptr)
        setWindowIcon(QIcon(icons->cell));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(1200, 700);
}

ProjectData* BlockWizardWindow::project() const
{
    return p_data ? ProjectData::of(p_data) : nullptr;
}

int BlockWizardWindow::language() const
{
    const Locale* locale = p_data ? p_data->getLocale() : nullptr;
    // Without a locale the result is 0, which the name columns treat as English; 1 is Russian.
    return locale ? locale->currentLanguage() : 0;
}

void BlockWizardWindow::init()
{
    content = new QWidget(this);
    // The member `layout` hides QWidget::layout(), hence the qualified call; the cast relies on
    // the constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(QWidget::layout())->addWidget(content);
    layout = new QGridLayout(content);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    lHeader = new QLabel(content);
    lCellName = new QLabel(content);
    leCellName = new QLineEdit(content);
    leCellName->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_]+")), leCellName));
    // textEdited comes only from the user's editing, not from setText(), so a proposed name does
    // not count as typed input.
    connect(leCellName, &QLineEdit::textEdited, this, &BlockWizardWindow::noteTyped);
    pagesWidget = new QStackedWidget(content);
    btnCancel = new QPushButton(content);
    btnPrev = new QPushButton(content);
    btnNext = new QPushButton(content);
    btnOk = new QPushButton(content);
    layout->addWidget(lHeader, 0, 0, 1, 4, Qt::AlignHCenter);
    layout->addWidget(line(content, QFrame::HLine), 1, 0, 1, 4);
    layout->addWidget(lCellName, 2, 0);
    layout->addWidget(leCellName, 2, 1, 1, 3);
    layout->addWidget(line(content, QFrame::HLine), 3, 0, 1, 4);
    layout->addWidget(pagesWidget, 4, 0, 4, 4);
    layout->addWidget(line(content, QFrame::HLine), 8, 0, 1, 4);
    layout->addWidget(btnCancel, 9, 0);
    layout->addWidget(btnPrev, 9, 1);
    layout->addWidget(btnNext, 9, 2);
    layout->addWidget(btnOk, 9, 3);

    // Page 0: group, cell kind and HDL.
    pageCellGroup = new QWidget(pagesWidget);
    page1Layout = new QGridLayout(pageCellGroup);
    page1Layout->setContentsMargins(0, 0, 0, 0);
    page1Layout->setSpacing(0);
    lCellGroups = new QLabel(pageCellGroup);
    tCellGroups = new QTreeWidget(pageCellGroup);
    tCellGroups->setColumnCount(2);
    rbUseExistingElement = new QRadioButton(pageCellGroup);
    rbCreateNewElement = new QRadioButton(pageCellGroup);
    rbVerilog = new QRadioButton(QStringLiteral("Verilog"), pageCellGroup);
    rbVhdl = new QRadioButton(QStringLiteral("VHDL"), pageCellGroup);
    // Radio buttons with the same parent exclude each other by default. The group separates the
    // HDL pair from the cell-kind pair, so that choosing VHDL does not uncheck the kind.
    auto* hdlGroup = new QButtonGroup(pageCellGroup);
    hdlGroup->addButton(rbVerilog);
    hdlGroup->addButton(rbVhdl);
    rbVerilog->setChecked(true);
    page1Layout->addWidget(lCellGroups, 0, 0, 1, 3);
    page1Layout->addWidget(tCellGroups, 1, 0, 1, 3);
    page1Layout->addWidget(rbUseExistingElement, 2, 0);
    page1Layout->addWidget(rbCreateNewElement, 3, 0);
    page1Layout->addWidget(line(pageCellGroup, QFrame::VLine), 2, 1, 2, 1);
    page1Layout->addWidget(rbVerilog, 2, 2);
    page1Layout->addWidget(rbVhdl, 3, 2);

    // Page 1: the group's library cells.
    pageUseCell = new QWidget(pagesWidget);
    page2Layout = new QGridLayout(pageUseCell);
    page2Layout->setContentsMargins(0, 0, 0, 0);
    page2Layout->setSpacing(0);
    lCells = new QLabel(pageUseCell);
    tCells = new QTreeWidget(pageUseCell);
    tCells->setColumnCount(2);
    page2Layout->addWidget(lCells, 0, 0);
    page2Layout->addWidget(tCells, 1, 0);

    // Page 2: the work-mode rows.
    auto* pageModes = new QWidget(pagesWidget);
    auto* modesLayout = new QHBoxLayout(pageModes);
    tWmGroups = new QTreeWidget(pageModes);
    area = new QScrollArea(pageModes);
    area->setWidgetResizable(true);
    pageCreateCell = new QWidget(area);
    page3Layout = new QVBoxLayout(pageCreateCell);
    area->setWidget(pageCreateCell);
    modesLayout->addWidget(tWmGroups, 1);
    modesLayout->addWidget(area, 7);

    // The order fixes the page numbers 0, 1 and 2 that slotNext(), slotOk() and restoreRecovered()
    // rely on.
    pagesWidget->addWidget(pageCellGroup);
    pagesWidget->addWidget(pageUseCell);
    pagesWidget->addWidget(pageModes);

    for (QTreeWidget* tree : {tCellGroups, tCells}) {
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        tree->setSelectionMode(QAbstractItemView::SingleSelection);
        tree->setRootIsDecorated(false);
        applyPlainTreeStyle(tree);
    }

    rbUseExistingElement->setEnabled(false);
    rbCreateNewElement->setEnabled(false);
    btnPrev->setEnabled(false);
    btnNext->setEnabled(false);
    btnOk->setEnabled(false);

    const ProjectData* proj = project();
    const KelProjectChip* chip = proj ? proj->getKelProjectChipData() : nullptr;
    if (chip) {
        for (CellGroup* group : chip->chip_cell_groups) {
            // A group with neither library cells nor work modes would have nothing to show on page
            // 1 or 2. Skipping it also means that presetCellKind() finds at least one kind
            // possible.
            if (group->definedlibCells.isEmpty() && group->workModes.isEmpty())
                continue;
            auto* item = new QTreeWidgetItem(
                QStringList{group->shown_name_eng, group->shown_group_name.isEmpty() ? group->name : group->shown_group_name});
            item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(group)));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            tCellGroups->addTopLevelItem(item);
        }
    }
    tCellGroups->resizeColumnToContents(0);
    showCellIcon();

    connect(tCellGroups, &QTreeWidget::currentItemChanged, this, &BlockWizardWindow::itemCellGroupSelectionChanged);
    connect(tCells, &QTreeWidget::currentItemChanged, this, &BlockWizardWindow::itemCellSelectionChanged);
    connect(tWmGroups, &QTreeWidget::currentItemChanged, this, &BlockWizardWindow::itemWorkModeGroupSelectionChanged);
    connect(rbUseExistingElement, &QRadioButton::toggled, this, &BlockWizardWindow::radioButtonClicked);
    connect(rbCreateNewElement, &QRadioButton::toggled, this, &BlockWizardWindow::radioButtonClicked);
    connect(btnPrev, &QPushButton::clicked, this, &BlockWizardWindow::slotPrev);
    connect(btnNext, &QPushButton::clicked, this, &BlockWizardWindow::slotNext);
    connect(btnOk, &QPushButton::clicked, this, &BlockWizardWindow::slotOk);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

// Puts the standard picture back after slotNext() has shown one of the group. The Maximum size
// policy keeps the label from growing beyond its picture. A null icon leaves the present picture
// in place.
void BlockWizardWindow::showCellIcon()
{
    ProgramIcons* icons = p_data ? p_data->getIcons() : nullptr;
    if (icons && !icons->cell.isNull())
        lHeader->setPixmap(icons->cell.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    lHeader->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
}

void BlockWizardWindow::noteTyped()
{
    // `typed` is set before changed() because the copy's callback delivers no content while it is
    // false.
    typed = true;
    recoveryCopy->changed();
}

void BlockWizardWindow::reinit()
{
    typed = false;
    recoveryCopy->clean();
    // clearRows() works on pageCreateCell, a descendant of `content`, so it has to run before
    // `content` is deleted. That deletion takes down the pages and buttons; init() then assigns
    // new widgets to the members that pointed to them.
    clearRows();
    proposedName.clear();
    currentCellGroup = nullptr;
    delete content;
    content = nullptr;
    gbList.clear();
    wList.clear();
    workModeWidgets.clear();
    init();
    updateLocale();
}

void BlockWizardWindow::alignDescriptions()
{
    // Two passes: find the widest description, then give its width to each row. Widths of 40, 75
    // and 60 all become 75, so rows in different group boxes still share one width.
    int widest = 0;
    for (CellWorkModeWidget* row : workModeWidgets)
        widest = std::max(widest, row->getDescriptionPixWidth());
    for (CellWorkModeWidget* row : workModeWidgets)
        row->setDescriptionPixWidth(widest);
}

void BlockWizardWindow::updateLocale()
{
    const Locale* locale = p_data ? p_data->getLocale() : nullptr;
    if (!locale)
        return;
    const LocaleBlockWizard& t = locale->blockWizard;
    setWindowTitle(t.Header);
    lCellName->setText(t.Cell_Name_Label);
    lCellGroups->setText(t.CellGroup_Label);
    lCells->setText(t.Cell_Label);
    tWmGroups->setHeaderLabels({t.WorkMode_Label});
    tCellGroups->setHeaderLabels({t.Name_Header_Group_Tree, t.Basic_Cell_Header_Group_Tree});
    tCells->setHeaderLabels({t.Basic_Cell_Header_Cell_Tree, t.Description_Header_Cell_Tree});
    rbUseExistingElement->setText(t.Use_Existing_Cell_RadioButton);
    rbCreateNewElement->setText(t.Create_New_Cell_RadioButton);
    btnCancel->setText(locale->buttons.Cancel);
    btnPrev->setText(locale->buttons.Back);
    btnNext->setText(locale->buttons.Next);
    btnOk->setText(locale->buttons.Ok);
    const int lang = language();
    for (int i = 0; i < tCellGroups->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tCellGroups->topLevelItem(i);
        if (const CellGroup* group = groupOf(item)) {
            if (lang == 0)
                item->setText(0, group->shown_name_eng);
            else if (lang == 1)
                item->setText(0, group->shown_name_rus);
        }
    }
    // The loop condition doubles as the null test for currentCellGroup. The name in column 0 is
    // the key for the lookup and is not translated; only column 1 changes. A language other than 0
    // or 1 leaves the old text.
    for (int i = 0; currentCellGroup && i < tCells->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tCells->topLevelItem(i);
        if (const LibCell* cell = currentCellGroup->getLibCellByName(item->text(0))) {
            if (lang == 0)
                item->setText(1, cell->shown_name_eng);
            else if (lang == 1)
                item->setText(1, cell->shown_name_rus);
        }
    }
    tCells->resizeColumnToContents(0);
    tCells->resizeColumnToContents(1);
    tCellGroups->resizeColumnToContents(0);
    for (CellWorkModeWidget* row : workModeWidgets)
        row->updateLocale();
    alignDescriptions();
}

CellWorkModeWidget* BlockWizardWindow::findWorkModeWidget(CellWorkMode* mode) const
{
    for (CellWorkModeWidget* row : workModeWidgets)
        if (row->getWorkMode() == mode)
            return row;
    return nullptr;
}

void BlockWizardWindow::clearRows()
{
    if (!pageCreateCell)
        return;
    // The lists hold plain pointers to the widgets deleted below and are emptied first. Rows
    // inside a group box go with the box, as its children; ungrouped rows are layout items of
    // their own. The stretch at the end has no widget, and deleting null does nothing.
    gbList.clear();
    wList.clear();
    workModeWidgets.clear();
    if (QLayout* old = pageCreateCell->layout()) {
        while (QLayoutItem* item = old->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // A widget takes no second layout while it has one, so the old one must go before
        // itemCellGroupSelectionChanged() can install a new QVBoxLayout.
        delete old;
    }
    page3Layout = nullptr;
}

// The group decides which kinds are possible: library cells enable "use existing", work modes
// enable "create new". If it has both, the existing kind is preset when the group is selected, and
// the new kind when closeEvent() prepares the next opening (`reopen`). A button that becomes
// checked here fires radioButtonClicked(), which enables Next.
void BlockWizardWindow::presetCellKind(bool reopen)
{
    CellGroup* group = currentCellGroup;
    if (!group) {
        for (QRadioButton* rb : {rbUseExistingElement, rbCreateNewElement}) {
            // An auto-exclusive group does not let its checked button be unchecked, so exclusivity
            // is switched off for the moment.
            rb->setAutoExclusive(false);
            rb->setChecked(false);
            rb->setAutoExclusive(true);
            rb->setEnabled(false);
        }
        return;
    }
    if (group->definedlibCells.isEmpty()) {
        rbCreateNewElement->setEnabled(true);
        rbCreateNewElement->setChecked(true);
        rbUseExistingElement->setEnabled(false);
    } else {
        rbUseExistingElement->setEnabled(true);
        rbUseExistingElement->setChecked(true);
    }
    if (group->workModes.isEmpty()) {
        rbUseExistingElement->setChecked(true);
        rbCreateNewElement->setEnabled(false);
    } else {
        rbCreateNewElement->setEnabled(true);
        if (reopen)
            rbCreateNewElement->setChecked(true);
    }
}

void BlockWizardWindow::itemCellGroupSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    Q_UNUSED(previous);
    tCells->clear();
    tWmGroups->clear();
    clearRows();
    if (!current)
        return;
    currentCellGroup = groupOf(current);
    if (!currentCellGroup)
        return;
    const int lang = language();
    for (const LibCell* cell : currentCellGroup->definedlibCells) {
        const QString shown = lang == 0 ? cell->shown_name_eng : lang == 1 ? cell->shown_name_rus : QString();
        auto* item = new QTreeWidgetItem(QStringList{cell->name, shown});
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        tCells->addTopLevelItem(item);
    }
    tCells->resizeColumnToContents(0);
    tCells->resizeColumnToContents(1);

    page3Layout = new QVBoxLayout(pageCreateCell);
    page3Layout->setContentsMargins(0, 0, 0, 0);
    page3Layout->setSpacing(0);
    for (CellWorkMode* mode : currentCellGroup->workModes) {
        auto* row = new CellWorkModeWidget(mode, p_data, pageCreateCell);
        if (!mode->group.isEmpty()) {
            QGroupBox* box = nullptr;
            // Modes with the same group name share one box, found by its title. Modes with the
            // groups A, none, B and A give box A with two rows, box B with one, and one loose row
            // in wList, which is laid out below the boxes.
            for (QGroupBox* existing : gbList)
                if (existing->title() == mode->group)
                    box = existing;
            if (!box) {
                box = new QGroupBox(mode->group, pageCreateCell);
                box->setAlignment(Qt::AlignHCenter);
                box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
                box->setFlat(false);
                auto* boxLayout = new QVBoxLayout(box);
                boxLayout->setContentsMargins(0, 0, 0, 0);
                boxLayout->setSpacing(0);
                gbList << box;
            }
            row->setParent(box);
            box->layout()->addWidget(row);
        } else {
            wList << row;
        }
        workModeWidgets << row;
        // Set to their defaults by now: a change is the user's.
        if (auto* combo = qobject_cast<QComboBox*>(row->editor()))
            connect(combo, QOverload<int>::of(&QComboBox::activated), this, &BlockWizardWindow::noteTyped);
        else if (auto* spin = qobject_cast<QSpinBox*>(row->editor()))
            connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &BlockWizardWindow::noteTyped);
    }
    const Locale* locale = p_data ? p_data->getLocale() : nullptr;
    auto* top = new QTreeWidgetItem(QStringList{locale ? locale->blockWizard.TreeTopItem : QStringLiteral("All")});
    tWmGroups->addTopLevelItem(top);
    for (QGroupBox* box : gbList) {
        top->addChild(new QTreeWidgetItem(QStringList{box->title()}));
        page3Layout->addWidget(box);
    }
    for (QWidget* row : wList)
        page3Layout->addWidget(row);
    // This entry exists only when there are loose rows, and it has to remain the last child:
    // itemWorkModeGroupSelectionChanged() recognizes it by that position.
    if (!wList.isEmpty())
        top->addChild(new QTreeWidgetItem(QStringList{locale ? locale->blockWizard.TreeLastItem : QStringLiteral("Other")}));
    top->setExpanded(true);
    alignDescriptions();
    page3Layout->addStretch();

    presetCellKind(false);
}

void BlockWizardWindow::itemCellSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    Q_UNUSED(previous);
    const QString text = leCellName->text();
    if (current) {
        // Only an empty field or an untouched proposal is replaced. Choosing AND2 and then OR2
        // changes "cell_AND2" to "cell_OR2", while a typed "my_cell" stays.
        if (text.isEmpty() || text == proposedName) {
            proposedName = cellProposal(current->text(0));
            leCellName->setText(proposedName);
        }
    } else if (!proposedName.isEmpty() && text == proposedName) {
        leCellName->clear();
        proposedName.clear();
    }
}

// Only visibility changes here. Hidden rows stay in workModeWidgets, so createCell() uses their
// values too.
void BlockWizardWindow::itemWorkModeGroupSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    Q_UNUSED(previous);
    if (!current)
        return;
    const QTreeWidgetItem* top = tWmGroups->topLevelItem(0);
    if (current == top) {
        for (QGroupBox* box : gbList)
            box->setVisible(true);
        for (QWidget* row : wList)
            row->setVisible(true);
        return;
    }
    // Compared by item rather than by text, so a mode group whose title equals this entry's text
    // is not mistaken for it.
    const bool other = !wList.isEmpty() && top && current == top->child(top->childCount() - 1);
    for (QWidget* row : wList)
        row->setVisible(other);
    for (QGroupBox* box : gbList)
        box->setVisible(!other && box->title() == current->text(0));
}

void BlockWizardWindow::radioButtonClicked()
{
    if (rbUseExistingElement->isChecked() || rbCreateNewElement->isChecked())
        btnNext->setEnabled(true);
}

void BlockWizardWindow::slotNext()
{
    if (rbUseExistingElement->isChecked()) {
        pagesWidget->setCurrentIndex(1);
        // slotPrev() clears the name, but the selected cell stays current and sends no signal when
        // the page is opened again. The direct call brings its proposal back.
        if (QTreeWidgetItem* current = tCells->currentItem())
            itemCellSelectionChanged(current, nullptr);
    } else if (rbCreateNewElement->isChecked()) {
        pagesWidget->setCurrentIndex(2);
    } else {
        return;
    }
    if (currentCellGroup && !currentCellGroup->imagePath.isEmpty() && QFileInfo::exists(currentCellGroup->imagePath)) {
        lHeader->setPixmap(pictureFromFile(currentCellGroup->imagePath, Qt::PreferDither | Qt::DiffuseAlphaDither));
        lHeader->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    }
    if (rbCreateNewElement->isChecked() && currentCellGroup) {
        const Locale* locale = p_data ? p_data->getLocale() : nullptr;
        // A script that fails the access test only brings a warning; the chosen page stays open
        // and OK is enabled, so the user can go on. A result of 0 means no warning.
        for (const QString& path : {currentCellGroup->funcScriptPath, currentCellGroup->scriptPath}) {
            if (path.isEmpty() || isFileAccessible(path) == 0)
                continue;
            messageBox(nullptr, QMessageBox::Warning, locale ? locale->messages.Error : QStringLiteral("Error"),
                       (locale ? locale->messages.CannotOpenFile1 : QStringLiteral("%1")).arg(path.toHtmlEscaped()),
                       locale ? locale->buttons.Ok : QStringLiteral("OK"));
        }
    }
    btnOk->setEnabled(true);
    btnPrev->setEnabled(true);
    btnNext->setEnabled(false);
}

void BlockWizardWindow::slotPrev()
{
    pagesWidget->setCurrentIndex(0);
    btnPrev->setEnabled(false);
    btnOk->setEnabled(false);
    // The kind buttons keep their state, so no toggled signal comes and Next is set directly.
    btnNext->setEnabled(rbUseExistingElement->isChecked() || rbCreateNewElement->isChecked());
    leCellName->clear();
    proposedName.clear();
    showCellIcon();
}

void BlockWizardWindow::slotOk()
{
    bool done = false;
    // The page tells the two jobs apart: page 2 creates a cell from the work modes, page 1 wraps
    // the library cell named in the selected row. If the writer fails, the window stays open with
    // the input intact; only success closes it.
    if (pagesWidget->currentIndex() == 2) {
        done = createCell();
    } else if (pagesWidget->currentIndex() == 1 && tCellGroups->currentItem() && tCells->currentItem() && currentCellGroup) {
        if (LibCell* cell = currentCellGroup->getLibCellByName(tCells->currentItem()->text(0)))
            done = rbVerilog->isChecked() ? createCellVerilog(cell) : createCellVhdl(cell);
    }
    if (done)
        close();
}

QString BlockWizardWindow::createNameForCell() const
{
    if (!currentCellGroup)
        return QString();
    QList<const WorkModeChoice*> choices;
    for (const CellWorkModeWidget* row : workModeWidgets)
        choices << row;
    return UserCellBuilder(currentCellGroup, choices).createNameForCell();
}

bool BlockWizardWindow::createCell()
{
    ProjectData* proj = project();
    if (!proj)
        return false;
    // Without a current group row the writer fails after its name checks.
    CellGroup* group = tCellGroups->currentItem() ? currentCellGroup : nullptr;
    QList<const WorkModeChoice*> choices;
    for (const CellWorkModeWidget* row : workModeWidgets)
        choices << row;
    // The writer gets a pointer to the reporter, so the reporter is declared first and outlives
    // it. The reserved names have to be set before createCell() is called on the writer.
    MessageBoxReporter reporter(this);
    BlockCellWriter writer(proj, &reporter);
    writer.setReservedNames(hdlKeywords());
    QString file;
    if (!writer.createCell(leCellName->text(), group, choices,
                           rbVerilog->isChecked() ? BlockCellWriter::Verilog : BlockCellWriter::Vhdl,
                           p_data->getTclInterp(), &file))
        return false;
    emit signalCellCreated(file, group->scriptPath, rbCreateNewElement->isChecked());
    return true;
}

// Shared by the Verilog and VHDL variants. The writer gets the group selected in the wizard,
// whereas the signal carries the script path of the cell's own group, empty when the cell has
// none.
bool BlockWizardWindow::writeWrapper(LibCell* cell, bool verilog)
{
    ProjectData* proj = project();
    if (!proj || !cell)
        return false;
    MessageBoxReporter reporter(this);
    BlockCellWriter writer(proj, &reporter);
    writer.setReservedNames(hdlKeywords());
    QString file;
    if (!writer.createCellWrapper(cell, leCellName->text(), verilog ? BlockCellWriter::Verilog : BlockCellWriter::Vhdl,
                                  currentCellGroup, &file))
        return false;
    emit signalCellCreated(file, cell->cellGroup ? cell->cellGroup->scriptPath : QString(), rbCreateNewElement->isChecked());
    return true;
}

bool BlockWizardWindow::createCellVerilog(LibCell* cell)
{
    return writeWrapper(cell, true);
}

bool BlockWizardWindow::createCellVhdl(LibCell* cell)
{
    return writeWrapper(cell, false);
}

int BlockWizardWindow::createVerilogModulesLib()
{
    ProjectData* proj = project();
    if (!proj)
        return 1;
    MessageBoxReporter reporter(this);
    return BlockCellWriter(proj, &reporter).createVerilogModulesLib();
}

// Resets the window for the next opening: first page, empty name, kind preset. The selected group
// and its work-mode rows are kept.
void BlockWizardWindow::closeEvent(QCloseEvent* event)
{
    // Cancelled, or the cell written: nothing is left to keep.
    typed = false;
    recoveryCopy->clean();
    showCellIcon();
    leCellName->clear();
    proposedName.clear();
    pagesWidget->setCurrentIndex(0);
    btnPrev->setEnabled(false);
    btnNext->setEnabled(false);
    btnOk->setEnabled(false);
    presetCellKind(true);
    // presetCellKind() enables Next only when a button changes state, through
    // radioButtonClicked(); this line covers a button that was already checked.
    btnNext->setEnabled(rbUseExistingElement->isChecked() || rbCreateNewElement->isChecked());
    if (QWidget* parent = parentWidget())
        parent->setEnabled(true);
    event->accept();
}

void BlockWizardWindow::showEvent(QShowEvent* event)
{
    if (QWidget* parent = parentWidget()) {
        const QRect outer = parent->frameGeometry();
        const QRect own = frameGeometry();
        // Centres the window over its parent. For a parent from x = 100 to 1099 and a window 400
        // wide, 599 - 199 gives x = 400.
        move((outer.left() + outer.right()) / 2 - (own.right() - own.left()) / 2,
             (outer.top() + outer.bottom()) / 2 - (own.bottom() - own.top()) / 2);
        parent->setEnabled(false);
    }
    // Disabling the parent also disables its children, this window among them. As a window of its
    // own it can be enabled again while the parent stays disabled until closeEvent().
    setEnabled(true);
    QWidget::showEvent(event);
}

QByteArray BlockWizardWindow::cellText() const
{
    const auto line = [](const QString& key, const QString& value) {
        // A line break inside a value becomes a space, because restoreRecovered() splits the text
        // at line breaks into one entry each.
        return (key + QLatin1Char('\t') + value).toUtf8().replace('\n', ' ') + '\n';
    };
    QByteArray text;
    text += line(QStringLiteral("group"), currentCellGroup ? currentCellGroup->name : QString());
    text += line(QStringLiteral("kind"), rbCreateNewElement->isChecked()   ? QStringLiteral("create")
                                         : rbUseExistingElement->isChecked() ? QStringLiteral("use")
                                                                             : QString());
    text += line(QStringLiteral("language"), rbVhdl->isChecked() ? QStringLiteral("vhdl") : QStringLiteral("verilog"));
    text += line(QStringLiteral("page"), QString::number(pagesWidget->currentIndex()));
    text += line(QStringLiteral("cell"), tCells->currentItem() ? tCells->currentItem()->text(0) : QString());
    text += line(QStringLiteral("name"), leCellName->text());
    // A mode line has three fields. A spin box at 8 for a mode WIDTH gives "mode", "WIDTH" and
    // "value:8", separated by tabs; a combo box stores its index instead. Rows with another kind
    // of editor are left out.
    for (const CellWorkModeWidget* row : workModeWidgets) {
        QString value;
        if (auto* combo = qobject_cast<QComboBox*>(row->editor()))
            value = QStringLiteral("index:%1").arg(combo->currentIndex());
        else if (auto* spin = qobject_cast<QSpinBox*>(row->editor()))
            value = QStringLiteral("value:%1").arg(spin->value());
        else
            continue;
        text += line(QStringLiteral("mode"), row->getWorkMode()->name + QLatin1Char('\t') + value);
    }
    return text;
}

bool BlockWizardWindow::restoreRecovered(const QString& entry, QString* reason)
{
    recovery::RecoveryCopy copy;
    if (!recoveryCopy->adopt(entry, &copy, reason))
        return false;
    QMap<QString, QString> state;
    QList<QStringList> modes;
    // Lines with two fields go into `state` by key, lines with three fields starting with "mode"
    // are kept as a list. The empty rest after the last line break has one field and is dropped.
    for (const QByteArray& raw : copy.content.split('\n')) {
        const QStringList parts = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        if (parts.size() == 3 && parts.first() == QLatin1String("mode"))
            modes << parts;
        else if (parts.size() == 2)
            state.insert(parts.first(), parts.last());
    }
    show();
    // This comes before the kind, cell and mode steps: making the item current runs
    // itemCellGroupSelectionChanged(), which fills the cell list, creates the work-mode rows and
    // presets the kind.
    for (int i = 0; i < tCellGroups->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tCellGroups->topLevelItem(i);
        if (const CellGroup* group = groupOf(item))
            if (group->name == state.value(QStringLiteral("group")))
                tCellGroups->setCurrentItem(item);
    }
    if (state.value(QStringLiteral("language")) == QLatin1String("vhdl"))
        rbVhdl->setChecked(true);
    else
        rbVerilog->setChecked(true);
    const QString kind = state.value(QStringLiteral("kind"));
    QRadioButton* kindButton = kind == QLatin1String("create") ? rbCreateNewElement
                               : kind == QLatin1String("use")  ? rbUseExistingElement
                                                               : nullptr;
    // A kind that the group does not offer has a disabled button and is not forced; no later page
    // is opened then. slotNext() picks the page from the kind, so the stored number only matters
    // as greater than 0. A missing number reads as 0.
    if (currentCellGroup && kindButton && kindButton->isEnabled()) {
        kindButton->setChecked(true);
        if (state.value(QStringLiteral("page")).toInt() > 0)
            slotNext();
    }
    if (pagesWidget->currentIndex() == 1) {
        for (int i = 0; i < tCells->topLevelItemCount(); ++i)
            if (tCells->topLevelItem(i)->text(0) == state.value(QStringLiteral("cell")))
                tCells->setCurrentItem(tCells->topLevelItem(i));
    }
    for (const QStringList& mode : modes) {
        for (CellWorkModeWidget* row : workModeWidgets) {
            if (row->getWorkMode()->name != mode.at(1))
                continue;
            const QString value = mode.at(2);
            // "index:" and "value:" both have six characters, hence mid(6): "index:3" gives 3. The
            // prefix must fit the editor, so a value saved from the other kind of editor is
            // ignored.
            if (auto* combo = qobject_cast<QComboBox*>(row->editor()); combo && value.startsWith(QLatin1String("index:")))
                combo->setCurrentIndex(value.mid(6).toInt());
            else if (auto* spin = qobject_cast<QSpinBox*>(row->editor()); spin && value.startsWith(QLatin1String("value:")))
                spin->setValue(value.mid(6).toInt());
        }
    }
    // Set after the cell selection, which may have written its own proposal into the field.
    leCellName->setText(state.value(QStringLiteral("name")));
    // setText() does not mark the input as typed, so that is done here, ahead of writeNow(),
    // because the copy's callback refuses while `typed` is false.
    typed = true;
    recoveryCopy->writeNow();
    return true;
}
