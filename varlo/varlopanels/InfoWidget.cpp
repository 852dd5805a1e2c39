/*
 * Turns a chip cell or an instance into labelled fields, a port list and, in pin-planner mode, two
 * choice boxes. showCell() and showInstance() are the two ways in; both set `currentCell`, which
 * the box slots later act on. Names are resolved through the tables handed in by the setters, so
 * these must be current before a cell is shown. A choice in a box changes no data here: it goes
 * out as signals, and the port list is read again after they return.
 */
#include "InfoWidget.h"

#include "foundation/utils.h"
#include "locale/Locale.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>

InfoWidget::InfoWidget(const Locale* locale, bool pinPlannerMode, QWidget* parent)
    : QWidget(parent)
    , pinPlanner(pinPlannerMode)
{
    // Qt::Tool makes this a window of its own even when it has a parent.
    setWindowFlags(Qt::Tool);
    instGroup = new QGroupBox(this);
    cellBox = new QGroupBox(this);
    auto* row = new QHBoxLayout(this);
    row->addWidget(instGroup);
    row->addWidget(cellBox);

    for (QLabel*& label : instLabels)
        label = new QLabel(instGroup);
    instName = new QLineEdit(instGroup);
    instType = new QLineEdit(instGroup);
    instName->setReadOnly(true);
    instType->setReadOnly(true);
    cbInstance = new QComboBox(instGroup);
    cbLibType = new QComboBox(instGroup);
    ports = new QTreeWidget(instGroup);
    ports->setColumnCount(3);
    ports->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ports->setSelectionBehavior(QAbstractItemView::SelectRows);
    ports->setRootIsDecorated(false);
    instGrid = new QGridLayout(instGroup);
    instGrid->addWidget(instLabels[0], 0, 0);
    instGrid->addWidget(instLabels[1], 1, 0);
    instGrid->addWidget(instLabels[2], 2, 0, Qt::AlignTop);
    instGrid->addWidget(ports, 2, 1);

    auto* cellGrid = new QGridLayout(cellBox);
    for (int i = 0; i < 5; ++i) {
        cellLabels[i] = new QLabel(cellBox);
        cellEdits[i] = new QLineEdit(cellBox);
        cellEdits[i]->setReadOnly(true);
        cellGrid->addWidget(cellLabels[i], i, 0);
        cellGrid->addWidget(cellEdits[i], i, 1);
    }
    // The empty sixth row takes spare height, which keeps the five cell rows together at the top.
    cellGrid->setRowStretch(5, 1);

    // Only the user's choices act: filling the boxes emits nothing.
    connect(cbInstance, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { slotCbInstanceChanged(cbInstance->itemText(index)); });
    connect(cbLibType, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { slotCbLibTypeChanged(cbLibType->itemText(index)); });
    connect(ports, &QTreeWidget::itemSelectionChanged, this, &InfoWidget::slotItemSelectionChanged);

    // Both editors of rows 0 and 1 are placed by the mode.
    pinPlanner = !pinPlannerMode;
    // `pinPlanner` now holds the opposite value, so the call gets past its early return. With
    // equal values neither pair of editors would be put into the grid.
    setPinPlannerMode(pinPlannerMode);
    applyTexts(locale);
}

void InfoWidget::applyTexts(const Locale* locale)
{
    const LocaleMainWindow_InfoWindow& t = locale->mainWindow.infoWindow;
    instGroup->setTitle(t.InstanceGroup);
    cellBox->setTitle(t.CellGroup);
    instLabels[0]->setText(t.InstName);
    instLabels[1]->setText(t.InstType);
    instLabels[2]->setText(t.InstPorts);
    const QString cellTexts[5] = {t.CellName, t.CellHierarchicalName, t.CellType, t.CellCoordinateX, t.CellCoordinateY};
    for (int i = 0; i < 5; ++i)
        cellLabels[i]->setText(cellTexts[i]);
    // The header order has to match the columns written by fillPorts(): name, type, wire.
    ports->setHeaderLabels({t.Tree_PortName, t.Tree_PortType, t.Tree_PortWire});
}

// Swaps the widgets in column 1 of rows 0 and 1: boxes in pin-planner mode, read-only edits
// otherwise. The hidden one leaves the grid first because both use the same grid cell. Nothing is
// refilled here; the editors get new content at the next showCell() or showInstance().
void InfoWidget::setPinPlannerMode(bool on)
{
    if (on == pinPlanner)
        return;
    pinPlanner = on;
    QWidget* shown[2] = {on ? static_cast<QWidget*>(cbInstance) : instName, on ? static_cast<QWidget*>(cbLibType) : instType};
    QWidget* hidden[2] = {on ? static_cast<QWidget*>(instName) : cbInstance, on ? static_cast<QWidget*>(instType) : cbLibType};
    for (int i = 0; i < 2; ++i) {
        instGrid->removeWidget(hidden[i]);
        hidden[i]->hide();
        instGrid->addWidget(shown[i], i, 1);
        shown[i]->show();
    }
}

// Only the pointer is dropped; the texts stay on display. With it null, both box slots return
// before touching a cell.
void InfoWidget::clearCell()
{
    currentCell = nullptr;
}

void InfoWidget::fitWidth(QLineEdit* edit, const QString& text)
{
    const int margin = layout() ? layout()->contentsMargins().left() : 0;
    edit->setMinimumWidth(edit->fontMetrics().boundingRect(text).width() + margin);
}

void InfoWidget::fillCell(const CellObject* cell)
{
    const CellData* data = cell->data;
    cellEdits[0]->setText(data->displayText);
    cellEdits[1]->setText(data->name);
    cellEdits[2]->setText(data->type);
    cellEdits[3]->setText(QString::number(data->x));
    cellEdits[4]->setText(QString::number(data->y));
    // The first three fields share one minimum width, taken from a text picked by character count
    // rather than by pixels.
    QString widest = data->name;
    if (data->displayText.size() > data->type.size() && data->displayText.size() > data->name.size())
        widest = data->displayText;
    else if (data->type.size() > data->displayText.size() && data->type.size() > data->name.size())
        widest = data->type;
    for (int i = 0; i < 3; ++i)
        fitWidth(cellEdits[i], widest);
    cellBox->show();
}

void InfoWidget::fillPorts(const InstanceData* instance)
{
    // Clearing comes before the null test, so a null instance leaves an empty list instead of the
    // previous ports.
    ports->clear();
    if (!instance)
        return;
    for (const InoutData* pin : instance->inouts)
        new QTreeWidgetItem(ports, {pin->name, portTypeToString(pin->ioType), pin->wire});
    for (int i = 0; i < 3; ++i)
        ports->resizeColumnToContents(i);
}

void InfoWidget::fillInstanceEdits(const InstanceData* instance)
{
    instName->setText(instance->shownName);
    instType->setText(instance->type);
    const QString& widest = instance->shownName.size() > instance->type.size() ? instance->shownName : instance->type;
    fitWidth(instName, widest);
    fitWidth(instType, widest);
    fillPorts(instance);
}

QStringList InfoWidget::libraryNames(const QString& cellType) const
{
    // A multi-hash lists the latest entry first.
    QStringList names = libNamesByCellType.values(cellType);
    // The order matters to slotCbInstanceChanged(), which takes the first fitting name as the
    // default library.
    std::reverse(names.begin(), names.end());
    return names;
}

QStringList InfoWidget::fittingLibraries(const QString& cellType, int bufType) const
{
    QStringList fitting;
    for (const QString& name : libraryNames(cellType)) {
        const InstanceLibData* entry = libDataByName.value(name);
        // The types are bit masks and one common bit is enough: a `bufType` of 6 accepts entries
        // of type 2 or 4 and rejects type 1. Names without an entry are dropped, so each name
        // returned can be looked up again without a null result.
        if (entry && (entry->type & bufType))
            fitting << name;
    }
    return fitting;
}

// A null cell leaves the panel as it was. Outside pin-planner mode the instance group just mirrors
// the cell's instance; in that mode the list of instances that may sit on the cell is rebuilt at
// each call.
void InfoWidget::showCell(CellObject* cell)
{
    if (!cell)
        return;
    currentCell = cell;
    fillCell(cell);
    setWindowTitle(cell->data->displayText);
    InstanceData* held = cell->instance;
    if (!pinPlanner) {
        if (held) {
            fillInstanceEdits(held);
            instGroup->show();
        } else {
            instGroup->hide();
        }
        return;
    }

    cbInstance->setEnabled(true);
    cbLibType->setEnabled(true);
    cbInstance->clear();
    cbLibType->clear();
    ports->clear();
    // A cell without aliases, or one that is not editable, gets no instance choice at all; its own
    // data stays visible.
    if (cell->data->aliases.isEmpty() || !cell->editable) {
        instGroup->hide();
        return;
    }
    const QStringList names = libraryNames(cell->data->type);
    // The leading empty entry stands for "no instance"; choosing it makes slotCbInstanceChanged()
    // ask for removal.
    QStringList offered{QString()};
    for (InstanceData* instance : qAsConst(instances)) {
        for (const QString& name : names) {
            const InstanceLibData* entry = libDataByName.value(name);
            if (!entry || (instance->cellType == CELL_IO && !(instance->bufType & entry->type)))
                continue;
            // An instance with a changeable type needs just one suitable library, and the break
            // keeps it from being listed once per library. It must also be the one registered
            // under its shown name; otherwise it has to pass the exact library match below.
            if (instance->typeCanBeChanged && instancesByShownName.value(instance->shownName) == instance) {
                offered << instance->shownName;
                break;
            }
            if (entry == instance->libData) {
                // A unit of a united instance offers the united one.
                const InstanceData* listed = instancesByShownName.value(instance->shownName);
                // Several units can lead to the same listed instance, hence the duplicate check.
                if (listed && !offered.contains(listed->shownName))
                    offered << listed->shownName;
            }
        }
    }
    cbInstance->addItems(offered);
    if (held) {
        cbLibType->addItems(held->cellType == CELL_IO ? fittingLibraries(cell->data->type, held->bufType)
                                                      : QStringList{held->type});
        // findText() gives -1 for a name that was not offered, which leaves the box without a
        // selection.
        cbInstance->setCurrentIndex(cbInstance->findText(held->shownName));
        cbLibType->setCurrentIndex(cbLibType->findText(held->type));
        cbLibType->setEnabled(held->typeCanBeChanged);
        fillPorts(held);
    }
    instGroup->show();
}

void InfoWidget::showInstance(InstanceData* instance, CellObject* cell)
{
    // May become null, for an instance that sits on no cell; the box slots then do nothing.
    currentCell = cell;
    if (cell) {
        fillCell(cell);
        if (instance)
            setWindowTitle(instance->shownName);
    } else {
        cellBox->hide();
    }
    if (!instance) {
        instGroup->hide();
        return;
    }
    if (pinPlanner) {
        cbInstance->clear();
        cbLibType->clear();
        cbInstance->addItem(instance->shownName);
        cbLibType->addItem(instance->type);
        fillPorts(instance);
    } else {
        fillInstanceEdits(instance);
        setWindowTitle(instance->shownName);
    }
    instGroup->show();
}

// Requests go out in a fixed order: a new library if the present one targets another cell type,
// removal of the cell's occupant, then the mapping. An empty name only removes.
void InfoWidget::slotCbInstanceChanged(const QString& shownName)
{
    CellObject* cell = currentCell;
    if (!cell || cell->data->aliases.isEmpty())
        return;
    if (shownName.isEmpty()) {
        if (cell->instance) {
            cbLibType->clear();
            ports->clear();
            emit removeInstFromCell(cell);
        }
        return;
    }
    InstanceData* instance = instancesByShownName.value(shownName);
    if (!instance)
        return;
    cbLibType->clear();
    if (instance->cellType == CELL_IO) {
        const QStringList fitting = fittingLibraries(cell->data->type, instance->bufType);
        cbLibType->addItems(fitting);
        // A library already made for this cell type is kept. Otherwise the first fitting one is
        // requested: with A and B fitting and the present library meant for another type, A is
        // selected and sent.
        if (instance->libData && instance->libData->destCellType == cell->data->type) {
            cbLibType->setCurrentIndex(cbLibType->findText(instance->libData->name));
        } else if (!fitting.isEmpty()) {
            cbLibType->setCurrentIndex(0);
            emit libraryChosen(instance, libDataByName.value(fitting.first()));
        }
        cbLibType->setEnabled(instance->typeCanBeChanged);
    } else {
        cbLibType->addItem(instance->libData ? instance->libData->name : instance->type);
        cbLibType->setCurrentIndex(0);
    }
    // The occupant is read here, after libraryChosen has been emitted, so a change made by a
    // directly connected receiver is seen.
    if (cell->instance)
        emit removeInstFromCell(cell);
    emit mapInstToCell(instance, cell);
    fillPorts(instance);
}

void InfoWidget::slotCbLibTypeChanged(const QString& type)
{
    CellObject* cell = currentCell;
    if (!cell || !cell->instance)
        return;
    InstanceLibData* entry = libDataByName.value(type);
    if (!entry || entry == cell->instance->libData)
        return;
    // The instance is remembered before the signal, so the ports listed afterwards belong to the
    // one the choice was made for, even if a receiver changes what the cell holds.
    InstanceData* held = cell->instance;
    emit libraryChosen(held, entry);
    fillPorts(held);
}

void InfoWidget::slotItemSelectionChanged()
{
    QStringList wires;
    for (const QTreeWidgetItem* item : ports->selectedItems())
        wires << item->text(2);
    emit wiresSelectionChanged(wires);
}

void InfoWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each showing starts with an empty wire list for the receivers, replacing the one sent
    // before.
    emit wiresSelectionChanged(QStringList());
    emit visibilityChanged(true);
}

void InfoWidget::closeEvent(QCloseEvent* event)
{
    // Sent while the panel is still visible, since Qt hides it after this handler returns;
    // receivers should rely on the argument, not on isVisible().
    emit visibilityChanged(false);
    event->accept();
}
