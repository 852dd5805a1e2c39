#pragma once

#include <QString>
#include <QStringList>

class CellWorkMode;

// The value chosen for one work mode of a cell group: what the user-cell
// writer asks of a work-mode row.
class WorkModeChoice
{
public:
    virtual ~WorkModeChoice() = default;
    virtual CellWorkMode* getWorkMode() const = 0;
    virtual int getCurrentIndex() const = 0;
    virtual QString getCurrentValue() const = 0;
    // Parameter lines "name=value" of the choice.
    virtual QStringList toText() const = 0;
};
