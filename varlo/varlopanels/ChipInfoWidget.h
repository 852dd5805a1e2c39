#pragma once

#include <QWidget>

#include <functional>

class ChipModel;
class KelProjectChip;
class Locale;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// The window of the current chip: its name, family and manufacturer, and
// the number of cells of each cell group with their total.
class ChipInfoWidget : public QWidget
{
    Q_OBJECT

public:
    // `currentChip` names the open configured chip (null when none); the
    // groups are the chip model's.
    ChipInfoWidget(std::function<const KelProjectChip*()> currentChip, const ChipModel* chip, const Locale* locale,
                   QWidget* parent = nullptr);

    QLabel* nameLabel() const { return name; }
    QLabel* familyLabel() const { return family; }
    QLabel* manufacturerLabel() const { return manufacturer; }
    QTreeWidget* groupTree() const { return tree; }
    QTreeWidgetItem* allItem() const { return top; }

public slots:
    // Refills from the current chip; the name is not used.
    void slotChipChanged(QString chipName);

private:
    std::function<const KelProjectChip*()> currentChip;
    const ChipModel* chip;
    QLabel* name;
    QLabel* family;
    QLabel* manufacturer;
    QTreeWidget* tree;
    QTreeWidgetItem* top;
};
