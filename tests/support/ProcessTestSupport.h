#pragma once
// A process launcher for tests: records every call and may start a stand-in
// program in place of the one asked for (the arguments are passed unchanged).

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "foundation/ProcessLauncher.h"

class RecordingProcessLauncher : public ProcessLauncher
{
public:
    struct Call {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    QList<Call> calls;
    // program asked for -> program started; a program not in the map starts
    // as asked, unless `standInForAll` is set.
    QMap<QString, QString> standIns;
    QString standInForAll;

    void start(QProcess& process, const QString& program, const QStringList& arguments) override
    {
        calls.append({program, arguments, process.workingDirectory()});
        QString actual = standIns.value(program, standInForAll.isEmpty() ? program : standInForAll);
        ProcessLauncher::start(process, actual, arguments);
    }
};
