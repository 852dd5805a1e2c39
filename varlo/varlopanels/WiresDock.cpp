/*
 * Keeps a checkable tree of wire names in step with a GraphicScene: check boxes go to the scene's
 * wire checks, selected rows to its highlighted wires. build fills the tree under one top row, and
 * rows are tied to wires by their text alone. While updatingFlag is set, slotWireItemChanged
 * ignores check changes, which is how the code sets boxes without echoing them to the scene. Check
 * states kept across a build are passed on by applyCheckStates.
 */
#include "WiresDock.h"

#include "CircuitTree.h"
#include "CircuitTreeItem.h"

#include "scene/GraphicScene.h"
#include "scene/Wire.h"

#include "locale/Locale.h"

#include <QCollator>
#include <QLineEdit>
#include <QSet>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Sets a flag for the life of the guard.
class Updating
{
public:
    // The destructor writes false, not the earlier value, so an inner guard ends an outer one
    // early. With `on` false the flag is left alone at both ends, which lets selectWire decide at
    // run time.
    Updating(bool* flag, bool on) : flag(flag), on(on)
    {
        if (on)
            *flag = true;
    }
    ~Updating()
    {
        if (on)
            *flag = false;
    }

private:
    bool* flag;
    bool on;
};

// Each name's place in locale-aware order; names that collate equal share
// a rank.
QVector<int> collationRanks(const QStringList& names)
{
    QCollator collator;
    std::vector<QCollatorSortKey> keys;
    keys.reserve(std::size_t(names.size()));
    for (const QString& name : names)
        keys.push_back(collator.sortKey(name));
    // Indices are sorted instead of names, so that each rank can be written back to its name's
    // place. For b, a, a the order is 1, 2, 0 and the ranks come out as 2, 0, 0.
    std::vector<int> order(std::size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0; });
    QVector<int> ranks(names.size());
    int rank = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        // The rank moves on only where the key differs from the one before, and then jumps to the
        // position, so numbers are skipped after a tie.
        if (k > 0 && keys[std::size_t(order[k - 1])].compare(keys[std::size_t(order[k])]) != 0)
            rank = int(k);
        ranks[order[k]] = rank;
    }
    return ranks;
}

} // namespace

WiresDock::WiresDock(const ProgramIcons* programIcons, QWidget* parent)
    : QDockWidget(QStringLiteral("Wires Dock"), parent), icons(programIcons)
{
    fillFilteredTreeDock(this, "WiresDock", &filterEdit, &treeWidget);
    treeWidget->setDragEnabled(false);
    treeWidget->setHeaderLabels({QStringLiteral("Wires")});
    treeWidget->setHeaderHidden(true);
    treeWidget->setSelectionBehavior(QAbstractItemView::SelectItems);
    treeWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(filterEdit, &QLineEdit::textEdited, this, &WiresDock::slotFilterWires);
    connect(treeWidget, &QTreeWidget::itemSelectionChanged, this, &WiresDock::slotWiresItemSelectionChanged);
    connect(treeWidget, &QTreeWidget::itemChanged, this, &WiresDock::slotWireItemChanged);
}

QString WiresDock::topText(int count) const
{
    return QStringLiteral("%1(%2)").arg(header).arg(count);
}

void WiresDock::retranslate(const Locale* texts)
{
    header = texts->mainWindow.wiresDock.Header;
    setWindowTitle(header);
    treeWidget->setHeaderLabels({texts->mainWindow.wiresDock.Tree_Name});
    filterEdit->setPlaceholderText(texts->startWidget.searchProject);
    if (top)
        top->setText(0, topText(names.size()));
}

void WiresDock::clear()
{
    // The items belong to the tree and die here, so top has to be dropped with them; a null top is
    // how the other methods recognise an empty dock.
    treeWidget->clear();
    top = nullptr;
    names.clear();
}

void WiresDock::build(const QStringList& wireNames)
{
    // A rebuild of the rows shown (after a library load, say) keeps the
    // wires the user unchecked.
    const QStringList unchecked = uncheckedNames();
    // Setting the top row's text, flags and check state emits itemChanged, which must not be taken
    // for a user's click.
    Updating guard(&updatingFlag, true);
    // Rows go in in list order; sorting is for the display once they are in.
    treeWidget->setSortingEnabled(false);
    clear();
    names = wireNames;
    top = new CircuitTreeItem(icons, treeWidget);
    top->setText(0, topText(names.size()));
    top->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    top->setCheckState(0, Qt::Checked);
    // The view sorts rows by these ranks: the names' collation order
    // (as the text comparison orders them), worked out once from sort keys.
    const QVector<int> ranks = collationRanks(names);
    QList<QTreeWidgetItem*> children;
    children.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // The cast picks the constructor for an item without a parent. Rows stay outside the tree
        // until addChildren, so filling them sends no signals and the tree takes them in one
        // insertion.
        auto* row = new CircuitTreeItem(icons, static_cast<QTreeWidgetItem*>(nullptr));
        row->sortRank = ranks[i];
        row->setText(0, name);
        row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        row->setCheckState(0, Qt::Checked);
        children.append(row);
    }
    top->addChildren(children);
    top->setExpanded(true);
    treeWidget->setSortingEnabled(true);
    treeWidget->sortByColumn(0, Qt::AscendingOrder);
    // Comes last because its own guard clears updatingFlag when it ends.
    uncheckNames(unchecked);
}

QList<QTreeWidgetItem*> WiresDock::rows() const
{
    QList<QTreeWidgetItem*> out;
    if (!top)
        return out;
    for (int i = 0; i < top->childCount(); ++i)
        out.append(top->child(i));
    return out;
}

void WiresDock::slotFilterWires(const QString& text)
{
    if (!top || top->childCount() == 0)
        return;
    // Changing the top row's text would emit itemChanged and land in slotWireItemChanged, so the
    // tree is muted; the earlier blocking state is put back at the end.
    const bool blocked = treeWidget->blockSignals(true);
    int shown = 0;
    for (QTreeWidgetItem* row : rows()) {
        const bool match = row->text(0).contains(text, Qt::CaseInsensitive);
        row->setHidden(!match);
        shown += match ? 1 : 0;
    }
    top->setText(0, topText(shown));
    treeWidget->blockSignals(blocked);
}

void WiresDock::slotWireItemChanged(QTreeWidgetItem* item, int column)
{
    if (updatingFlag || !top || !graphicScene)
        return;
    if (item == top) {
        {
            Updating guard(&updatingFlag, true);
            const Qt::CheckState state = top->checkState(0);
            for (QTreeWidgetItem* row : rows())
                if (!row->isHidden())
                    row->setCheckState(0, state);
        }
        graphicScene->setAllWiresChecked(top->checkState(0) != Qt::Unchecked);
        return;
    }
    const Qt::CheckState state = item->checkState(0);
    if (column == 0)
        graphicScene->setWireChecked(item->text(0), state != Qt::Unchecked);
    // Checking a row under an unchecked top checks the top as well. The guard keeps that from
    // spreading to the other rows.
    if (top->checkState(0) == Qt::Unchecked && state == Qt::Checked) {
        Updating guard(&updatingFlag, true);
        top->setCheckState(0, Qt::Checked);
        return;
    }
    // The top box follows only when all rows agree: with three checked rows, unchecking two leaves
    // it checked, and unchecking the third unchecks it too.
    for (QTreeWidgetItem* row : rows())
        if (row->checkState(0) != state)
            return;
    {
        Updating guard(&updatingFlag, true);
        top->setCheckState(0, state);
    }
    graphicScene->setAllWiresChecked(state != Qt::Unchecked);
}

void WiresDock::slotWiresItemSelectionChanged()
{
    if (!graphicScene)
        return;
    QStringList selected;
    for (QTreeWidgetItem* item : treeWidget->selectedItems())
        selected << item->text(0);
    graphicScene->setSelectedWires(selected);
}

void WiresDock::selectWire(Wire* wire, bool addToSelection, bool setUpdating)
{
    Updating guard(&updatingFlag, setUpdating);
    if (!wire) {
        treeWidget->clearSelection();
        if (graphicScene)
            graphicScene->setSelectedWires({});
        return;
    }
    // The names already selected are gathered first, so the scene gets the whole new selection and
    // not just the added wire.
    QStringList wanted;
    if (addToSelection) {
        for (QTreeWidgetItem* item : treeWidget->selectedItems())
            wanted << item->text(0);
    } else {
        treeWidget->clearSelection();
    }
    wanted << wire->name;
    if (graphicScene)
        graphicScene->setSelectedWires(wanted);
    for (QTreeWidgetItem* row : rows()) {
        // A wanted entry is spent on the first row that matches, so one name selects one row even
        // where several rows share it.
        const int at = wanted.indexOf(row->text(0));
        if (at >= 0) {
            row->setSelected(true);
            wanted.removeAt(at);
        }
    }
}

void WiresDock::clearSelection()
{
    treeWidget->clearSelection();
    // The scene is told directly because the tree emits no selection change when no row was
    // selected.
    if (graphicScene)
        graphicScene->setSelectedWires({});
}

void WiresDock::selectNames(QStringList wanted)
{
    // The list is a copy because matched names are struck off it, which lets the loop stop early.
    // The scene hears of the new rows through slotWiresItemSelectionChanged.
    treeWidget->clearSelection();
    for (QTreeWidgetItem* row : rows()) {
        if (wanted.isEmpty())
            break;
        const int at = wanted.indexOf(row->text(0));
        if (at >= 0) {
            row->setSelected(true);
            wanted.removeAt(at);
        }
    }
}

void WiresDock::applyCheckStates()
{
    if (!graphicScene)
        return;
    for (QTreeWidgetItem* row : rows())
        graphicScene->setWireChecked(row->text(0), row->checkState(0) != Qt::Unchecked);
}

QStringList WiresDock::uncheckedNames() const
{
    QStringList out;
    for (QTreeWidgetItem* row : rows()) {
        if (row->checkState(0) == Qt::Unchecked)
            out << row->text(0);
    }
    return out;
}

void WiresDock::uncheckNames(const QStringList& unchecked)
{
    if (!top || unchecked.isEmpty())
        return;
    Updating guard(&updatingFlag, true);
    const QSet<QString> names(unchecked.begin(), unchecked.end());
    bool all = true;
    for (QTreeWidgetItem* row : rows()) {
        if (names.contains(row->text(0)))
            row->setCheckState(0, Qt::Unchecked);
        else
            all = false;
    }
    if (all)
        top->setCheckState(0, Qt::Unchecked);
}
