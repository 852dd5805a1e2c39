#pragma once

#include <QString>

// Where the chip model reports while a chip is read: console messages and
// the loading progress.
class ChipReporter
{
public:
    virtual ~ChipReporter() = default;
    virtual void message(const QString& text) = 0;
    // One element of the running load ("\n(name)").
    virtual void loadingText(const QString& text) = 0;
    // One cell of the running load; a reporter that shows only some may
    // skip building the text of the others.
    virtual void loadingCell(const QString& name) { loadingText(QStringLiteral("\n(%1)").arg(name)); }
};
