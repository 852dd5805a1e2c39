#pragma once

#include "foundation/ProblemReporter.h"

class QWidget;

// Shows each reported problem as a modal box: messageBox() for a plain
// problem, DetailedMessageBox when it has details. Both go through
// DialogSeam, so tests can answer them.
class MessageBoxReporter : public ProblemReporter
{
public:
    explicit MessageBoxReporter(QWidget* parent = nullptr) : parent(parent) {}
    int report(const Problem& problem) override;

private:
    QWidget* parent;
};
