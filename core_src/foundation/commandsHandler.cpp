/*
 * Keeps one interpreter and one map of help texts behind a single instance that getInstance
 * creates on demand. Registering or removing a command changes both the map and the interpreter,
 * so `help` can list the commands from the map alone. The names of the global variables are
 * recorded once during construction; unsetUserVars later measures against that record.
 */
#include "foundation/commandsHandler.h"

#include "foundation/TclDepth.h"

#include <QCoreApplication>
#include <QFile>

#include <cstring>

CommandsHandler* CommandsHandler::theInstance = nullptr;

namespace {
// Tcl must learn the executable (and with it the system encoding) before the
// first interpreter exists; otherwise sourced files are read as iso8859-1.
void findTclExecutable()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The application's path can be asked for only once the application object exists; before that
    // Tcl gets no path.
    if (QCoreApplication::instance()) {
        const QByteArray path = QFile::encodeName(QCoreApplication::applicationFilePath());
        Tcl_FindExecutable(path.constData());
    } else {
        Tcl_FindExecutable(nullptr);
    }
}
}

CommandsHandler::CommandsHandler(Tcl_Interp* interp)
    : interp(interp)
{
    if (!this->interp) {
        this->interp = Tcl_CreateInterp();
        // A missing Tcl library leaves a working interpreter without the
        // library procedures; that is acceptable.
        Tcl_Init(this->interp);
    }
    // Before anything is evaluated in it: no Tcl text ends the process.
    guardTclInterp(this->interp);
    // Taken last, so that the variables set by Tcl_Init, or already present in an adopted
    // interpreter, belong to the record and survive unsetUserVars.
    tclVars = globalVarNames();
}

// The Tcl command `help`; like every registered command it answers only
// under its own name.
int CommandsHandler::helpCommand(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv)
{
    // After "rename help h" Tcl passes "h" as the first word, and the call ends in this error.
    if (argc < 1 || !argv || !argv[0] || std::strcmp(argv[0], "help") != 0) {
        Tcl_ResetResult(interp);
        Tcl_AppendResult(interp, "command \"", argc > 0 && argv && argv[0] ? argv[0] : "",
                         "\" is not registered under this name", static_cast<char*>(nullptr));
        return TCL_ERROR;
    }
    return theInstance->help(clientData, interp, argc, argv);
}

CommandsHandler* CommandsHandler::getInstance(Tcl_Interp* interp)
{
    if (!theInstance) {
        // Has to precede the constructor, which may create the interpreter.
        findTclExecutable();
        theInstance = new CommandsHandler(interp);
        // Registered only after `theInstance` is set, because helpCommand reaches the registry
        // through that pointer.
        theInstance->regFunc("help", &helpCommand, "displays this help message", nullptr);
    }
    return theInstance;
}

Tcl_Interp* CommandsHandler::tclInterp()
{
    return interp;
}

void CommandsHandler::regFunc(char* commandName, commandType function, char* helpMsg, void* param)
{
    regFunc(const_cast<const char*>(commandName), function, const_cast<const char*>(helpMsg), param);
}

void CommandsHandler::regFunc(const char* commandName, commandType function, const char* helpMsg, void* param)
{
    if (!commandName)
        return;
    commandsHelp.insert(QString::fromUtf8(commandName), helpMsg ? QString::fromUtf8(helpMsg) : QString());
    // No delete procedure is given, so `param` stays the caller's and has to remain valid as long
    // as the command can be called.
    Tcl_CreateCommand(interp, commandName, function, param, nullptr);
}

void CommandsHandler::regObjFunc(const char* commandName, Tcl_ObjCmdProc* function, const char* helpMsg,
                                 void* param)
{
    if (!commandName)
        return;
    commandsHelp.insert(QString::fromUtf8(commandName), helpMsg ? QString::fromUtf8(helpMsg) : QString());
    Tcl_CreateObjCommand(interp, commandName, function, param, nullptr);
}

void CommandsHandler::unregFunc(const char* commandName)
{
    if (!commandName)
        return;
    commandsHelp.remove(QString::fromUtf8(commandName));
    Tcl_DeleteCommand(interp, commandName);
}

QStringList CommandsHandler::globalVarNames() const
{
    QStringList names;
    // The global flag makes the names come from the global scope even while a Tcl procedure is
    // running. The list stays behind as the interpreter's result.
    if (Tcl_EvalEx(interp, "info vars *", -1, TCL_EVAL_GLOBAL) != TCL_OK)
        return names;
    // The result is a Tcl list: a name with a blank comes as {a b}.
    int count = 0;
    const char** elements = nullptr;
    if (Tcl_SplitList(interp, Tcl_GetStringResult(interp), &count, &elements) != TCL_OK)
        return names;
    for (int i = 0; i < count; ++i)
        names.append(QString::fromUtf8(elements[i]));
    Tcl_Free(reinterpret_cast<char*>(elements));
    return names;
}

// Compares by name only: a variable on record keeps whatever value it has by now, and one that was
// unset is not brought back.
void CommandsHandler::unsetUserVars()
{
    const QStringList current = globalVarNames();
    for (const QString& name : current) {
        if (tclVars.contains(name))
            continue;
        // With no element name the whole variable goes, an array with all its elements. A failure
        // leaves no message, as none is asked for.
        Tcl_UnsetVar2(interp, name.toUtf8().constData(), nullptr, TCL_GLOBAL_ONLY);
    }
    // Clears the list of names that globalVarNames left as the result.
    Tcl_ResetResult(interp);
}

int CommandsHandler::help(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    Tcl_ResetResult(interp);
    // The count includes the command's own word, so 1 means that no argument was given.
    if (argc != 1) {
        Tcl_AppendResult(interp, "Usage: help\n", static_cast<char*>(nullptr));
        return TCL_ERROR;
    }
    int width = 0;
    // The width is that of the longest name, so that the help texts start in one column.
    for (auto it = commandsHelp.cbegin(); it != commandsHelp.cend(); ++it)
        width = qMax(width, it.key().size());
    if (!commandsHelp.isEmpty())
        Tcl_AppendResult(interp, "\n=========\n", "Commands:\n", "=========\n", static_cast<char*>(nullptr));
    for (auto it = commandsHelp.cbegin(); it != commandsHelp.cend(); ++it) {
        // With a longest name of 8 characters, "help" gets 8 - 4 + 1 = 5 blanks after its colon.
        // All three places are filled in one pass, so a "%1" inside a help text stays as written.
        const QString line = QStringLiteral("%1:%2%3\n")
                                 .arg(it.key(), QString(width - it.key().size() + 1, QLatin1Char(' ')),
                                      it.value());
        // Tcl keeps its strings in UTF-8.
        Tcl_AppendResult(interp, line.toUtf8().constData(), static_cast<char*>(nullptr));
    }
    return TCL_OK;
}
