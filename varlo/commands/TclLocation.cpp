#include "TclLocation.h"

#include <QRegularExpression>

namespace {

QString location(const QString& file, int line)
{
    return QStringLiteral("(file \"%1\" line %2)").arg(file).arg(line);
}

// A value of a frame dictionary, or null.
Tcl_Obj* frameValue(Tcl_Interp* interp, Tcl_Obj* frame, const char* key)
{
    Tcl_Obj* keyObj = Tcl_NewStringObj(key, -1);
    Tcl_IncrRefCount(keyObj);
    Tcl_Obj* value = nullptr;
    if (Tcl_DictObjGet(interp, frame, keyObj, &value) != TCL_OK)
        value = nullptr;
    Tcl_DecrRefCount(keyObj);
    return value;
}

} // namespace

QString sourceLocation(Tcl_Interp* interp)
{
    Tcl_Obj* saved = Tcl_GetObjResult(interp);
    Tcl_IncrRefCount(saved);
    QString found;
    // `info frame` evaluated as words adds no frame of its own: its levels
    // run from the running command outwards.
    Tcl_Obj* words[3] = {Tcl_NewStringObj("info", -1), Tcl_NewStringObj("frame", -1), nullptr};
    Tcl_IncrRefCount(words[0]);
    Tcl_IncrRefCount(words[1]);
    int levels = 0;
    if (Tcl_EvalObjv(interp, 2, words, 0) == TCL_OK
        && Tcl_GetIntFromObj(nullptr, Tcl_GetObjResult(interp), &levels) == TCL_OK) {
        for (int level = levels; level > 0 && found.isEmpty(); --level) {
            words[2] = Tcl_NewIntObj(level);
            Tcl_IncrRefCount(words[2]);
            if (Tcl_EvalObjv(interp, 3, words, 0) == TCL_OK) {
                Tcl_Obj* frame = Tcl_GetObjResult(interp);
                Tcl_IncrRefCount(frame);
                Tcl_Obj* type = frameValue(interp, frame, "type");
                Tcl_Obj* file = frameValue(interp, frame, "file");
                Tcl_Obj* line = frameValue(interp, frame, "line");
                int lineNumber = 0;
                if (type && file && line && QLatin1String(Tcl_GetString(type)) == QLatin1String("source")
                    && Tcl_GetIntFromObj(nullptr, line, &lineNumber) == TCL_OK)
                    found = location(QString::fromUtf8(Tcl_GetString(file)), lineNumber);
                Tcl_DecrRefCount(frame);
            }
            Tcl_DecrRefCount(words[2]);
        }
    }
    Tcl_DecrRefCount(words[0]);
    Tcl_DecrRefCount(words[1]);
    Tcl_SetObjResult(interp, saved);
    Tcl_DecrRefCount(saved);
    return found;
}

QString errorLocation(Tcl_Interp* interp, int* line)
{
    const char* trace = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
    if (!trace)
        return QString();
    static const QRegularExpression fileLine(QStringLiteral("\\(file \"(.*?)\" line (\\d+)\\)"));
    const QRegularExpressionMatch m = fileLine.match(QString::fromUtf8(trace));
    if (!m.hasMatch())
        return QString();
    if (line)
        *line = m.captured(2).toInt();
    return location(m.captured(1), m.captured(2).toInt());
}
