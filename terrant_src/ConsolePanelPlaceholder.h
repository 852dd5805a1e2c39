#pragma once

#include <QWidget>

class ProgramData;
class QtclConsole;
class SCodeEditor;

// Stands in for the console panel until it is wired: the output view above
// the Tcl console, in which the query commands are registered.
class ConsolePanelPlaceholder : public QWidget
{
    Q_OBJECT

public:
    ConsolePanelPlaceholder(ProgramData* programData, QWidget* parent);

    void printText(const QString& text);
    void clearAll();
    QString outputText() const;
    QtclConsole* tclConsole() const { return consoleTcl; }
    void setConsoleFont(const QFont& font);
    void updateStyle();
    void updateLocale() {}

private:
    SCodeEditor* consoleOutput = nullptr;
    QtclConsole* consoleTcl = nullptr;
};
