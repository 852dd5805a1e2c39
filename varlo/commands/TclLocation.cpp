#include "TclLocation.h"

#include <QRegularExpression>

#include <algorithm>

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

const char* const positionsKey = "varlo::TclFilePosition";

TclFilePosition* innermostPosition(Tcl_Interp* interp)
{
    return static_cast<TclFilePosition*>(Tcl_GetAssocData(interp, positionsKey, nullptr));
}

// `info frame` (with a level when `level` is not null), evaluated as a
// script: the script's own frame is there while it runs, so that Tcl never
// looks for frames where none is (Tcl 8.6 then reads a null frame and the
// program ends). Its level is the innermost. Null on failure; the result
// is the interpreter's (taken with a reference by the caller).
Tcl_Obj* infoFrame(Tcl_Interp* interp, const int* level)
{
    const QByteArray script = level ? QByteArray("info frame ") + QByteArray::number(*level) : QByteArray("info frame");
    if (Tcl_EvalEx(interp, script.constData(), script.size(), 0) != TCL_OK)
        return nullptr;
    return Tcl_GetObjResult(interp);
}

// The level of the innermost frame, the asking script's own; 0 when Tcl
// does not tell.
int innermostLevel(Tcl_Interp* interp)
{
    int levels = 0;
    Tcl_Obj* result = infoFrame(interp, nullptr);
    if (!result || Tcl_GetIntFromObj(nullptr, result, &levels) != TCL_OK)
        return 0;
    return levels;
}

// The file and line of the frame at `level` when it is a sourced file's.
QString sourceFrameAt(Tcl_Interp* interp, int level)
{
    Tcl_Obj* frame = infoFrame(interp, &level);
    if (!frame)
        return QString();
    Tcl_IncrRefCount(frame);
    QString found;
    Tcl_Obj* type = frameValue(interp, frame, "type");
    Tcl_Obj* file = frameValue(interp, frame, "file");
    Tcl_Obj* line = frameValue(interp, frame, "line");
    int lineNumber = 0;
    if (type && file && line && QLatin1String(Tcl_GetString(type)) == QLatin1String("source")
        && Tcl_GetIntFromObj(nullptr, line, &lineNumber) == TCL_OK)
        found = location(QString::fromUtf8(Tcl_GetString(file)), lineNumber);
    Tcl_DecrRefCount(frame);
    return found;
}

} // namespace

QString sourceLocation(Tcl_Interp* interp)
{
    Tcl_Obj* saved = Tcl_GetObjResult(interp);
    Tcl_IncrRefCount(saved);
    QString found;
    const TclFilePosition* position = innermostPosition(interp);
    // From the innermost frame outwards, below the asking script's own: a
    // sourced file's frame, unless the commands of a runner's file stand
    // in between.
    for (int level = innermostLevel(interp) - 1; level > 0 && found.isEmpty(); --level) {
        if (position && level <= position->frameLevel)
            break;
        found = sourceFrameAt(interp, level);
    }
    if (found.isEmpty() && position)
        found = location(QString::fromUtf8(position->path), *position->line);
    Tcl_SetObjResult(interp, saved);
    Tcl_DecrRefCount(saved);
    return found;
}

TclFilePosition::TclFilePosition(Tcl_Interp* interp, const QByteArray& path, const int* line)
    : path(path), line(line), interp(interp), outer(innermostPosition(interp))
{
    Tcl_Obj* saved = Tcl_GetObjResult(interp);
    Tcl_IncrRefCount(saved);
    // The asking script's frame is one above the frame of the caller.
    frameLevel = std::max(0, innermostLevel(interp) - 1);
    Tcl_SetObjResult(interp, saved);
    Tcl_DecrRefCount(saved);
    Tcl_SetAssocData(interp, positionsKey, nullptr, this);
}

TclFilePosition::~TclFilePosition()
{
    if (outer)
        Tcl_SetAssocData(interp, positionsKey, nullptr, outer);
    else
        Tcl_DeleteAssocData(interp, positionsKey);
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
