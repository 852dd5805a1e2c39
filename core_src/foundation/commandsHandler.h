#pragma once

#include <tcl.h>

#include <QMap>
#include <QString>
#include <QStringList>

// Owner of the process's one Tcl interpreter and registry of the program's
// native Tcl commands, each with a one-line help text. Provides the Tcl
// command `help`, which lists every registered command. The interpreter is
// guarded (TclDepth.h's guardTclInterp): its commands refuse a value nested
// too deep for Tcl's parser, and `source` reads through the file routine.
class CommandsHandler
{
public:
    // Classic string-based command procedure (Tcl_CreateCommand): client
    // data, interpreter, word count, words (the command's own name first);
    // returns TCL_OK (0) or TCL_ERROR (1).
    typedef int (*commandType)(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);

    // Returns the one registry, creating it on the first call. A non-null
    // `interp` is adopted on creation, otherwise a new interpreter is made
    // and initialised. After creation the argument is ignored.
    static CommandsHandler* getInstance(Tcl_Interp* interp = nullptr);

    Tcl_Interp* tclInterp();

    // Records the help text (UTF-8; null gives an empty text) and creates the
    // Tcl command; `param` becomes the command's client data. Registering a
    // name again replaces both the help line and the procedure.
    void regFunc(char* commandName, commandType function, char* helpMsg, void* param);
    void regFunc(const char* commandName, commandType function, const char* helpMsg, void* param);
    // The same for an object command (Tcl_CreateObjCommand): its words come
    // as Tcl objects, without string copies.
    void regObjFunc(const char* commandName, Tcl_ObjCmdProc* function, const char* helpMsg, void* param);
    // Forgets the help text and deletes the Tcl command; unknown names are harmless.
    void unregFunc(const char* commandName);
    // Unsets every global Tcl variable that did not exist right after the
    // interpreter was set up.
    void unsetUserVars();

    // Body of the Tcl command `help`.
    int help(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);

private:
    explicit CommandsHandler(Tcl_Interp* interp);
    CommandsHandler(const CommandsHandler&) = delete;
    CommandsHandler& operator=(const CommandsHandler&) = delete;

    QStringList globalVarNames() const;
    static int helpCommand(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);

    static CommandsHandler* theInstance;
    Tcl_Interp* interp = nullptr;
    QMap<QString, QString> commandsHelp;
    QStringList tclVars;
};
