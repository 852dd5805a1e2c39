#pragma once
// A process launcher for tests: records every call and may start a stand-in
// program in place of the one asked for (the arguments are passed unchanged).

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include "foundation/ProcessLauncher.h"

// Whether the process `pid` has ended within `ms` (a zombie that no one
// reaps has ended too).
inline bool processGone(qint64 pid, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QString fields = QString::fromLatin1(stat.readAll()).section(QLatin1Char(')'), 1).trimmed();
        if (fields.isEmpty() || fields.startsWith(QLatin1Char('Z')))
            return true;
        QThread::msleep(50);
    } while (timer.elapsed() < ms);
    return false;
}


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
