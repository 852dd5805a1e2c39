#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct LocaleMessages;

// One message of a netlist reading: 0 information, 1 warning, 2 error.
struct LogMessage {
    int type = 0;
    QString text;
};

// The messages of one reading, in the order added, with a counter per type.
class MessageLog
{
public:
    enum Type { Info = 0, Warning = 1, Error = 2 };

    void addError(const QString& text);
    void addWarning(const QString& text);
    void addInfo(const QString& text);

    // `pattern` with every %1 ... %9 replaced by args[0] ... args[8] in one
    // pass (a value holding "%2" stays as it is).
    static QString fill(const QString& pattern, const QStringList& args);

    // "Error: text", "Warning: text" or "Info: text" in the texts' language.
    static QString line(const LogMessage& message, const LocaleMessages& texts);

    QList<LogMessage> entries;
    int infoCount = 0;
    int errorCount = 0;
    int warningCount = 0;
};
