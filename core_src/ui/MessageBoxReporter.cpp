/*
 * Turns a problem into a modal box and returns the 0-based position of the chosen button. Without
 * details messageBox() already answers in positions; with details a DetailedMessageBox is built
 * for one to three buttons, and two helpers translate between its result codes and positions.
 */
#include "ui/MessageBoxReporter.h"

#include "ui/DetailedMessageBox.h"
#include "ui/messageBox.h"

#include <memory>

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
int detailedResult(int answer)
{
    // Position 0 becomes 1, 1 becomes 0 and 2 stays 2.
    return answer == 0 ? 1 : answer == 1 ? 0 : answer;
}

// The way back from detailedResult(). A result of 0 means the second button, but with one button a
// closed box counts as that button, so it gives position 0.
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
    // No button or more than three shows nothing and answers 0, the same value as the first
    // button.
    if (b.isEmpty() || b.size() > 3)
        return 0;
    if (problem.details.isEmpty()) {
        if (b.size() == 1)
            return messageBox(parent, icon, problem.title, problem.text, b[0]);
        return messageBox(parent, icon, problem.title, problem.text, b, problem.defaultButton,
                          problem.escapeButton);
    }
    std::unique_ptr<DetailedMessageBox> box;
    if (b.size() == 1)
        box.reset(new DetailedMessageBox(parent, icon, problem.title, problem.text, problem.details, b[0],
                                         problem.detailsButton));
    else if (b.size() == 2)
        box.reset(new DetailedMessageBox(parent, icon, problem.title, problem.text, problem.details, b[0], b[1],
                                         problem.detailsButton));
    else
        box.reset(new DetailedMessageBox(parent, icon, problem.title, problem.text, problem.details, b[0], b[1],
                                         b[2], problem.detailsButton));
    // An escape position outside the list leaves the box's own close result in place.
    if (problem.escapeButton >= 0 && problem.escapeButton < b.size())
        box->setCloseResult(detailedResult(problem.escapeButton));
    return detailedAnswer(box->exec(), b.size());
}
