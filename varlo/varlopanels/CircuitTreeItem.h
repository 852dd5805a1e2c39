#pragma once

#include <QObject>
#include <QPointer>
#include <QTreeWidgetItem>

#include "placement/InstanceData.h"

class CellObject;
struct ProgramIcons;

// One row of the circuit tree (or of the wires tree, without instance). Its
// icon tells whether the instance has library data and whether it is
// placed; the row follows its instance's cell through `cellChanged`.
class CircuitTreeItem : public QObject, public QTreeWidgetItem
{
    Q_OBJECT

public:
    enum IconKind { NoIcon, Warning, Placed, NotPlaced };

    CircuitTreeItem(const ProgramIcons* icons, QTreeWidget* tree);
    CircuitTreeItem(const ProgramIcons* icons, InstanceData* instance, QTreeWidget* tree);
    CircuitTreeItem(const ProgramIcons* icons, InstanceData* instance, QTreeWidgetItem* parent);
    CircuitTreeItem(const ProgramIcons* icons, QTreeWidgetItem* parent);
    // The instance stops pointing at a row that goes.
    ~CircuitTreeItem() override;

    // The row shows another instance (a united one or one of its units):
    // it follows that instance's cell, and its text and icon are refreshed.
    virtual void showInstance(InstanceData* inst);

    // The instance the row's edits act on (an editable row's united
    // instance while its own is a unit of it).
    virtual InstanceData* shownInstance() const { return instance; }
    virtual void setCell(CellObject* c);
    virtual void clearCell();
    // Icon of column 0 from the row's state; a soft-IP component's block row
    // follows (placed when all, not placed when none of its components are).
    // `shown` is the instance whose library data counts (the row's own by
    // default).
    void updateIcon(const InstanceData* shown = nullptr);
    void setIconKind(IconKind kind);
    IconKind iconKind() const { return kind; }

    // Rows given ranks (the wires tree's) sort by them; others by text.
    bool operator<(const QTreeWidgetItem& other) const override;
    int sortRank = -1;

    // Null once the instance is freed.
    QPointer<InstanceData> instance;
    CellObject* cell = nullptr;

public slots:
    virtual void slotCellChanged();

private:
    void attach(InstanceData* inst);

    const ProgramIcons* icons;
    IconKind kind = NoIcon;
};
