#pragma once

#include "foundation/commandsHandler.h"

#include <QList>
#include <QString>
#include <QStringList>

// Exposes member functions of one object of type T as Tcl commands through
// the CommandsHandler registry. One independent set of static members per T;
// every registerMethod call makes `_instance` the object that is served.
template <class T>
class TclCallBack
{
public:
    typedef int (T::*commandType)(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);

    static void registerMethod(T* _instance, char* commandName, commandType _method,
                               char* helpMsg, void* param)
    {
        registerMethod(_instance, const_cast<const char*>(commandName), _method,
                       const_cast<const char*>(helpMsg), param);
    }

    static void registerMethod(T* _instance, const char* commandName, commandType _method,
                               const char* helpMsg, void* param)
    {
        instance = _instance;
        method.append(_method);
        methodNames.append(QString::fromUtf8(commandName));
        CommandsHandler::getInstance()->regFunc(commandName, &TclCallBack<T>::callbackMethod,
                                                helpMsg, param);
    }

    // Deletes every command registered through this template and empties the
    // lists; the served object stays unchanged.
    static void unregisterAll()
    {
        CommandsHandler* handler = CommandsHandler::getInstance();
        for (const QString& name : qAsConst(methodNames))
            handler->unregFunc(name.toUtf8().constData());
        method.clear();
        methodNames.clear();
    }

private:
    static int callbackMethod(void* client_data, Tcl_Interp* interp, int argc, const char** argv)
    {
        const QString name = (argc > 0 && argv && argv[0]) ? QString::fromUtf8(argv[0]) : QString();
        const int index = methodNames.indexOf(name);
        if (index < 0 || !instance) {
            // Only reachable after a script renamed the command.
            Tcl_ResetResult(interp);
            Tcl_AppendResult(interp, "command \"", name.toUtf8().constData(),
                             "\" is not registered under this name", static_cast<char*>(nullptr));
            return TCL_ERROR;
        }
        return (instance->*method.at(index))(client_data, interp, argc, argv);
    }

    static inline T* instance = nullptr;
    static inline QStringList methodNames;
    static inline QList<commandType> method;
};
