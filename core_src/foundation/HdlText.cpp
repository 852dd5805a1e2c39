/*
 * Finds and replaces names in HDL text by plain index searches, then checks the characters on
 * either side of each hit. Keyword search counts ASCII letters, digits and the underscore as word
 * characters, while replacement goes by isIdentifierChar, which also takes the dollar sign.
 */
#include "foundation/HdlText.h"

#include "foundation/utils.h"

bool HdlText::isWordChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool HdlText::consistsOf(const QString& text, bool (*inside)(QChar))
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!inside(c))
            return false;
    return true;
}

bool HdlText::isIdentifierChar(QChar c)
{
    return charIsWord(c) || c == QLatin1Char('$');
}

int HdlText::findKeyword(const QString& text, const QString& keyword, int from)
{
    if (keyword.isEmpty())
        return -1;
    const bool firstWord = isWordChar(keyword.front());
    const bool lastWord = isWordChar(keyword.back());
    int pos = text.indexOf(keyword, from);
    while (pos >= 0) {
        const int end = pos + keyword.size();
        const bool before = pos > 0 && isWordChar(text.at(pos - 1));
        const bool after = end < text.size() && isWordChar(text.at(end));
        // Each edge needs a word character on exactly one side, and the ends of the text count as
        // none. For "end" in "endmodule end", the hit at 0 fails on the "m" behind it and the one
        // at 10 is returned.
        if (before != firstWord && after != lastWord)
            return pos;
        pos = text.indexOf(keyword, pos + 1);
    }
    return -1;
}

bool HdlText::hasKeyword(const QString& text, const QString& keyword)
{
    return findKeyword(text, keyword, 0) >= 0;
}

bool HdlText::replaceIdentifier(QString& text, const QString& name, const QString& value,
                                int maxLength, QChar prefix, int* replaced)
{
    if (replaced)
        *replaced = 0;
    if (name.isEmpty() || !text.contains(name))
        return true;
    const bool checkBefore = isIdentifierChar(name.front());
    const bool checkAfter = isIdentifierChar(name.back());
    QString result;
    int copied = 0;
    int count = 0;
    int pos = text.indexOf(name);
    while (pos >= 0) {
        const int end = pos + name.size();
        const bool joinedBefore = checkBefore && pos > 0 && isIdentifierChar(text.at(pos - 1));
        const bool joinedAfter = checkAfter && end < text.size() && isIdentifierChar(text.at(end));
        if (!joinedBefore && !joinedAfter) {
            // Requiring pos > copied keeps a character that the previous replacement already
            // consumed from being taken as the prefix.
            const int start = !prefix.isNull() && pos > copied && text.at(pos - 1) == prefix ? pos - 1 : pos;
            result += text.midRef(copied, start - copied);
            result += value;
            copied = end;
            ++count;
            if (result.size() > maxLength)
                return false;
            // The search goes on in the original text, so a value that itself contains the name is
            // not expanded again.
            pos = text.indexOf(name, end);
        } else {
            pos = text.indexOf(name, pos + 1);
        }
    }
    if (copied == 0 && result.isEmpty())
        return true;
    result += text.midRef(copied);
    if (result.size() > maxLength)
        return false;
    text = result;
    if (replaced)
        *replaced = count;
    return true;
}
