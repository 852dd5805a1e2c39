#include "foundation/HdlText.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

// The bounded spans equal to `name`, as start positions.
QList<int> spansOf(const QString& text, const QString& name)
{
    QList<int> found;
    HdlText::forEachBoundedSpan(text, QSet<int>{int(name.size())}, int(name.size()), [&](int start, int end) {
        if (text.mid(start, end - start) == name)
            found << start;
    });
    return found;
}

QList<int> patternMatches(const QString& text, const QString& name)
{
    QList<int> found;
    const QRegularExpression pattern(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)));
    // Every start, overlapping ones too.
    for (int at = 0; at <= text.size(); ++at) {
        const QRegularExpressionMatch m =
            pattern.match(text, at, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
        if (m.hasMatch())
            found << at;
    }
    return found;
}

} // namespace

// A span between two word boundaries is where "\bname\b" matches: the
// pattern's word characters are ASCII only, so a letter of another script
// (or a sign) next to a name bounds it like a blank.
TEST(HdlText, BoundedSpansAreWherePatternMatches)
{
    const QStringList names = {QStringLiteral("m$0"), QStringLiteral("\\odd+name"), QStringLiteral("$"),
                               QStringLiteral("a"), QStringLiteral("x$"), QStringLiteral("+"),
                               QStringLiteral("\u00e9t\u00e9")};
    const QStringList texts = {
        QStringLiteral("m$0 u(); $m$0 m$0$ xm$0 m$00 m$0_ \u00e9m$0\u00e9 \u2192m$0"),
        QStringLiteral(" \\odd+name u(); a\\odd+name b; \\odd+namex \\odd+name"),
        QStringLiteral("$ a$b $$ x$ x$y x$$ \u00e9x$ a+b ++ a \u00e9a\u00e9 _a a_ \u00e9t\u00e9 x\u00e9t\u00e9"),
        QString(),
    };
    for (const QString& text : texts)
        for (const QString& name : names)
            EXPECT_EQ(spansOf(text, name), patternMatches(text, name)) << qPrintable(name) << " in " << qPrintable(text);
}
