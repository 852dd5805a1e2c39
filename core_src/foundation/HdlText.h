#pragma once

#include <QString>
#include <QVector>

// Text tests shared by the HDL parsers.
class HdlText
{
public:
    // A character of a regular-expression word (ASCII letter, digit, "_").
    static bool isWordChar(QChar c);
    // A character that may stand inside an identifier (charIsWord) or "$".
    static bool isIdentifierChar(QChar c);
    // A non-empty text of isWordChar (isIdentifierChar) characters only.
    static bool isWord(const QString& text) { return consistsOf(text, isWordChar); }
    static bool isIdentifier(const QString& text) { return consistsOf(text, isIdentifierChar); }
    // Calls `take(start, end)` for each maximal run of isWordChar
    // (isIdentifierChar) characters of `text`, in order.
    template <typename Take>
    static void forEachWord(const QString& text, Take take)
    {
        forEachRun(text, isWordChar, take);
    }
    template <typename Take>
    static void forEachIdentifier(const QString& text, Take take)
    {
        forEachRun(text, isIdentifierChar, take);
    }

    // Calls `take(start, end)` for each span of `text` whose length is in
    // `lengths` (none above `maxLength`) and that starts and ends on a word
    // boundary as a pattern's "\b" marks it (an isWordChar character on one
    // side, another or an end of `text` on the other), in order of start.
    // Every match of "\bname\b" is such a span.
    template <typename Take, typename Lengths>
    static void forEachBoundedSpan(const QString& text, const Lengths& lengths, int maxLength, Take take)
    {
        QVector<int> bounds;
        const int n = text.size();
        for (int i = 0; i <= n; ++i)
            if ((i > 0 && isWordChar(text.at(i - 1))) != (i < n && isWordChar(text.at(i))))
                bounds << i;
        for (int a = 0; a < bounds.size(); ++a)
            for (int b = a + 1; b < bounds.size() && bounds.at(b) - bounds.at(a) <= maxLength; ++b)
                if (lengths.contains(bounds.at(b) - bounds.at(a)))
                    take(bounds.at(a), bounds.at(b));
    }

    // Whether `text` holds `keyword` between word boundaries, as the pattern
    // "\bkeyword\b" would match (case-sensitive).
    static bool hasKeyword(const QString& text, const QString& keyword);
    // Start of the first such occurrence at or after `from`, or -1.
    static int findKeyword(const QString& text, const QString& keyword, int from);

    // Replaces every whole-identifier occurrence of `name` in `text` by
    // `value`: an occurrence next to an identifier character on a side where
    // `name` itself ends in one is part of a longer name and stays. Returns
    // false and leaves `text` unchanged when the result would exceed
    // `maxLength` characters. A `prefix` character right in front of an
    // occurrence (the backtick of a macro use) is replaced with it.
    // `replaced`, when given, counts the occurrences replaced.
    static bool replaceIdentifier(QString& text, const QString& name, const QString& value,
                                  int maxLength, QChar prefix = QChar(), int* replaced = nullptr);

    // Longest text that substitution may produce (guards against macro
    // values that double with every level).
    static constexpr int MaxSubstitutedLength = 65536;

private:
    static bool consistsOf(const QString& text, bool (*inside)(QChar));
    template <typename Take>
    static void forEachRun(const QString& text, bool (*inside)(QChar), Take take)
    {
        const int n = text.size();
        for (int i = 0; i < n;) {
            if (!inside(text.at(i))) {
                ++i;
                continue;
            }
            const int start = i;
            while (i < n && inside(text.at(i)))
                ++i;
            take(start, i);
        }
    }
};
