/*
 * Checks names and numbers against fixed patterns, quotes text for Tcl and inspects Tcl commands
 * without running them. The pattern tests stand alone and keep their compiled expressions in
 * function statics. The two Tcl functions leave quoting and splitting to the Tcl library and work
 * on UTF-8 bytes.
 */
#include "usercells/UserCellNames.h"

#include "foundation/TclDepth.h"

#include <QByteArray>
#include <QRegularExpression>

#include <tcl.h>

namespace UserCellNames {

bool isValidBlockName(const QString& name)
{
    static const QRegularExpression rx(QStringLiteral("^[A-Za-z][A-Za-z0-9_]+$"));
    return rx.match(name).hasMatch();
}

bool isVerilogIdentifier(const QString& name)
{
    static const QRegularExpression rx(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return rx.match(name).hasMatch();
}

bool isVhdlIdentifier(const QString& name)
{
    static const QRegularExpression rx(QStringLiteral("^[A-Za-z](_?[A-Za-z0-9])*$"));
    return rx.match(name).hasMatch();
}

bool isVerilogNumber(const QString& value)
{
    static const QRegularExpression rx(
        QStringLiteral("^([0-9][0-9_]*)?('[sS]?[bBoOdDhH][0-9a-fA-FxXzZ?_]+)?$"));
    // Both parts of the pattern are optional, so an empty text would match without the first test.
    return !value.isEmpty() && rx.match(value).hasMatch();
}

QString tclWord(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    int flags = 0;
    const int size = Tcl_ScanElement(utf8.constData(), &flags);
    // The scan gives an upper bound for the quoted length; the extra byte holds the terminator,
    // and truncate() cuts to the length written.
    QByteArray out(size + 1, '\0');
    const int written = Tcl_ConvertElement(utf8.constData(), out.data(), flags);
    out.truncate(written);
    return QString::fromUtf8(out);
}

bool isPlainTclCommand(const QString& script, int words)
{
    const QByteArray utf8 = script.toUtf8();
    // A function text may nest deeper than Tcl's parser takes.
    if (tclTextTooDeepLine(utf8) > 0)
        return false;
    Tcl_Parse parse;
    if (Tcl_ParseCommand(nullptr, utf8.constData(), utf8.size(), 0, &parse) != TCL_OK)
        return false;
    bool ok = parse.numWords == words;
    for (int i = 0; ok && i < parse.numTokens; ++i) {
        // A plain word is a SIMPLE_WORD token followed by its TEXT token, so "a b" gives four
        // tokens.
        const Tcl_Token& token = parse.tokenPtr[i];
        if (token.type == TCL_TOKEN_SIMPLE_WORD)
            continue;
        if (token.type == TCL_TOKEN_TEXT)
            continue;
        ok = false; // substitution, expansion or a word of several parts
    }
    // Nothing but blank space may follow the command.
    const char* rest = parse.commandStart + parse.commandSize;
    const char* end = utf8.constData() + utf8.size();
    Tcl_FreeParse(&parse);
    // `rest` and `end` point into `utf8`, so they stay valid after the parse is freed.
    for (; ok && rest < end; ++rest)
        ok = (*rest == ' ' || *rest == '\t' || *rest == '\n' || *rest == '\r');
    return ok;
}

} // namespace UserCellNames
