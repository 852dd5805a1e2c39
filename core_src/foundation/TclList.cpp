/*
 * Converts between Qt strings and Tcl lists through Tcl's own C functions, so that both directions
 * quote alike. The tolerant split tries the strict one first and cuts at separators only when that
 * fails.
 */
#include "foundation/TclList.h"

#include <QByteArray>
#include <QVector>

#include <tcl.h>

bool splitTclList(const QString& text, QStringList* elements)
{
    const QByteArray utf8 = text.toUtf8();
    int count = 0;
    const char** parts = nullptr;
    // Without an interpreter a malformed list leaves no message behind, only the return code.
    if (Tcl_SplitList(nullptr, utf8.constData(), &count, &parts) != TCL_OK)
        return false;
    elements->clear();
    elements->reserve(count);
    for (int i = 0; i < count; ++i)
        elements->append(QString::fromUtf8(parts[i]));
    // Tcl_SplitList puts the pointers and the strings in one block, so one call frees both.
    Tcl_Free(reinterpret_cast<char*>(parts));
    return true;
}

QStringList tclListElements(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return tclListElements(text, blanks);
}

QStringList tclListElements(const QString& text, const QRegularExpression& separators)
{
    QStringList out;
    if (splitTclList(text, &out))
        return out;
    return text.split(separators, Qt::SkipEmptyParts);
}

QString mergeTclList(const QStringList& words)
{
    QVector<QByteArray> utf8;
    utf8.reserve(words.size());
    QVector<const char*> argv;
    argv.reserve(words.size());
    for (const QString& w : words) {
        utf8.append(w.toUtf8());
        // Points into the array kept in `utf8`, which must outlive Tcl_Merge.
        argv.append(utf8.last().constData());
    }
    char* merged = Tcl_Merge(argv.size(), argv.data());
    const QString out = QString::fromUtf8(merged);
    Tcl_Free(merged);
    return out;
}
