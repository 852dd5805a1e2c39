#include "foundation/TclDepth.h"

#include "filesafety/TclNesting.h"

#include <tcl.h>

QString tooDeepTclReason()
{
    return QString::fromStdString(filesafety::tclNestingReason());
}

int tclTextTooDeepLine(const QByteArray& text)
{
    return filesafety::tclTooDeepLine(text.constData(), std::size_t(text.size()));
}

int refuseTooDeepTcl(Tcl_Interp* interp, int line, const QString& file, const char* what)
{
    const QByteArray reason = QStringLiteral("%1; the %2 is not evaluated").arg(tooDeepTclReason(), QLatin1String(what)).toUtf8();
    Tcl_ResetResult(interp);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(reason.constData(), reason.size()));
    if (!file.isEmpty()) {
        const QByteArray name = file.toUtf8();
        Tcl_AppendObjToErrorInfo(interp, Tcl_ObjPrintf("\n    (file \"%s\" line %d)", name.constData(), line));
    }
    Tcl_SetErrorLine(interp, line);
    return TCL_ERROR;
}

namespace {

// Tcl's own `source`, which the checked one calls.
struct SourceCommand {
    Tcl_ObjCmdProc* proc;
    ClientData data;
};

int checkedSource(ClientData clientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    const auto* source = static_cast<const SourceCommand*>(clientData);
    // "source ?-encoding name? file": the file is the last word. A path
    // that is no native file (or none Tcl can name) is left to Tcl.
    if (objc == 2 || objc == 4) {
        Tcl_Obj* path = objv[objc - 1];
        if (const char* native = static_cast<const char*>(Tcl_FSGetNativePath(path))) {
            const int line = filesafety::tclFileTooDeepLine(native);
            if (line > 0)
                return refuseTooDeepTcl(interp, line, QString::fromUtf8(Tcl_GetString(path)));
        }
    }
    return source->proc(source->data, interp, objc, objv);
}

void deleteSource(ClientData clientData)
{
    delete static_cast<SourceCommand*>(clientData);
}

} // namespace

void checkSourcedFiles(Tcl_Interp* interp)
{
    Tcl_CmdInfo info;
    if (!Tcl_GetCommandInfo(interp, "::source", &info) || !info.isNativeObjectProc || info.objProc == checkedSource)
        return;
    auto* source = new SourceCommand{info.objProc, info.objClientData};
    // Replacing the command keeps Tcl's procedure and its data: a builtin
    // has no delete procedure that would free them.
    Tcl_CreateObjCommand(interp, "::source", checkedSource, source, deleteSource);
}
