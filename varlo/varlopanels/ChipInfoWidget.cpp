/*
 * Shows the current chip's names and a tree of its cell groups with their sizes. The constructor
 * builds the widgets and one lasting top row; slotChipChanged then empties and refills them,
 * asking the window for the chip each time and ignoring its argument.
 */
#include "ChipInfoWidget.h"

#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "config/KelProjectChip.h"
#include "locale/Locale.h"

#include <QGridLayout>
#include <QLabel>
#include <QTreeWidget>

ChipInfoWidget::ChipInfoWidget(std::function<const KelProjectChip*()> chipOfWindow, const ChipModel* chipModel,
                               const Locale* locale, QWidget* parent)
    : QWidget(parent)
    , currentChip(std::move(chipOfWindow))
    , chip(chipModel)
{
    name = new QLabel(this);
    family = new QLabel(this);
    manufacturer = new QLabel(this);
    tree = new QTreeWidget(this);
    tree->setColumnCount(2);
    tree->setHeaderLabels({locale->chipInfo.TreeHeader_CellsGroup, locale->chipInfo.TreeHeader_Amount});
    top = new QTreeWidgetItem(tree, QStringList(locale->chipInfo.TreeTopItem));
    auto* grid = new QGridLayout(this);
    grid->addWidget(name, 0, 1);
    grid->addWidget(family, 1, 1);
    grid->addWidget(manufacturer, 2, 1);
    grid->addWidget(tree, 3, 1, 1, 2);
    // Comes last because it uses the labels and the top row made above.
    slotChipChanged(QString());
}

void ChipInfoWidget::slotChipChanged(QString)
{
    name->clear();
    family->clear();
    manufacturer->clear();
    // takeChildren hands the rows over to the caller, so they are deleted here.
    qDeleteAll(top->takeChildren());
    qint64 total = 0;
    // With no function or no chip the labels stay blank, the total is 0 and the chip model is not
    // touched.
    if (const KelProjectChip* current = currentChip ? currentChip() : nullptr) {
        name->setText(current->chip_name);
        family->setText(current->chip_family);
        manufacturer->setText(current->chip_manufacturer);
        for (const CellsGroup* group : chip->groups()) {
            auto* row = new QTreeWidgetItem(top);
            row->setText(0, group->type);
            row->setText(1, QString::number(group->cells.size()));
            total += group->cells.size();
        }
    }
    top->setText(1, QString::number(total));
    top->setExpanded(true);
}
