#pragma once

#include <QDockWidget>
#include <QStringList>

class CircuitTree;
class GraphicScene;
class Locale;
class QLineEdit;
class QTreeWidgetItem;
class Wire;
struct ProgramIcons;

// The wires dock: the circuit's wire names under one top item, each with a
// check box that shows or hides the wire; the top item's box does all at
// once. Selected names are highlighted in the view.
class WiresDock : public QDockWidget
{
    Q_OBJECT

public:
    WiresDock(const ProgramIcons* icons, QWidget* parent);

    void setScene(GraphicScene* scene) { graphicScene = scene; }
    void retranslate(const Locale* texts);
    // A top item and one checked row per name; a name whose row was
    // unchecked before stays unchecked.
    void build(const QStringList& wireNames);
    void clear();
    // Selects the wire's row (added to the selection or alone); no wire
    // clears the selection and the highlighting.
    void selectWire(Wire* wire, bool addToSelection, bool setUpdating);
    void clearSelection();
    // Selects the rows of these names (ports chosen in the information panel).
    void selectNames(QStringList names);
    // After a load: each row's check state to its wire.
    void applyCheckStates();
    // The names of the unchecked rows; unchecks the rows of these names
    // (the top row follows: unchecked when every row is).
    QStringList uncheckedNames() const;
    void uncheckNames(const QStringList& unchecked);

    CircuitTree* tree() const { return treeWidget; }
    QLineEdit* filterLine() const { return filterEdit; }
    QTreeWidgetItem* topItem() const { return top; }
    bool updating() const { return updatingFlag; }

public slots:
    void slotFilterWires(const QString& text);
    void slotWireItemChanged(QTreeWidgetItem* item, int column);
    void slotWiresItemSelectionChanged();

private:
    QString topText(int count) const;
    QList<QTreeWidgetItem*> rows() const;

    const ProgramIcons* icons;
    CircuitTree* treeWidget;
    QLineEdit* filterEdit;
    QTreeWidgetItem* top = nullptr;
    QStringList names;
    QString header = QStringLiteral("Wires list");
    GraphicScene* graphicScene = nullptr;
    bool updatingFlag = false;
};
