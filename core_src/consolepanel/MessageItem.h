#pragma once

#include "flow/LinterMessage.h"

#include <QTreeWidgetItem>

class ProgramData;

// One row of a message list: file (tool tip: the path, icon by kind), line,
// position and text (tool tip: the text). A message without a line or a
// column leaves that cell empty.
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
