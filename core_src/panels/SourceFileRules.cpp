/*
 * Turns a folder's file patterns into dialog filters and path expressions, and judges single paths
 * by their characters or suffix. folderExpression() runs each pattern through replaceTopModule()
 * and extensionExpression(), and its result can be handed to filterPaths().
 */
#include "panels/SourceFileRules.h"

QString replaceTopModule(QString text, const QString& topName)
{
    return text.replace(QStringLiteral("$TOP_MODULE$"), topName, Qt::CaseSensitive);
}

QString filterEntry(const QString& pattern)
{
    if (pattern.startsWith(QLatin1Char('*')))
        return QStringLiteral("(%1);;").arg(pattern);
    return QStringLiteral("%1 (%1);;").arg(pattern);
}

QString extensionExpression(const QString& pattern)
{
    QString out;
    for (const QString& part : pattern.split(QLatin1Char('*'))) {
        // "a*.v" splits into "a" and ".v" and gives "(a.*\.v$)". A leading "*" yields an empty
        // first part and a doubled ".*", which matches the same text.
        if (!out.isEmpty() || pattern.startsWith(QLatin1Char('*')))
            out += QStringLiteral(".*");
        out += QRegularExpression::escape(part);
    }
    return QStringLiteral("(%1$)").arg(out);
}

QRegularExpression folderExpression(const QStringList& patterns, const QString& topName)
{
    if (patterns.isEmpty())
        return QRegularExpression(QStringLiteral(".*"));
    QStringList parts;
    // The placeholder is replaced first, since escaping would alter its "$" signs.
    for (const QString& pattern : patterns)
        parts << extensionExpression(replaceTopModule(pattern, topName));
    return QRegularExpression(parts.join(QLatin1Char('|')));
}

QStringList filterPaths(const QStringList& paths, const QRegularExpression& expression)
{
    QStringList out;
    for (const QString& path : paths)
        if (expression.match(path).hasMatch())
            out << path;
    return out;
}

bool pathCharactersAllowed(const QString& path)
{
    // At least one character is required, so an empty path fails, as does one with a space.
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9_/\\\\:.\\-!@#$%&\\(\\)\\+\\=;\\[\\]]+$"));
    return rule.match(path).hasMatch();
}

FileType fileTypeBySuffix(const QString& path)
{
    static const struct {
        const char* suffix;
        FileType type;
    } table[] = {
        {".v", Verilog},        {".vh", Verilog},   {".vlg", Verilog}, {".sv", SystemVerilog},
        {".svh", SystemVerilog}, {".vhd", VHDL},     {".vhdl", VHDL},   {".tcl", TCL},
    };
    // The dot belongs to the suffix, so "a.sv" does not match ".v".
    for (const auto& entry : table)
        if (path.endsWith(QLatin1String(entry.suffix), Qt::CaseSensitive))
            return entry.type;
    return UnknownFileType;
}
