#pragma once

#include "CircuitTreeItem.h"

#include "pinplanner/IoRowChoices.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

class CellComboBox;
class CellsGroup;
class InstanceLibData;
class QComboBox;
class QSortFilterProxyModel;
class QStringListModel;

// An editable row of the pin planner's circuit tree: an IO port, a macro
// block or an IP component with four editors, the cell group (column 1),
// the library cell (2), the pad pin carrying the row's net (3) and the chip
// cell (4, with a completer). The editors act on the current instance: the
// row's own, or the united instance it is a unit of. Edits go out as
// requests (map, unmap, library, port) that the window makes undoable;
// the row follows its instance's `libDataChanged` and `cellChanged`.
class IOTreeWidgetItem : public CircuitTreeItem
{
    Q_OBJECT

public:
    // The scene's groups by cell type and the circuit's libraries, copied.
    struct Tables {
        QHash<QString, CellsGroup*> cellGroups;
        iorow::Libraries libraries;
    };

    IOTreeWidgetItem(const ProgramIcons* icons, InstanceData* instance, const QString& name, const Tables& tables,
                     QTreeWidget* tree, QTreeWidgetItem* parent);
    // A row whose instance has no library data: empty editors.
    IOTreeWidgetItem(const ProgramIcons* icons, InstanceData* instance, const QString& name, QTreeWidget* tree,
                     QTreeWidgetItem* parent);
    // The united instance shown here stops pointing at the row too.
    ~IOTreeWidgetItem() override;

    // The cell groups the row may offer (the chip's IO, macro or LE types).
    void setLibTypes(const QStringList& types);
    void refreshLibTypes();
    void setCellGroup(CellsGroup* group);
    // The group of the current instance's library cell.
    void updateCellGroup();
    void setCurrentInstance(InstanceData* instance);
    InstanceData* currentInstance() const { return current; }
    InstanceData* shownInstance() const override { return current; }
    CellsGroup* cellGroup() const { return group; }

    // A united instance or one of its units now shows on the row.
    void showInstance(InstanceData* inst) override;
    void setCell(CellObject* c) override;
    void clearCell() override;

    QComboBox* libTypeBox() const { return libTypeCombo; }
    QComboBox* typeBox() const { return typeCombo; }
    QComboBox* portBox() const { return portCombo; }
    CellComboBox* cellBox() const { return cellCombo; }

signals:
    void mapInstToCell(InstanceData* data, CellObject* destObj);
    void removeInstFromCell(CellObject* cellObj);
    void libraryChosen(InstanceData* instance, InstanceLibData* entry);
    // `own`'s net goes to the pin `port` of `current`.
    void portChosen(InstanceData* own, InstanceData* current, const QString& port);

public slots:
    void slotCbLibTypeChanged(const QString& libType);
    void slotCbTypeChanged(const QString& type);
    void slotCbPortChanged(const QString& port);
    void slotCbCellChanged(const QString& cellName);
    void slotCbCellCompleterActivated(const QString& text);
    void slotLibTypeChanged(InstanceData* instance, InstanceLibData* previous, InstanceLibData* now,
                            bool fromActionStack);
    void slotTypeChanged();
    void slotCellChanged() override;

private:
    void createEditors();
    void fillPorts();
    // Sets the cell box on `c`'s entry (0: none) without emitting.
    void showCellEntry(CellObject* c);

    QString name;
    QStringList libTypes;
    Tables tables;
    CellsGroup* group = nullptr;
    QPointer<InstanceData> current;
    QTreeWidget* tree;
    QComboBox* libTypeCombo = nullptr;
    QComboBox* typeCombo = nullptr;
    QComboBox* portCombo = nullptr;
    CellComboBox* cellCombo = nullptr;
    // Owned: no Qt parent.
    QStringListModel* cellNamesModel = nullptr;
    QSortFilterProxyModel* cellFilterModel = nullptr;
};
