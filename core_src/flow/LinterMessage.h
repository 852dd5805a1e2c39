#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// Kinds of a tool message, as bits of a filter mask.
enum LinterMessageType { Default = 1, Information = 2, Warning = 4, Error = 8 };

// One message of a checker or of a tool's output: where it points (file
// name, absolute path, one-based line and column; -1 when unknown) and its
// whole text.
struct LinterMessage {
    int line = -1;
    int pos = -1;
    QString file;
    QString path;
    QString message;
    LinterMessageType type = Default;
};

Q_DECLARE_METATYPE(LinterMessage)
Q_DECLARE_METATYPE(QList<LinterMessage>)
