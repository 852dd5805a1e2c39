/*
 * Stacks a text output over the Tcl console; printText, clearAll and outputText work on the output
 * alone, while the font goes to both views.
 */
#include "ConsolePanelPlaceholder.h"

#include "console/qtclconsole.h"
#include "editor/SCodeEditor.h"
#include "programdata/ProgramData.h"
#include "programdata/QueryCommands.h"
#include "programdata/UserData.h"

#include <QVBoxLayout>

ConsolePanelPlaceholder::ConsolePanelPlaceholder(ProgramData* data, QWidget* parent)
    : QWidget(parent)
{
    consoleOutput = new SCodeEditor(this, true);
    consoleTcl = QtclConsole::getInstance(this, QStringLiteral("Tcl console (Tcl ver 8.5.19);\n"));
    registerQueryCommands();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch 2 to 1: of 600 free pixels the output gets about 400.
    layout->addWidget(consoleOutput, 2);
    layout->addWidget(consoleTcl, 1);
    // Both views exist by now, as setConsoleFont needs; without user data they keep the font they
    // have.
    if (data->getUserData())
        setConsoleFont(data->getUserData()->getConsoleFont());
}

void ConsolePanelPlaceholder::printText(const QString& text)
{
    // "done" and "done\n" are both appended as "done\n".
    consoleOutput->append(text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n'));
}

void ConsolePanelPlaceholder::clearAll()
{
    consoleOutput->clear();
}

QString ConsolePanelPlaceholder::outputText() const
{
    return consoleOutput->text();
}

void ConsolePanelPlaceholder::setConsoleFont(const QFont& font)
{
    consoleOutput->setFont(font);
    consoleTcl->setFont(font);
}

void ConsolePanelPlaceholder::updateStyle()
{
    consoleOutput->updateStyle();
}
