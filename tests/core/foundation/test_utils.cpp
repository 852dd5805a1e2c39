/*
 * Checks the free helpers for paths, program lookup, file lists, call strings, quoted texts, sized
 * number literals and enumeration texts. Many tests walk a table of inputs and expected results
 * and name the failing input. Tests that need files use a fixture with a temporary folder of its
 * own and build their paths from its root. Tests that search the PATH replace it through a guard
 * object, which must live as long as the checks that depend on it.
 */
#include "foundation/utils.h"

#include "RootSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// An ASSERT leaves only this function: when the file cannot be made, the failure is recorded but
// the calling test goes on. The permissions are set last, since opening for writing creates the
// file with default ones.
void touch(const QString& path, QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
    f.close();
    ASSERT_TRUE(f.setPermissions(perms));
}

const QFileDevice::Permissions kExec = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Replaces PATH while alive.
class ScopedPath
{
public:
    // PATH belongs to the whole process. Objects must go in the reverse order of their making, as
    // each puts back the value it found.
    explicit ScopedPath(const QString& value) : saved(qgetenv("PATH")) { qputenv("PATH", value.toUtf8()); }
    ~ScopedPath() { qputenv("PATH", saved); }

private:
    QByteArray saved;
};

class TempTree : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    QString root;
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Links in the temporary path are resolved, so expected paths built from root match those
        // of a helper that resolves links.
        root = QFileInfo(tmp.path()).canonicalFilePath();
    }
    QString p(const QString& rel) const { return root + "/" + rel; }
};

// ---- Paths ----------------------------------------------------------------

TEST_F(TempTree, AbsolutePathTable)
{
    // The only file that exists here, which tells the two rows built with p() apart: the first
    // leads to it and is cleaned, the second goes through a missing folder and comes back as
    // given. An empty path stays empty and does not become the base.
    touch(p("a/b/c.v"));
    const struct {
        QString path, base, expected;
    } cases[] = {
        {"lib/a.v", "/proj", "/proj/lib/a.v"},
        {"../x", "/proj/sub", "/proj/x"},
        {"./a//b.v", "/proj", "/proj/a/b.v"},
        {"", "/proj", ""},
        {p("a/./b/../b/c.v"), "/elsewhere", p("a/b/c.v")},                 // existing: cleaned
        {p("a/./missing/../c.v"), "/elsewhere", p("a/./missing/../c.v")}, // missing: unchanged
        {"/no/such/./file", "/proj", "/no/such/./file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(absolutePath(c.path, c.base), c.expected) << c.path.toStdString();
}

TEST(CheckExecPath, BareNameMatchesTheShell)
{
    // The shell's own lookup gives the expected path, so no install location is fixed here, but
    // tclsh must be on the PATH. Without the check for an empty answer, a missing tclsh could pass
    // as "" equal to "".
    QProcess sh;
    sh.start("sh", {"-c", "command -v tclsh"});
    ASSERT_TRUE(sh.waitForFinished());
    const QString expected = QString::fromUtf8(sh.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(checkExecPath("tclsh"), expected);
}

TEST_F(TempTree, CheckExecPathSearchesThePathInOrder)
{
    touch(p("bin1/tool"), kExec);
    touch(p("bin2/tool"), kExec);
    touch(p("bin2/other"), kExec);
    touch(p("bin1/plain"));                 // not executable
    touch(p("bin2/plain"), kExec);
    QDir().mkpath(p("bin1/folder"));        // a folder is no program
    touch(p("bin2/folder"), kExec);
    touch(p("bin2/win.exe"), kExec);
    touch(p("single/lone"), kExec);

    // Empty entries at both ends and a folder that does not exist must not stop the search. The
    // order decides between equal names: tool is in bin1 and bin2, and bin1 wins.
    const ScopedPath path(QStringList{"", p("missing"), p("bin1"), p("bin2"), p("single/lone"), ""}.join(':'));
    const struct {
        QString name, expected;
    } cases[] = {
        {"tool", p("bin1/tool")},
        {"other", p("bin2/other")},
        {"plain", p("bin2/plain")},
        {"folder", p("bin2/folder")},
        {"lone", p("single/lone")},  // a PATH entry that is the program itself
        {"Tool", ""},                // letter case matters
        {"win", ""},                 // ".exe" belongs to Windows
        {"nothing", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkExecPath(c.name), c.expected) << c.name.toStdString();
}

TEST_F(TempTree, CheckExecPathTakesLocationsAsTheyStand)
{
    touch(p("tools/run"), kExec);
    touch(p("tools/data"));
    EXPECT_EQ(checkExecPath(p("tools/run")), p("tools/run"));
    EXPECT_EQ(checkExecPath(p("tools/data")), "");
    EXPECT_EQ(checkExecPath(p("tools")), "");   // folders carry the x bit but are no programs
    EXPECT_EQ(checkExecPath(p("tools/none")), "");
    // With nothing to search, a bare name is not found, although tools/run exists.
    const ScopedPath empty("");
    EXPECT_EQ(checkExecPath("run"), "");
}

TEST_F(TempTree, CheckExecPathCandidatesFallBackInOrder)
{
    touch(p("x/second"), kExec);
    touch(p("x/third"), kExec);
    // The first usable candidate wins. Here x/none is missing and the empty text is passed over,
    // so the third is taken; in the next call x/second wins although x/third would do too.
    EXPECT_EQ(checkExecPath(p("x/none"), "", p("x/third")), p("x/third"));
    EXPECT_EQ(checkExecPath(p("x/none"), p("x/second"), p("x/third")), p("x/second"));
    EXPECT_EQ(checkExecPath(p("x/second"), p("x/none"), ""), p("x/second"));
    EXPECT_EQ(checkExecPath("", "", ""), "");
}

TEST_F(TempTree, CheckDirPathFindsSubFoldersOfThePath)
{
    QDir().mkpath(p("bin1/share"));
    QDir().mkpath(p("bin2/share"));
    QDir().mkpath(p("bin2/lib"));
    // A file named lib in the first PATH folder must not end the search: the folder bin2/lib is
    // the answer.
    touch(p("bin1/lib"), kExec);
    const ScopedPath path(p("bin1") + ":" + p("bin2"));
    EXPECT_EQ(checkDirPath("share"), p("bin1/share"));
    EXPECT_EQ(checkDirPath("lib"), p("bin2/lib"));
    EXPECT_EQ(checkDirPath("bin1"), "");          // not a PATH folder itself
    EXPECT_EQ(checkDirPath(p("bin2/lib")), p("bin2/lib"));
    EXPECT_EQ(checkDirPath(p("bin1/lib")), "");   // a file
    EXPECT_EQ(checkDirPath(""), "");
}

TEST(BeautifyPath, Table)
{
    // Backslashes turn into slashes, runs of slashes shrink to one, and a slash at the end goes.
    // By the last rule the root "/" becomes empty, so the result no longer tells it from an empty
    // path.
    const struct {
        QString in, out;
    } cases[] = {
        {"C:\\work\\\\proj\\", "C:/work/proj"},
        {"/", ""},
        {"//a///b//", "/a/b"},
        {"a/b", "a/b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(beautifyPath(c.in), c.out) << c.in.toStdString();
}

TEST_F(TempTree, GetFilesOrderWithAndWithoutRecursion)
{
    touch(p("top/b.v"));
    touch(p("top/A/x.v"));
    touch(p("top/A/deep/y.v"));
    touch(p("top/c.v"));
    touch(p("top/.hidden"));
    const QDir top(p("top"));
    // Without recursion the folder A is an entry itself, ahead of the files. With it, A gives way
    // to its contents, again folders first, so deep/y.v comes before x.v. The hidden file is in
    // neither list.
    EXPECT_EQ(getFiles(top, false), (QStringList{p("top/A"), p("top/b.v"), p("top/c.v")}));
    EXPECT_EQ(getFiles(top, true),
              (QStringList{p("top/A/deep/y.v"), p("top/A/x.v"), p("top/b.v"), p("top/c.v")}));
}

TEST_F(TempTree, GetFilesEndsOnLinkLoops)
{
    touch(p("top/A/x.v"));
    // The link leads back to top, so a walk that followed it blindly would meet A again and again.
    // x.v must come once, and the link itself not at all.
    ASSERT_TRUE(QFile::link(p("top"), p("top/A/up")));
    EXPECT_EQ(getFiles(QDir(p("top")), true), QStringList{p("top/A/x.v")});
}

TEST_F(TempTree, IsFileAccessibleReasons)
{
    touch(p("ok.v"));
    touch(p("locked.v"), QFileDevice::WriteOwner);
    // 0 means readable, 1 an empty name, 2 nothing at that path, and 3 something that is there but
    // cannot be read as a file: a folder or, below, a file without the read bit.
    EXPECT_EQ(isFileAccessible(p("ok.v")), 0);
    EXPECT_EQ(isFileAccessible(""), 1);
    EXPECT_EQ(isFileAccessible(p("missing.v")), 2);
    EXPECT_EQ(isFileAccessible(root), 3);
    // Root may read a file whatever its mode, so the refusal of locked.v can only be expected
    // without root's rights.
    const testsupport::WithoutRootsRights asAUser;
    ASSERT_EQ(asAUser.failure(), "");
    EXPECT_EQ(isFileAccessible(p("locked.v")), 3);
}

// ---- Strings --------------------------------------------------------------

TEST(SplitCallString, BothAudiences)
{
    // A quoted part is a word of its own even when it touches its neighbour, and an open quote
    // runs to the end. The tool's list keeps the quotes, the user's drops them along with words
    // left empty: x "" y gives three words for the tool and two for the user.
    const struct {
        QString in;
        QStringList forTool, forUser;
    } cases[] = {
        {"-a \"x y\" -b c", {"-a", "\"x y\"", "-b", "c"}, {"-a", "x y", "-b", "c"}},
        {"a \"b c", {"a", "\"b c"}, {"a", "b c"}},
        {" \t\n\r\v\f", {}, {}},
        {QString("a") + QChar(0x00A0) + "b" + QChar(0x0085) + "c", {"a", "b", "c"}, {"a", "b", "c"}},
        {"a    b", {"a", "b"}, {"a", "b"}},
        {"\"q\"cd", {"\"q\"", "cd"}, {"q", "cd"}},
        {"ab\"q\"", {"ab", "\"q\""}, {"ab", "q"}},
        {"x \"\" y", {"x", "\"\"", "y"}, {"x", "y"}},
        {"\"", {"\""}, {}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(splitCallString(c.in, false), c.forTool);
        EXPECT_EQ(splitCallString(c.in, true), c.forUser);
    }
}

// Quoted texts: backslash, quote and line breaks escaped; read back from a
// quote to its closing quote, or to the end when none closes it.
TEST(QuotedText, WrittenAndReadBack)
{
    EXPECT_EQ(quotedText(QStringLiteral("a\"b\\c\nd\re")), QStringLiteral("\"a\\\"b\\\\c\\nd\\re\""));
    for (const char* text : {"", "plain", "a, b}", "\"", "\\", "\\n", "\n\r", "\u043f\u0440"}) {
        const QString value = QString::fromUtf8(text);
        // Reading starts at index 2, the opening quote after "x=". The end must land just behind
        // the closing quote, so that a caller can go on with ", rest".
        const QString written = QStringLiteral("x=") + quotedText(value) + QStringLiteral(", rest");
        int end = 0;
        EXPECT_EQ(unquotedText(written, 2, &end), value) << text;
        EXPECT_EQ(written.mid(end), QStringLiteral(", rest")) << text;
    }
    int end = 0;
    // No quote closes this text: the lone backslash at its end is kept, and the end is reported as
    // -1.
    EXPECT_EQ(unquotedText(QStringLiteral("\"cut\\"), 0, &end), QStringLiteral("cut\\"));
    EXPECT_EQ(end, -1);
    // A backslash before a letter with no escape of its own just goes, so \t gives t. The text has
    // six characters, which puts the end at 6.
    EXPECT_EQ(unquotedText(QStringLiteral("\"a\\tb\""), 0, &end), QStringLiteral("atb"));
    EXPECT_EQ(end, 6);
}

TEST(PinValueToIntStr, Table)
{
    // The result is binary without leading zeros, and bits is the width as written: 8'h0F gives
    // 1111 and 8. A digit foreign to the base, as the 8 in 4'o78, turns the value into 0, but the
    // width is still set.
    const struct {
        QString in, out;
        int bits;
    } cases[] = {
        {"8'hFF", "11111111", 8},
        {"4'b1010", "1010", 4},
        {"8'd5", "101", 8},
        {"3'o7", "111", 3},
        {"8'HfF", "11111111", 8},
        {"8'h0F", "1111", 8},
        {"8'd0", "0", 8},
        {"8'hFFx", "0", 8},
        {"4'd12a", "0", 4},
        {"4'o78", "0", 4},
        {"32'hFFFFFFFF", QString(32, '1'), 32},
        {"64'h8000000000000000", "1" + QString(63, '0'), 64},
        {"64'hFFFFFFFFFFFFFFFF", QString(64, '1'), 64},
        {"64'd18446744073709551615", QString(64, '1'), 64},
        {"128'o1" + QString(42, '0'), "1" + QString(126, '0'), 128},
        {"101'd1267650600228229401496703205376", "1" + QString(100, '0'), 101},
        {"200'd1606938044258990275541962092341162602522202993782792835301375", QString(200, '1'), 200},
        {"99'd000000000000000000000000000000000000005", "101", 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        // Starts at a value no row expects, so a width left unset shows. The rows wider than 64
        // bits need more than a machine integer: octal 1 with 42 zeros is a binary 1 with 3 * 42 =
        // 126 zeros.
        int bits = -1;
        EXPECT_EQ(pinValueToIntStr(c.in, bits), c.out);
        EXPECT_EQ(bits, c.bits);
    }
    // Long decimal literals: 10^20000 has 66439 bits, the last 20000 of them 0.
    int bits = 0;
    const QString power = pinValueToIntStr(QStringLiteral("66439'd1") + QString(20000, '0'), bits);
    EXPECT_EQ(power.size(), 66439);
    EXPECT_TRUE(power.startsWith(QStringLiteral("10111100111101000111")));
    EXPECT_TRUE(power.endsWith(QString(20000, '0')));
    // 10^20000 is 5^20000 * 2^20000 and the first factor is odd, so a 1 stands right before the
    // 20000 zeros, at index 66439 - 20001 = 46438.
    EXPECT_EQ(power.indexOf(QLatin1Char('1'), power.size() - 20001), power.size() - 20001);
    // Texts without a width, a known base or digits come back unchanged, and bits keeps its 77: a
    // caller must give it a value beforehand.
    for (const QString plain : {"5", "'hFF", "8'", "8'x1", "h'FF", ""}) {
        SCOPED_TRACE(plain.toStdString());
        int bits = 77;
        EXPECT_EQ(pinValueToIntStr(plain, bits), plain);
        EXPECT_EQ(bits, 77);
    }
}

TEST(StringHelpers, NumbersAndWordCharacters)
{
    // Blanks around the number and an exponent are accepted; a decimal comma, a letter at the end
    // and a hexadecimal prefix are not.
    for (const char* yes : {"5", "-1.5", " 2e3 ", "0.0"})
        EXPECT_TRUE(stringIsNumber(yes)) << yes;
    for (const char* no : {"", "1,5", "abc", "5x", "0x10"})
        EXPECT_FALSE(stringIsNumber(no)) << no;

    // Letters and digits beyond ASCII count as well, here two Cyrillic letters and an Arabic-Indic
    // digit.
    for (QChar c : {QChar('_'), QChar('a'), QChar('Z'), QChar('7'), QChar(0x0436), QChar(0x0416), QChar(0x0663)})
        EXPECT_TRUE(charIsWord(c)) << c.unicode();
    for (QChar c : {QChar('-'), QChar('$'), QChar(' '), QChar('.'), QChar(0x00A0), QChar(0x00B7)})
        EXPECT_FALSE(charIsWord(c)) << c.unicode();
}

TEST(StringHelpers, SplitAndKeepDelimiters)
{
    const QRegularExpression rx("[A-Za-z]+|;;|\\s*");
    EXPECT_EQ(splitAndKeepDelimiters("ab;;cd", rx, true), (QStringList{"ab", ";;", "cd"}));
    // The \s* in the expression also matches nothing, which yields empty parts; true drops them
    // and false keeps them. Only their presence is checked, then the filter picks the parts with
    // text.
    const QStringList withEmpty = splitAndKeepDelimiters("ab;;cd", rx, false);
    EXPECT_TRUE(withEmpty.contains(""));
    EXPECT_EQ(withEmpty.filter(QRegularExpression(".")), (QStringList{"ab", ";;", "cd"}));
}

// ---- Enumeration texts ----------------------------------------------------

TEST(EnumTexts, Tables)
{
    EXPECT_EQ(FlowToString(LUT), "LUT");
    EXPECT_EQ(FlowToString(LIB), "LIB");
    EXPECT_EQ(FlowToString(NONE_FLOW_TYPE), "");
    EXPECT_EQ(FlowToString(static_cast<FlowType>(3)), "");
    EXPECT_EQ(FlowFromString("LIB"), LIB);
    EXPECT_EQ(FlowFromString("LUT"), LUT);
    // Letter case counts. "NONE" is no special name either: the text of NONE_FLOW_TYPE is empty.
    for (const char* other : {"Lib", "lut", "", "NONE"})
        EXPECT_EQ(FlowFromString(other), NONE_FLOW_TYPE) << other;

    const QStringList cells = {"NONE", "LE", "IO", "MACRO", "IP", "SOFT_IP_COMPONENT"};
    // The index is cast to the enumeration, so the list also fixes the number behind each text: a
    // value inserted in the middle would fail here. 6 lies past the last text and gives an empty
    // one.
    for (int i = 0; i < cells.size(); ++i)
        EXPECT_EQ(cellTypeToString(static_cast<CellType>(i)), cells[i]);
    EXPECT_EQ(cellTypeToString(static_cast<CellType>(6)), "");

    const QStringList ports = {"NONE", "Input", "Output", "Inout"};
    for (int i = 0; i < ports.size(); ++i)
        EXPECT_EQ(portTypeToString(static_cast<PortType>(i)), ports[i]);

    // The position is the number of the tool type. Numbers without a text, as 0 and 4 to 7, give
    // an empty string.
    const QStringList tools = {"", "Synthesis", "Quilda", "Tesmor", "", "", "", "", "Icarus", "VVP", "", ""};
    for (int i = 0; i < tools.size(); ++i)
        EXPECT_EQ(toolTypeToString(static_cast<ToolType>(i)), tools[i]) << i;

    // The last row is a number outside Qt's enumeration and must get the fallback text.
    const struct {
        QProcess::ProcessError e;
        const char* text;
    } errors[] = {
        {QProcess::FailedToStart, "Failed to start"}, {QProcess::Crashed, "Crashed"},
        {QProcess::Timedout, "Timed out"},            {QProcess::ReadError, "Read error"},
        {QProcess::WriteError, "Write error"},        {QProcess::UnknownError, "Unknown error"},
        {static_cast<QProcess::ProcessError>(7), "None QProcess error enum"},
    };
    for (const auto& c : errors)
        EXPECT_EQ(pocessErrorEnumToString(c.e), c.text);
}

} // namespace

// Lets gtest print QString and QStringList values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// gtest finds PrintTo through the namespace of the printed type, so both overloads stand in Qt's,
// which the macros open when Qt is built with one.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join("|").toStdString() << '}'; }
QT_END_NAMESPACE
