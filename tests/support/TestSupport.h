#pragma once
// Helpers shared by the core, Terrant and Varlo tests; widget-free, so
// headless model tests can use them (DialogTestSupport.h has the dialogs).

#include <QList>
#include <QString>
#include <QtGlobal>
#include <QStringList>
#include <functional>
#include <stdexcept>

#include "foundation/FatalExit.h"
#include "foundation/ProblemReporter.h"

// Thrown by the fatal-exit handler that FatalExitCatcher installs.
struct FatalExitCalled : std::runtime_error {
    int status;
    QString message;
    FatalExitCalled(int s, const QString& m)
        : std::runtime_error("fatal exit"), status(s), message(m) {}
};

// While alive, fatalExit() throws FatalExitCalled instead of ending the process.
class FatalExitCatcher
{
public:
    FatalExitCatcher()
    {
        previous = setFatalExitHandler([](int status, const QString& message) {
            throw FatalExitCalled(status, message);
        });
    }
    ~FatalExitCatcher() { setFatalExitHandler(previous); }

private:
    FatalExitHandler previous;
};

// Records every reported problem and answers from a script (by default
// the first button). Set it on the model under test.
class RecordingReporter : public ProblemReporter
{
public:
    QList<Problem> problems;
    QList<int> answers;   // consumed in order; 0 when empty
    // Called as each problem is reported (while the box would be shown).
    std::function<void(const Problem&)> onReport;

    int report(const Problem& problem) override
    {
        problems.append(problem);
        if (onReport)
            onReport(problem);
        return answers.isEmpty() ? 0 : answers.takeFirst();
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Problem& p : problems)
            out << p.text;
        return out;
    }
};

// The demo project's six sources (demo/project) in project folder `folder`,
// folder by folder as its project file lists them.
inline QStringList demoProjectSources(const QString& folder)
{
    QStringList files;
    for (const char* file : {"/src/top.v", "/src/counter.v", "/src/parity.vhd", "/sim/tb_counter.v",
                             "/sim/tb_parity.vhd", "/sdc/demo.sdc"})
        files << folder + QLatin1String(file);
    return files;
}

// While alive, the lines the program prints to its console (qDebug,
// qWarning) are kept in `lines` instead.
class ConsoleCapture
{
public:
    QStringList lines;

    ConsoleCapture()
    {
        current() = this;
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (current())
                current()->lines << text;
        });
    }
    ~ConsoleCapture()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

private:
    static ConsoleCapture*& current()
    {
        static ConsoleCapture* capture = nullptr;
        return capture;
    }
    QtMessageHandler previous;
};
