#pragma once

#include <QString>
#include <functional>

// The one way the core library ends the process on a fatal condition
// (missing configuration, no core, unwritable per-user folder, ...).
// Tests replace the handler to observe the status instead of exiting.
using FatalExitHandler = std::function<void(int status, const QString& message)>;

// Calls the installed handler (which may throw to unwind a test); if there is
// none, or it returns, the message is written to the error output as plain
// text (a box's markup taken out) and the process exits with `status`.
[[noreturn]] void fatalExit(int status, const QString& message = QString());

// Installs `handler` (an empty function restores the default) and returns the
// previous one.
FatalExitHandler setFatalExitHandler(FatalExitHandler handler);
