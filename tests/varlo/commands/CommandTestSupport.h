#pragma once
// Varlo's commands in the process's one interpreter, for the command tests.

#include "commands/VarloCommands.h"
#include "foundation/commandsHandler.h"

#include <QString>

// One host of type Host per test program, its commands registered once (the
// interpreter is process-wide).
template <class Host>
Host& registeredHost()
{
    static Host* h = [] {
        auto* created = new Host();
        registerVarloCommands(created);
        return created;
    }();
    return *h;
}

inline Tcl_Interp* commandsInterp()
{
    return CommandsHandler::getInstance()->tclInterp();
}

inline int evalScript(const QString& script)
{
    return Tcl_EvalEx(commandsInterp(), script.toUtf8().constData(), -1, TCL_EVAL_GLOBAL);
}

inline QString scriptResult()
{
    return QString::fromUtf8(Tcl_GetStringResult(commandsInterp()));
}
