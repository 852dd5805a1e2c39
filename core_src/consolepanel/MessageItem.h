#pragma once

#include "flow/LinterMessage.h"

#include <QTreeWidgetItem>

class ProgramData;

// One row of a message list: file (tool tip: the path, icon by kind), line,
// position and text. A message without a line shows 0, without a column 1.
class MessageItem : public QTreeWidgetItem
{
public:
    MessageItem(QTreeWidget* parent, const LinterMessage& message, ProgramData* programData);

    LinterMessageType messageType() const { return _msg.type; }
    const LinterMessage& message() const { return _msg; }

private:
    LinterMessage _msg;
    ProgramData* programData;
};
