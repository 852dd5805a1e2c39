#include "TclWord.h"

namespace {

bool bracesKeep(const QString& text)
{
    // Braces keep everything but braces, a trailing backslash (it would
    // escape the closing brace) and line breaks (kept out so every command
    // stays on one line).
    if (text.endsWith(QLatin1Char('\\')))
        return false;
    for (const QChar c : text) {
        if (c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
            || c == QChar(0))
            return false;
    }
    return true;
}

} // namespace

QString tclWord(const QString& text)
{
    if (bracesKeep(text))
        return QLatin1Char('{') + text + QLatin1Char('}');
    // A bare word with every character the parser would act on escaped.
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\v': out += QLatin1String("\\v"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case 0: out += QLatin1String("\\000"); break;
        case '{': case '}': case '[': case ']': case '$': case ';': case '"': case '\\': case ' ':
            out += QLatin1Char('\\');
            out += c;
            break;
        default: out += c; break;
        }
    }
    return out;
}
