/*
 * Shows chips in two panes: choosing a family on the left refills the chip table on the right, and
 * moving to a row there is announced through chipChanged, a double click through
 * chipDoubleClicked. Changes of the current item drive this, so the code makes tree items current
 * and leaves it to the slots to fill the table and emit the signals. Family entries and table rows
 * follow the order in which ProgramData lists them, and setChip relies on that to turn list
 * positions into items. The dialog can also sit as a plain child inside another window.
 */
#include "wizards/ChipSelectWindow.h"
#include "wizards/TreeStyle.h"

#include "config/KelProjectChip.h"
#include "foundation/FatalExit.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "ui/messageBox.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>

namespace {

// Must equal the number of texts from chipTexts and of labels in setHeaders; changing one means
// changing all three.
const int kColumns = 10;

QStringList chipTexts(const KelProjectChip* chip)
{
    // Columns 0 and 1, name and family, are read back by position in the slots and getters, so
    // they cannot move alone.
    return {chip->chip_name,
            chip->chip_family,
            chip->chip_project,
            chip->chip_param_le,
            chip->chip_param_io,
            chip->chip_param_voltage,
            chip->chip_param_current,
            chip->chip_param_temperature,
            chip->chip_param_power_consumption,
            chip->chip_manufacturer};
}

} // namespace

ChipSelectWindow::ChipSelectWindow(ProgramData* data, QWidget* parent)
    : QDialog(parent), programData(data)
{
    if (!programData)
        fatalExit(1, QStringLiteral("ChipSelectWindow: no program data"));
    localeData = programData->getLocale();

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    twChipFamily = new QTreeWidget(this);
    twChipFamily->setColumnCount(1);
    twChipFamily->setRootIsDecorated(true);
    itemAll = new QTreeWidgetItem();
    twChipFamily->insertTopLevelItem(0, itemAll);
    connect(twChipFamily, &QTreeWidget::currentItemChanged, this, &ChipSelectWindow::slotCurrentFamilyChanged);

    twChipTree = new QTreeWidget(this);
    twChipTree->setColumnCount(kColumns);
    twChipTree->setRootIsDecorated(true);
    twChipTree->setObjectName(QStringLiteral("ChipWindow"));
    applyPlainTreeStyle(twChipTree);
    connect(twChipTree, &QTreeWidget::itemDoubleClicked, this, &ChipSelectWindow::slotChipDoubleClicked);
    connect(twChipTree, &QTreeWidget::currentItemChanged, this, &ChipSelectWindow::slotCurrentChipChanged);
    connect(twChipTree, &QTreeWidget::itemSelectionChanged, this, &ChipSelectWindow::selectionChanged);

    grid->addWidget(twChipFamily, 0, 0);
    grid->addWidget(twChipTree, 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);

    setHeaders();
    refreshWidgetsData();
    // The slots are already connected, so each change of the current family fills the table at
    // once. Going back to the "All" entry last makes the dialog open with the chips of all
    // families and the first row, if any, selected.
    if (itemAll->childCount() > 0) {
        twChipFamily->setCurrentItem(itemAll->child(0));
        const QStringList chips = programData->getKelProjectChipNamesByFamily(itemAll->child(0)->text(0));
        if (!chips.isEmpty())
            setChip(chips.first());
    }
    twChipFamily->setCurrentItem(itemAll);
    itemAll->setExpanded(true);

    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(900, 400);
    updateLocale();
}

void ChipSelectWindow::keyPressEvent(QKeyEvent* event)
{
    // An ignored key event travels on to the parent widget. As a window of its own, or for other
    // keys, the dialog keeps QDialog's handling.
    if (!isWindow() && event->matches(QKeySequence::Cancel)) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ChipSelectWindow::setHeaders()
{
    if (!localeData)
        return;
    const LocaleChipSettings& c = localeData->chipSettings;
    twChipTree->setHeaderLabels({c.ChipInfo_Name, c.ChipInfo_Family, c.ChipInfo_Core, c.ChipInfo_NumOfLE, c.ChipInfo_NumOfIO,
                                 c.ChipInfo_Voltage, c.ChipInfo_Current, c.ChipInfo_Temperature,
                                 c.ChipInfo_PowerConsumption, c.ChipInfo_Manufacturer});
}

void ChipSelectWindow::updateLocale()
{
    if (!localeData)
        return;
    twChipFamily->setHeaderLabels({localeData->chipSettings.Family});
    itemAll->setText(0, localeData->chipInfo.TreeTopItem);
    setHeaders();
    // Measured after the headers are set, since a translated label may need more room than the
    // data.
    for (int i = 0; i < kColumns; ++i)
        twChipTree->resizeColumnToContents(i);
    setWindowTitle(localeData->chipSettings.Header);
}

void ChipSelectWindow::refreshWidgetsData()
{
    twChipTree->clear();
    setHeaders();
    for (const QString& family : programData->getKelProjectChipFamilyNames())
        itemAll->addChild(new QTreeWidgetItem(QStringList{family}));
}

void ChipSelectWindow::slotCurrentFamilyChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    Q_UNUSED(previous);
    twChipTree->clearSelection();
    twChipTree->clear();
    if (!current)
        return;
    QList<KelProjectChip*> chips;
    // "All" gathers the chips family by family and leaves currentFamily to slotCurrentChipChanged,
    // which takes it from the row.
    if (current == itemAll) {
        for (const QString& family : programData->getKelProjectChipFamilyNames())
            chips += programData->getKelProjectChipsByFamily(family);
    } else {
        currentFamily = current->text(0);
        chips = programData->getKelProjectChipsByFamily(currentFamily);
    }
    for (const KelProjectChip* chip : chips) {
        auto* row = new QTreeWidgetItem(chipTexts(chip));
        row->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
        for (int i = 1; i < kColumns; ++i)
            row->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
        twChipTree->addTopLevelItem(row);
    }
    for (int i = 0; i < kColumns; ++i)
        twChipTree->resizeColumnToContents(i);
    // setCurrentItem reports the chip through slotCurrentChipChanged; clearing and selecting again
    // leaves exactly this row selected. A family without chips gets no current row, and
    // getCurrentChip then returns "".
    if (QTreeWidgetItem* first = twChipTree->topLevelItem(0)) {
        twChipTree->setCurrentItem(first);
        twChipTree->clearSelection();
        first->setSelected(true);
    }
}

void ChipSelectWindow::slotCurrentChipChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    Q_UNUSED(previous);
    if (!current)
        return;
    // The family shown beside the chip is always the chip's own.
    currentFamily = current->text(1);
    emit chipChanged(current->text(1), current->text(0));
}

void ChipSelectWindow::slotChipDoubleClicked(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column);
    if (item)
        emit chipDoubleClicked(item->text(1), item->text(0));
}

void ChipSelectWindow::setChip(const QString& chip)
{
    if (chip.isEmpty())
        return;
    twChipTree->clearSelection();
    const QStringList families = programData->getKelProjectChipFamilyNames();
    for (int f = 0; f < families.size(); ++f) {
        // A chip at position 2 of the second family gives f = 1 and c = 2: child 1 of "All"
        // becomes current, which refills the table, and row 2 is chosen. The table must therefore
        // keep the order of this name list. A name present in two families resolves to the first.
        const int c = programData->getKelProjectChipNamesByFamily(families.at(f)).indexOf(chip);
        if (c < 0)
            continue;
        if (f < itemAll->childCount())
            twChipFamily->setCurrentItem(itemAll->child(f));
        if (QTreeWidgetItem* row = twChipTree->topLevelItem(c)) {
            twChipTree->setCurrentItem(row);
            twChipTree->clearSelection();
            row->setSelected(true);
        }
        return;
    }
    // The current row may stay, but without a selection getCurrentChip returns "", so no chip
    // counts as chosen.
    twChipTree->clearSelection();
    messageBox(this, QMessageBox::Critical, localeData ? localeData->messages.Error : QStringLiteral("Error"),
               (localeData ? localeData->messages.Chip1NotFound : QStringLiteral("%1")).arg(chip.toHtmlEscaped()),
               localeData ? localeData->buttons.Ok : QStringLiteral("OK"));
}

void ChipSelectWindow::setFamily(const QString& family)
{
    if (family.isEmpty())
        return;
    // The families are children of the "All" entry, so the search has to be recursive. The last
    // match found stays current.
    const QList<QTreeWidgetItem*> matches =
        twChipFamily->findItems(family, Qt::MatchContains | Qt::MatchRecursive, 0);
    for (QTreeWidgetItem* item : matches)
        twChipFamily->setCurrentItem(item);
}

QString ChipSelectWindow::getCurrentChip() const
{
    if (twChipTree->selectedItems().isEmpty() || !twChipTree->currentItem())
        return QString();
    return twChipTree->currentItem()->text(0);
}

QString ChipSelectWindow::getCurrentFamily() const
{
    // The selection is not tested here, unlike in getCurrentChip, so a family can still be
    // returned after setChip did not find its name.
    if (QTreeWidgetItem* row = twChipTree->currentItem())
        return row->text(1);
    return currentFamily;
}

void ChipSelectWindow::cancelForGui()
{
    const ProjectBase* project = programData->getProjectData();
    const KelProjectChip* chip = project ? project->getKelProjectChipData() : nullptr;
    if (!chip)
        return;
    const QList<QTreeWidgetItem*> families =
        twChipFamily->findItems(chip->chip_family, Qt::MatchContains | Qt::MatchRecursive, 0);
    // Making the family current refills the table, so it has to come before the rows are searched.
    if (!families.isEmpty())
        twChipFamily->setCurrentItem(families.first());
    // The chip's own row, compared exactly (X10 is not X100).
    for (int i = 0; i < twChipTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = twChipTree->topLevelItem(i);
        if (row->text(0) == chip->chip_name) {
            twChipTree->setCurrentItem(row);
            twChipTree->clearSelection();
            row->setSelected(true);
            return;
        }
    }
}
