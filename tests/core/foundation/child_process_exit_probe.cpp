// Run by tst_childProcess: starts PROGRAM as a ChildProcess that nothing
// deletes (as the main window's, which lives until the program ends), waits
// until READY is not empty, then ends the program and leaves at once, or,
// with "killed", writes the process id of the run and is killed (SIGKILL)
// with the program running.
//   child_process_exit_probe PROGRAM READY [killed]
#include "foundation/ChildProcess.h"
#include "foundation/ProcessLauncher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && !(argc == 4 && qstrcmp(argv[3], "killed") == 0))
        return 2;
    auto* process = new ChildProcess;
    ProcessLauncher().start(*process, QString::fromLocal8Bit(argv[1]), {});
    QElapsedTimer clock;
    clock.start();
    while (QFileInfo(QString::fromLocal8Bit(argv[2])).size() == 0) {
        if (clock.elapsed() > 10000)
            return 3;
        QThread::msleep(20);
    }
    if (argc == 4) {
        std::printf("%lld\n", static_cast<long long>(process->processId()));
        std::fflush(stdout);
        ::raise(SIGKILL);
    }
    ChildProcess::end(process);
    return 0;
}
