/*
 * Ends the process through one replaceable handler; memory exhaustion, once installed also that of
 * operator new, takes the same path.
 */
#include "QuildaExit.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
QuildaExitHandler& currentHandler()
{
    static QuildaExitHandler handler;
    return handler;
}
}

void quildaExit(int status, const char* message)
{
    if (message)
        std::fputs(message, stdout);
    std::fflush(stdout);
    // Calls a copy, so a handler that installs another one does not destroy itself while running.
    if (QuildaExitHandler handler = currentHandler())
        handler(status, message);
    std::exit(status);
}

QuildaExitHandler setQuildaExitHandler(QuildaExitHandler handler)
{
    QuildaExitHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

void quildaOutOfMemory()
{
    quildaExit(3, "\nERROR: newString(): memory allocation problem.\n");
}

void installQuildaNewHandler()
{
    std::set_new_handler([] { quildaOutOfMemory(); });
}
