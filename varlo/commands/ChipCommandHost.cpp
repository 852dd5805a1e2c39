/*
 * Passes chip commands on to the chip model, which does the work; the three placing commands share
 * one model call and differ only in the kind of cell they name.
 */
#include "ChipCommandHost.h"

#include "model/ChipModel.h"

int ChipCommandHost::setChipParameter(const QString& name, const QString& value)
{
    // The model's call yields no result that is passed on, so the command returns 0 in every case,
    // unlike the placing commands, which return the model's own value.
    chip->setChipParameter(name, value);
    return 0;
}

int ChipCommandHost::addChipBox(const QString& type, int o1, int o2, int o3, int o4)
{
    chip->addChipBox(type, o1, o2, o3, o4);
    return 0;
}

int ChipCommandHost::placeLogicCell(const QString& name, int x, int y, int orientation, int column, int row,
                                    const QString& type)
{
    return chip->placeCell(ChipModel::LogicCell, name, x, y, orientation, column, row, type);
}

int ChipCommandHost::placeIoCell(const QString& name, int x, int y, int orientation, int column, int row,
                                 const QString& type)
{
    return chip->placeCell(ChipModel::IoCell, name, x, y, orientation, column, row, type);
}

int ChipCommandHost::placeMacroCell(const QString& name, int x, int y, int orientation, int column, int row,
                                    const QString& type, bool internal)
{
    // The flag only selects the cell kind.
    return chip->placeCell(internal ? ChipModel::InternalMacroCell : ChipModel::MacroCell, name, x, y,
                           orientation, column, row, type);
}
