#pragma once

#include "model/CellObject.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QStringList>
#include <QWidget>

class CellObject;
class InstanceData;
class InstanceLibData;
class Locale;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

// The floating information panel: one chip cell and the instance on it, or
// one instance of the circuit tree, with its ports. In pin-planner mode it
// edits a package pin: which instance sits on the cell and, for IO
// instances, which library cell it uses. The circuit tables are copies the
// main window replaces whole; the panel asks the window to map and unmap
// through its signals.
class InfoWidget : public QWidget
{
    Q_OBJECT

public:
    InfoWidget(const Locale* locale, bool pinPlanner, QWidget* parent = nullptr);

    void showCell(CellObject* cell);
    // A tree row: its instance and the cell it sits on (either may be null).
    void showInstance(InstanceData* instance, CellObject* cell);
    void applyTexts(const Locale* locale);
    // Forgets the shown cell (the chip or the circuit was cleared).
    void clearCell();
    CellObject* cell() const { return currentCell; }

    void setInstances(const QList<InstanceData*>& list) { instances = list; }
    void setInstancesByShownName(const QHash<QString, InstanceData*>& map) { instancesByShownName = map; }
    void setLibNamesByCellType(const QMultiHash<QString, QString>& map) { libNamesByCellType = map; }
    void setLibDataByName(const QHash<QString, InstanceLibData*>& map) { libDataByName = map; }
    void setPinPlannerMode(bool on);

    QComboBox* instanceBox() const { return cbInstance; }
    QComboBox* libraryBox() const { return cbLibType; }
    QTreeWidget* portList() const { return ports; }
    QGroupBox* instanceGroup() const { return instGroup; }
    QGroupBox* cellGroup() const { return cellBox; }
    QLineEdit* instanceNameEdit() const { return instName; }
    QLineEdit* instanceTypeEdit() const { return instType; }
    // 0 name, 1 hierarchical name, 2 type, 3 X, 4 Y.
    QLineEdit* cellEdit(int i) const { return cellEdits[i]; }

signals:
    void wiresSelectionChanged(QStringList wires);
    void visibilityChanged(bool visible);
    void mapInstToCell(InstanceData* instance, CellObject* cell);
    void removeInstFromCell(CellObject* cell);
    // The user chose `entry` as the instance's library entry; the window
    // changes it (one undoable record).
    void libraryChosen(InstanceData* instance, InstanceLibData* entry);

public slots:
    void slotItemSelectionChanged();
    void slotCbInstanceChanged(const QString& shownName);
    void slotCbLibTypeChanged(const QString& type);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fillCell(const CellObject* cell);
    void fillPorts(const InstanceData* instance);
    void fillInstanceEdits(const InstanceData* instance);
    // Library names of a cell type, in the order they were entered.
    QStringList libraryNames(const QString& cellType) const;
    // The names among `libraryNames(cellType)` whose entry fits `bufType`.
    QStringList fittingLibraries(const QString& cellType, int bufType) const;
    void fitWidth(QLineEdit* edit, const QString& text);

    bool pinPlanner;
    // Cleared by the window before it frees cells (chip reload, circuit reset).
    CellObject* currentCell = nullptr;
    QList<InstanceData*> instances;
    QHash<QString, InstanceData*> instancesByShownName;
    QMultiHash<QString, QString> libNamesByCellType;
    QHash<QString, InstanceLibData*> libDataByName;

    QLabel* instLabels[3];
    QLineEdit* instName;
    QLineEdit* instType;
    QComboBox* cbLibType;
    QComboBox* cbInstance;
    QTreeWidget* ports;
    QLabel* cellLabels[5];
    QLineEdit* cellEdits[5];
    QGridLayout* instGrid;
    QGroupBox* instGroup;
    QGroupBox* cellBox;
};
