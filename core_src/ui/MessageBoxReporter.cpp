#include "ui/MessageBoxReporter.h"

#include "ui/DetailedMessageBox.h"
#include "ui/messageBox.h"

namespace {
QMessageBox::Icon iconOf(Problem::Severity severity)
{
    switch (severity) {
    case Problem::Information: return QMessageBox::Information;
    case Problem::Warning: return QMessageBox::Warning;
    case Problem::Critical: return QMessageBox::Critical;
    case Problem::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// DetailedMessageBox::exec() gives 1 for the first (default) button, 0 for
// the second or a closed box and 2 for the third.
int detailedAnswer(int result, int buttons)
{
    if (result == 1)
        return 0;
    if (result == 2 && buttons == 3)
        return 2;
    return buttons > 1 ? 1 : 0;
}
}

int MessageBoxReporter::report(const Problem& problem)
{
    const QStringList& b = problem.buttons;
    const QMessageBox::Icon icon = iconOf(problem.severity);
    if (b.isEmpty() || b.size() > 3)
        return 0;
    if (problem.details.isEmpty()) {
        if (b.size() == 1)
            return messageBox(parent, icon, problem.title, problem.text, b[0]);
        return messageBox(parent, icon, problem.title, problem.text, b, problem.defaultButton);
    }
    int result = 0;
    if (b.size() == 1) {
        DetailedMessageBox box(parent, icon, problem.title, problem.text, problem.details, b[0],
                               problem.detailsButton);
        result = box.exec();
    } else if (b.size() == 2) {
        DetailedMessageBox box(parent, icon, problem.title, problem.text, problem.details, b[0], b[1],
                               problem.detailsButton);
        result = box.exec();
    } else {
        DetailedMessageBox box(parent, icon, problem.title, problem.text, problem.details, b[0], b[1],
                               b[2], problem.detailsButton);
        result = box.exec();
    }
    return detailedAnswer(result, b.size());
}
