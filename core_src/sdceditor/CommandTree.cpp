/*
 * Builds the tree items for the SDC commands and keeps a pointer to each under its command number.
 * Tree order and number order are separate: build follows its own list, while setTexts and
 * commandOf go by index in commands. setTexts needs a CommandTree returned by build, since the
 * item pointers start null.
 */
#include "sdceditor/CommandTree.h"

#include "constraints/SdcCommand.h"
#include "locale/Locale.h"

#include <QTreeWidget>

CommandTree CommandTree::build(QTreeWidget* tree)
{
    CommandTree t;
    tree->setColumnCount(1);
    t.clocks = new QTreeWidgetItem(tree);
    t.inputs = new QTreeWidgetItem(tree);
    t.outputs = new QTreeWidgetItem(tree);
    t.exceptions = new QTreeWidgetItem(tree);
    // The list below must name every command number below sdcCommandCount: a number left out keeps
    // a null slot here, which setTexts would dereference.
    t.commands.resize(sdcCommandCount);
    const SdcCommand order[] = {SdcCommand::CreateClock,         SdcCommand::CreateGeneratedClock,
                                SdcCommand::SetClockLatency,     SdcCommand::SetInputTransition,
                                SdcCommand::SetClockUncertainty, SdcCommand::SetClockTransition,
                                SdcCommand::SetInputDelay,       SdcCommand::SetOutputDelay,
                                SdcCommand::SetFalsePath,        SdcCommand::SetMulticyclePath,
                                SdcCommand::SetMaxDelay,         SdcCommand::SetMinDelay};
    for (SdcCommand command : order) {
        // Clocks is the group for whatever the tests below do not claim. The last test is a range,
        // so it relies on the exception commands being consecutive in the enum.
        QTreeWidgetItem* group = t.clocks;
        if (command == SdcCommand::SetInputDelay)
            group = t.inputs;
        else if (command == SdcCommand::SetOutputDelay)
            group = t.outputs;
        else if (command >= SdcCommand::SetFalsePath && command <= SdcCommand::SetMinDelay)
            group = t.exceptions;
        t.commands[sdcIndex(command)] = new QTreeWidgetItem(group);
    }
    tree->expandAll();
    return t;
}

void CommandTree::setTexts(QTreeWidget* tree, const LocaleSdcEditor& texts, const QStringList& commandTexts)
{
    tree->setHeaderLabels({texts.TreeHeader});
    clocks->setText(0, texts.ClocksItem);
    inputs->setText(0, texts.InputsItem);
    outputs->setText(0, texts.OutputsItem);
    exceptions->setText(0, texts.ExceptionItem);
    for (int k = 0; k < commands.size(); ++k)
        commands[k]->setText(0, commandTexts.value(k));
}

int CommandTree::commandOf(const QTreeWidgetItem* item) const
{
    return item ? commands.indexOf(const_cast<QTreeWidgetItem*>(item)) : -1;
}
