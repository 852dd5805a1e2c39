/*
 * Fills the four cells of a row from a message and keeps a copy of it, from which ErrorsWidget
 * reads the kind for its filter and the place for a double click.
 */
#include "consolepanel/MessageItem.h"

#include "programdata/ProgramData.h"
#include "resources/ProgramIcons.h"

MessageItem::MessageItem(QTreeWidget* parent, const LinterMessage& message, ProgramData* programData)
    : QTreeWidgetItem(parent), _msg(message), programData(programData)
{
    setText(0, _msg.file);
    setToolTip(0, _msg.path);
    // A message without a place shows none.
    setText(1, _msg.line == -1 ? QString() : QString::number(_msg.line));
    setText(2, _msg.pos == -1 ? QString() : QString::number(_msg.pos));
    setText(3, _msg.message);
    setToolTip(3, _msg.message);
    // Without icons the row shows text only; kinds outside the three named ones get the output
    // icon.
    if (const ProgramIcons* icons = programData ? programData->getIcons() : nullptr) {
        switch (_msg.type) {
        case Information:
            setIcon(0, icons->linfo);
            break;
        case Warning:
            setIcon(0, icons->lwarning);
            break;
        case Error:
            setIcon(0, icons->lerror);
            break;
        default:
            setIcon(0, icons->output);
            break;
        }
    }
}
