#pragma once

#include <QString>
#include <QStringList>

// How the project model asks the user: the UI installs a prompter that shows
// the boxes and the chip-settings dialog; tests install a scripted one.
// Without a prompter, messages go to the log and every question takes its
// first button.
class ProjectPrompter
{
public:
    enum Severity { Information, Warning, Critical, Question };

    virtual ~ProjectPrompter() = default;
    // Shows the message with the given buttons; the index of the answer.
    virtual int report(Severity severity, const QString& title, const QString& text,
                       const QStringList& buttons) = 0;
    // The chip-settings dialog: the chip chosen there, empty when cancelled.
    virtual QString chooseChip() = 0;
};
