// Lines of installation files: a line holding a NUL byte is left out, named
// by its key, whether or not the damage list has room for it.
#include "foundation/TextLines.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// `text` with each "@" a NUL byte.
QByteArray withNul(const char* text)
{
    return QByteArray(text).replace('@', '\0');
}

} // namespace

TEST(TextLines, LinesWithNulBytesAreLeftOutAndNamedByTheirKey)
{
    const QByteArray bytes = withNul("a = 1\r\n"
                                     "exec_path = @/usr/bin/yosys\r\n"
                                     "ke@y = v\n"
                                     "b = 2 # note@\n"
                                     "tool x {@\n"
                                     "@\n"
                                     "caf\xe9 = 3\n"
                                     "last = @");
    QList<FileProblem> damage;
    const QStringList lines = splitTextLines(bytes, QStringLiteral("f.ini"), &damage);
    // Line numbers stay: a left-out line comes back empty.
    EXPECT_EQ(lines, (QStringList{"a = 1", "", "", "", "", "", QStringLiteral("caf\uFFFD = 3"), ""}));
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QChar(0)));
    struct Expected {
        int line;
        FileProblem::Kind kind;
        QString detail;
    };
    const QList<Expected> expected = {
        {2, FileProblem::NulByte, "exec_path"},
        {3, FileProblem::NulByte, QStringLiteral("ke\u2400y")},
        {4, FileProblem::NulByte, "b"},
        {5, FileProblem::NulByte, ""}, // no key: a block's head
        {6, FileProblem::NulByte, ""},
        {7, FileProblem::NotUtf8, ""},
        {8, FileProblem::NulByte, "last"},
    };
    ASSERT_EQ(damage.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(damage.at(i).file, QStringLiteral("f.ini"));
        EXPECT_EQ(damage.at(i).line, expected.at(i).line);
        EXPECT_EQ(damage.at(i).kind, expected.at(i).kind);
        EXPECT_EQ(damage.at(i).detail, expected.at(i).detail);
    }
}

TEST(TextLines, LinesWithNulBytesAreLeftOutPastTheDamageCap)
{
    QByteArray bytes;
    for (int i = 0; i < 5; ++i)
        bytes += withNul("k = v@\nplain\n");
    QList<FileProblem> damage;
    const QStringList lines = splitTextLines(bytes, QStringLiteral("f.ini"), &damage, 2);
    EXPECT_EQ(damage.size(), 2);
    EXPECT_EQ(lines.count(QString()), 5);
    EXPECT_EQ(lines.count(QStringLiteral("plain")), 5);
    // Without a damage list too.
    EXPECT_EQ(splitTextLines(bytes, QString(), nullptr), lines);
}

TEST(TextLines, OnlyAKeyIsNamed)
{
    // Junk with an "=" far on names no key; a comment's "=" is no key's.
    EXPECT_EQ(nulLineKey(QByteArray(200, 'x') + withNul("@= 1")), QString());
    EXPECT_EQ(nulLineKey(withNul("# a = b@")), QString());
    EXPECT_EQ(nulLineKey(withNul("  some  key = @")), QStringLiteral("some key"));
}
