// Run by tst_childProcess: starts PROGRAM as a ChildProcess that nothing
// deletes (as the main window's, which lives until the program ends), waits
// until READY is not empty, ends the program and leaves at once.
//   child_process_exit_probe PROGRAM READY
#include "foundation/ChildProcess.h"
#include "foundation/ProcessLauncher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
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
    ChildProcess::end(process);
    return 0;
}
