/*
 * Ends the process through one handler slot shared by the whole process.
 */
#include "foundation/FatalExit.h"

#include "foundation/ProblemReporter.h"

#include <cstdio>
#include <cstdlib>

namespace {
FatalExitHandler& currentHandler()
{
    static FatalExitHandler handler;
    return handler;
}
}

void fatalExit(int status, const QString& message)
{
    // Works on a copy, so a handler that installs another one through setFatalExitHandler does not
    // destroy itself while running.
    if (FatalExitHandler handler = currentHandler())
        handler(status, message);
    if (!message.isEmpty())
        std::fprintf(stderr, "%s\n", terminalText(message).toLocal8Bit().constData());
    std::fflush(stdout);
    std::exit(status);
}

FatalExitHandler setFatalExitHandler(FatalExitHandler handler)
{
    FatalExitHandler previous = currentHandler();
    currentHandler() = std::move(handler);
    return previous;
}
