#pragma once

#include "usercells/WorkModeChoice.h"

#include <QWidget>

class CellWorkMode;
class ProgramData;
class QHBoxLayout;
class QLabel;

// One row of the block wizard's "Create new cell" page: the description of a
// work mode and an editor for its value (a combo box for listed values, a
// CellWorkModeSpinBox for integer ranges, nothing for other kinds or a mode
// without values).
class CellWorkModeWidget : public QWidget, public WorkModeChoice
{
    Q_OBJECT

public:
    CellWorkModeWidget(CellWorkMode* workMode, ProgramData* p_data, QWidget* parent = nullptr);

    CellWorkMode* getWorkMode() const override { return workMode; }
    int getCurrentIndex() const override;
    QString getCurrentValue() const override;
    QStringList toText() const override;

    int getDescriptionPixWidth() const;
    void setDescriptionPixWidth(int width);
    void updateLocale();
    QWidget* editor() const { return widget; }

private:
    void init();
    int language() const;
    // The spin box's step (at least 1) and direction of the value list.
    int intStep() const;
    bool descending() const;
    // The entry of `values` at the combo box's index, or "" when none.
    QString currentEntry() const;

    ProgramData* p_data;
    CellWorkMode* workMode;
    QHBoxLayout* layout = nullptr;
    QLabel* workModeDescription = nullptr;
    QWidget* widget = nullptr;
};
