#pragma once

#include <QString>
#include <QStringList>

// A problem that model code reports: the UI turns it into a message box
// (a detailed one when there are details), a headless program prints it.
struct Problem {
    enum Severity { Information, Warning, Critical, Question };

    Severity severity = Warning;
    QString title;
    QString text;
    // Shown behind a details button; empty for a plain box.
    QString details;
    // Labels of the answers offered, in order; one for a plain notice.
    QStringList buttons;
    // Label of the button that shows the details.
    QString detailsButton;
    // The answer Enter gives, and a headless program.
    int defaultButton = 0;
    // The answer Escape and closing the box give; -1: the box is left only
    // through a button (one with a single button closes as that one).
    int escapeButton = -1;
};

// Receives the problems of model code. report() returns the 0-based position
// of the chosen answer in Problem::buttons.
class ProblemReporter
{
public:
    virtual ~ProblemReporter() = default;
    virtual int report(const Problem& problem) = 0;
    // Whether a person gives the answers; a headless program's default
    // answer is nobody's choice and is not kept as one.
    virtual bool asksPerson() const { return true; }
};

// A box's text for a terminal, in plain sentences: bold marks dropped; the
// blanks and line breaks ("<br>") between two pieces one blank after a
// punctuation mark, else ". " before a capital letter or for a blank line,
// and "; " within a sentence (a path and its reason, the lines of a list);
// the escaped characters (&lt; &gt; &quot; &amp;) as such.
QString terminalText(QString boxText);

// The reporter of headless programs: writes "title: text" (the text as
// terminalText gives it, and the details) to the standard error stream and
// answers with the default button.
class StderrReporter : public ProblemReporter
{
public:
    int report(const Problem& problem) override;
    bool asksPerson() const override { return false; }
};
