/*
 * Gives a pin-planner row its boxes for library type, type, port and cell, and fills them from the
 * instance shown. A choice in a box does not change the instance: the slots emit a request, and
 * the result comes back through the instance's libDataChanged and cellChanged signals, which
 * refresh the boxes. The inherited `instance` is the row's own, while `current` is the one shown
 * and edited; they differ when a unit's row shows its united instance.
 */
#include "IOTreeWidgetItem.h"

#include "CellComboBox.h"

#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/IpInstanceData.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTreeWidget>

namespace {

// The order matters: columns 1 to 3 are turned into the first three kinds by subtracting one, and
// the values index the size table.
enum BoxKind { LibTypeKind, TypeKind, PortKind, CellKind };

// One minimum size per kind of box, shared by every row: the size hint of
// the first box of the kind that was filled.
QSize& minimumSize(BoxKind kind)
{
    static QSize sizes[4];
    return sizes[kind];
}

void applyMinimumSize(QComboBox* box, BoxKind kind)
{
    QSize& size = minimumSize(kind);
    // A default QSize is -1 by -1, so a width of zero or less means that no box of this kind has
    // been measured yet.
    if (size.width() <= 0)
        size = box->sizeHint();
    if (size.isValid())
        box->setMinimumSize(size);
}

void prepareBox(QComboBox* box, BoxKind kind)
{
    const QSize& size = minimumSize(kind);
    if (size.width() > 0) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setMinimumSize(size);
    }
    // Strong focus leaves out the mouse wheel, so scrolling over the tree does not give a box the
    // focus.
    box->setFocusPolicy(Qt::StrongFocus);
}

} // namespace

IOTreeWidgetItem::IOTreeWidgetItem(const ProgramIcons* icons, InstanceData* instance, const QString& rowName,
                                   const Tables& rowTables, QTreeWidget* treeWidget, QTreeWidgetItem* parent)
    : CircuitTreeItem(icons, instance, parent), name(rowName), tables(rowTables), tree(treeWidget)
{
    // The row follows its current instance, connected below.
    if (instance)
        disconnect(instance, nullptr, this, nullptr);
    // The boxes must exist before setCurrentInstance, which clears and fills them.
    createEditors();
    setCurrentInstance(instance);
    cell = nullptr;
    if (current)
        updateIcon(current);
}

// For rows without library data: with empty tables the boxes are made but stay unfilled.
IOTreeWidgetItem::IOTreeWidgetItem(const ProgramIcons* icons, InstanceData* instance, const QString& rowName,
                                   QTreeWidget* treeWidget, QTreeWidgetItem* parent)
    : IOTreeWidgetItem(icons, instance, rowName, Tables(), treeWidget, parent)
{
}

void IOTreeWidgetItem::createEditors()
{
    setText(0, name);
    QComboBox** boxes[3] = {&libTypeCombo, &typeCombo, &portCombo};
    for (int column = 1; column <= 3; ++column) {
        auto* box = new QComboBox(tree);
        prepareBox(box, BoxKind(column - 1));
        *boxes[column - 1] = box;
        // Needs the row to be in the tree already, which the parent passed to the base constructor
        // takes care of.
        tree->setItemWidget(this, column, box);
    }
    // textActivated fires for the user's choices and not for changes made by code, so refilling
    // the boxes sends no requests.
    connect(libTypeCombo, &QComboBox::textActivated, this, &IOTreeWidgetItem::slotCbLibTypeChanged);
    connect(typeCombo, &QComboBox::textActivated, this, &IOTreeWidgetItem::slotCbTypeChanged);
    connect(portCombo, &QComboBox::textActivated, this, &IOTreeWidgetItem::slotCbPortChanged);

    cellCombo = new CellComboBox(tree);
    prepareBox(cellCombo, CellKind);
    // Must come before setCompleter, which works on the line edit of an editable box. With
    // NoInsert a typed text does not become an entry.
    cellCombo->setEditable(true);
    cellCombo->setInsertPolicy(QComboBox::NoInsert);
    cellCombo->installEventFilter(cellCombo);
    connect(cellCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), cellCombo,
            &CellComboBox::slotCurrentIndexChanged);
    // The completer reads the cell names through a filter model of its own, apart from the box's
    // entries, so setCellGroup has to fill both.
    cellNamesModel = new QStringListModel(cellCombo);
    cellFilterModel = new QSortFilterProxyModel(cellCombo);
    cellFilterModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    cellFilterModel->setSourceModel(cellNamesModel);
    auto* completer = new QCompleter(cellFilterModel, cellCombo);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    cellCombo->setCompleter(completer);
    connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this,
            &IOTreeWidgetItem::slotCbCellCompleterActivated);
    connect(cellCombo, &QComboBox::textActivated, this, &IOTreeWidgetItem::slotCbCellChanged);
    tree->setItemWidget(this, 4, cellCombo);
}

// The list is kept because showInstance fills the library type box from it again.
void IOTreeWidgetItem::setLibTypes(const QStringList& types)
{
    if (types != libTypes)
        libTypes = types;
    refreshLibTypes();
}

void IOTreeWidgetItem::refreshLibTypes()
{
    if (!current)
        return;
    // These two kinds offer a list of library types; the others show the type they have and need
    // library data for it.
    const bool chooses = current->cellType == CELL_IO || current->cellType == CELL_SOFT_IP_COMPONENT;
    if (!chooses && !current->libData)
        return;
    libTypeCombo->clear();
    // The cell box is emptied as well, so a caller that wants cells offered must set the cell
    // group afterwards.
    cellCombo->clear();
    libTypeCombo->addItems(iorow::libTypes(current, libTypes, tables.libraries));
    if (chooses) {
        applyMinimumSize(libTypeCombo, LibTypeKind);
        if (current->libData)
            libTypeCombo->setCurrentText(current->libData->destCellType);
        else if (!libTypes.isEmpty())
            libTypeCombo->setCurrentIndex(0);
    } else {
        libTypeCombo->setCurrentIndex(0);
    }
    CircuitTreeItem::clearCell();
}

IOTreeWidgetItem::~IOTreeWidgetItem()
{
    // The base destructor looks after the row's own instance; this covers the shown one, which may
    // be a united instance.
    if (current && current->treeWidgetItem == this)
        current->treeWidgetItem = nullptr;
}

// Leaves the row without a cell. A caller that shows a placed instance has to call setCell
// afterwards, once the cell box is filled.
void IOTreeWidgetItem::setCurrentInstance(InstanceData* instance)
{
    if (current) {
        disconnect(current, &InstanceData::libDataChanged, this, &IOTreeWidgetItem::slotLibTypeChanged);
        disconnect(current, &InstanceData::cellChanged, this, &IOTreeWidgetItem::slotCellChanged);
    }
    current = instance;
    typeCombo->clear();
    portCombo->clear();
    cellCombo->clear();
    if (instance && instance->libData) {
        if (instance->cellType == CELL_IO) {
            typeCombo->addItems(iorow::types(instance, tables.libraries));
            applyMinimumSize(typeCombo, TypeKind);
            if (!instance->type.isEmpty())
                typeCombo->setCurrentText(instance->type);
            else
                typeCombo->setCurrentIndex(0);
            // Reads `current`, which is why that was assigned above.
            fillPorts();
            for (QComboBox* box : {libTypeCombo, typeCombo, portCombo})
                box->setEnabled(instance->typeCanBeChanged);
        } else {
            libTypeCombo->addItem(instance->libData->destCellType);
            libTypeCombo->setCurrentIndex(0);
            libTypeCombo->setEnabled(false);
            typeCombo->addItem(instance->libData->name);
            typeCombo->setCurrentIndex(0);
            typeCombo->setEnabled(false);
            portCombo->setEnabled(false);
            // Components move with their block, so their row offers no cell of its own.
            if (instance->cellType == CELL_SOFT_IP_COMPONENT)
                cellCombo->setEnabled(false);
        }
    }
    if (instance) {
        connect(instance, &InstanceData::libDataChanged, this, &IOTreeWidgetItem::slotLibTypeChanged,
                Qt::UniqueConnection);
        connect(instance, &InstanceData::cellChanged, this, &IOTreeWidgetItem::slotCellChanged,
                Qt::UniqueConnection);
    }
    CircuitTreeItem::clearCell();
}

void IOTreeWidgetItem::fillPorts()
{
    const iorow::PortChoice choice = iorow::ports(instance, current, name);
    portCombo->clear();
    portCombo->addItems(choice.entries);
    applyMinimumSize(portCombo, PortKind);
    // With no chosen port the box stays on its first entry.
    if (!choice.chosen.isEmpty())
        portCombo->setCurrentText(choice.chosen);
}

void IOTreeWidgetItem::updateCellGroup()
{
    CellsGroup* found = nullptr;
    // For a soft-IP component, or without library data, the group stays null and the cell box ends
    // up empty.
    if (current && current->libData && current->instType != INSTANCE_SOFT_IP_COMPONENT)
        found = tables.cellGroups.value(current->libData->destCellType);
    setCellGroup(found);
}

void IOTreeWidgetItem::setCellGroup(CellsGroup* cellsGroup)
{
    group = cellsGroup;
    cellCombo->clear();
    if (group) {
        const QStringList entries = iorow::cells(group, current);
        cellCombo->addItems(entries);
        cellNamesModel->setStringList(entries);
        cellCombo->setCurrentText(QString());
        // Acts like the choice of no cell: if the row still holds a cell, this emits
        // removeInstFromCell for it. Callers that want to keep the placement must drop the row's
        // cell first, as showInstance does.
        slotCbCellChanged(QString());
    }
    applyMinimumSize(cellCombo, CellKind);
}

// The order is fixed. setCurrentInstance drops the old cell, so updateCellGroup requests no
// removal; refreshLibTypes empties the cell box before updateCellGroup fills it; and setCell needs
// those entries to find the cell's text.
void IOTreeWidgetItem::showInstance(InstanceData* inst)
{
    setCurrentInstance(inst);
    refreshLibTypes();
    updateCellGroup();
    setCell(inst ? inst->currentCell : nullptr);
}

void IOTreeWidgetItem::slotCbLibTypeChanged(const QString& libType)
{
    if (!current || !current->libData || libType == current->libData->destCellType)
        return;
    for (const QString& entryName : tables.libraries.names(libType)) {
        InstanceLibData* entry = tables.libraries.byName.value(entryName);
        // Takes the first entry whose type bits overlap the instance's: with bufType 2, an entry
        // of type 1 is passed over (1 & 2 is 0) and one of type 3 is taken (3 & 2 is 2). If none
        // overlaps, no request is sent.
        if (entry && (entry->type & current->bufType)) {
            emit libraryChosen(current, entry);
            return;
        }
    }
}

void IOTreeWidgetItem::slotCbTypeChanged(const QString& type)
{
    if (!current || !current->libData || type == current->libData->name)
        return;
    if (InstanceLibData* entry = tables.libraries.byName.value(type))
        emit libraryChosen(current, entry);
}

void IOTreeWidgetItem::slotLibTypeChanged(InstanceData*, InstanceLibData* previous, InstanceLibData* now, bool)
{
    if (!current || !now)
        return;
    libTypeCombo->setCurrentText(now->destCellType);
    typeCombo->clear();
    typeCombo->addItems(iorow::types(current, tables.libraries));
    typeCombo->setCurrentText(now->name);
    slotTypeChanged();
    // Another cell type means another set of cells. updateCellGroup then asks for removal from the
    // old cell if the row has one, and setCell shows what the instance holds after that.
    if (!previous || previous->destCellType != now->destCellType) {
        updateCellGroup();
        setCell(current->currentCell);
    }
}

void IOTreeWidgetItem::slotTypeChanged()
{
    if (!current || !current->libData)
        return;
    typeCombo->setCurrentText(current->libData->name);
    portCombo->clear();
    for (const InoutData* pin : current->libData->pins) {
        // Offers the external pins whose direction bits overlap those of the instance.
        if (pin->pinType == PIN_EXTERNAL && (pin->ioType & current->bufType))
            portCombo->addItem(pin->name);
    }
    // The pin that carries the row's net.
    const QString net = instance ? instance->name : current->name;
    // If several pins carry the net, the last one wins; if none does, the box stays on its first
    // port.
    QString wired;
    for (const InoutData* pin : current->inouts) {
        if (pin->wire == net)
            wired = pin->name;
    }
    if (!wired.isEmpty())
        portCombo->setCurrentText(wired);
}

void IOTreeWidgetItem::slotCbPortChanged(const QString& port)
{
    // Both instances are passed on, so the receiver can tell a unit from the united instance it
    // belongs to.
    if (instance && current)
        emit portChosen(instance, current, port);
}

// An empty or unknown name means no cell and leads to a removal if the row has one. Choosing the
// cell the instance is already on sends nothing.
void IOTreeWidgetItem::slotCbCellChanged(const QString& cellName)
{
    CellObject* target = nullptr;
    if (!cellName.isEmpty() && group)
        target = group->cellByText(cellName);
    if (!target) {
        if (cell) {
            cellCombo->lastText = cellCombo->itemText(0);
            emit removeInstFromCell(cell);
        }
    } else if (current && target != current->currentCell) {
        // The check below reads the outcome, so the request has to be carried out before the emit
        // returns.
        emit mapInstToCell(current, target);
        // Refused by the window: the row shows no cell.
        if (current && !current->currentCell)
            cellCombo->setCurrentIndex(0);
    }
    // Lifts the filter so that the completer starts from the full list of names again.
    cellFilterModel->setFilterFixedString(QString());
}

void IOTreeWidgetItem::slotCbCellCompleterActivated(const QString& text)
{
    slotCbCellChanged(text);
    if (cellCombo->completer() && cellCombo->completer()->popup())
        cellCombo->completer()->popup()->hide();
}

void IOTreeWidgetItem::showCellEntry(CellObject* c)
{
    if (!cellCombo)
        return;
    // With the box's signals blocked, slotCurrentIndexChanged does not run, so lastText is set by
    // hand below.
    const QSignalBlocker blocker(cellCombo);
    // Entry 0 stands for no cell. A cell whose text is not among the entries gives -1, which
    // leaves nothing selected and lastText empty.
    const int index = c ? cellCombo->findText(c->data->displayText, Qt::MatchExactly | Qt::MatchCaseSensitive) : 0;
    cellCombo->setCurrentIndex(index);
    cellCombo->lastText = index >= 0 ? cellCombo->itemText(index) : QString();
}

void IOTreeWidgetItem::setCell(CellObject* c)
{
    cell = c;
    showCellEntry(c);
    // The warning icon depends on the library data of the shown instance, not of the row's own.
    if (current)
        updateIcon(current);
}

void IOTreeWidgetItem::clearCell()
{
    cell = nullptr;
    showCellEntry(nullptr);
    if (current)
        updateIcon(current);
}

void IOTreeWidgetItem::slotCellChanged()
{
    // Follows the shown instance's cell, where the base version reads the row's own.
    setCell(current ? current->currentCell : nullptr);
}
