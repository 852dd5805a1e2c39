/*
 * Declares the layer between the general command host and the circuit host: it overrides the chip
 * commands and leaves the others to its base or to derived classes.
 */
#pragma once

#include "VarloCommandHost.h"

class ChipModel;

// A command host whose chip operations build the cells of a chip model.
class ChipCommandHost : public VarloCommandHost
{
public:
    explicit ChipCommandHost(ChipModel* model) : chip(model) {}

    int setChipParameter(const QString& name, const QString& value) override;
    int addChipBox(const QString& type, int o1, int o2, int o3, int o4) override;
    int placeLogicCell(const QString& name, int x, int y, int orientation, int column, int row,
                       const QString& type) override;
    int placeIoCell(const QString& name, int x, int y, int orientation, int column, int row,
                    const QString& type) override;
    int placeMacroCell(const QString& name, int x, int y, int orientation, int column, int row,
                       const QString& type, bool internal) override;

protected:
    // Kept as the plain pointer passed in, with no deletion here, so the model must outlive the
    // host. Derived hosts use it too.
    ChipModel* chip;
};
