// Characters beyond ASCII in bounds, names and literals of both languages:
// each read ends at once, either clean (a letter with a case, or a digit or
// number character inside a name) or with an error naming the file and the
// line. One rule (NetlistText::isNameStart/isNameChar) decides everywhere.
#include "QtPrinters.h"

#include "NetlistFixture.h"

#include "hdlnetlist/NetlistValue.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Ends the process, naming the case, when the case has not returned in
// time: a reader that never ends must fail the test, not stall it.
class Watchdog
{
public:
    Watchdog(const std::string& what, std::chrono::seconds limit)
        : thread([this, what, limit] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!condition.wait_for(lock, limit, [this] { return done; })) {
                std::fprintf(stderr, "%s: the read did not end within %lld s\n", what.c_str(),
                             static_cast<long long>(limit.count()));
                std::fflush(stderr);
                std::_Exit(1);
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        condition.notify_one();
        thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    std::thread thread;
};

struct Character {
    const char* category;
    QString text;
    bool startsName; // may start a name
    bool inName;     // may stand inside a name
};

const QList<Character>& characters()
{
    static const QList<Character> list = {
        {"Lu", QStringLiteral("\u0416"), true, true},          // Ж
        {"Ll", QStringLiteral("\u00DF"), true, true},          // ß
        {"Lt", QStringLiteral("\u01C5"), false, false},        // ǅ
        {"Lm", QStringLiteral("\u02B0"), false, false},        // ʰ
        {"Lo", QStringLiteral("\u0793"), false, false},        // the Thaana letter of the report
        {"Lo CJK", QStringLiteral("\u4E2D"), false, false},    // 中
        {"Nl", QStringLiteral("\u216B"), false, true},         // Ⅻ
        {"No", QStringLiteral("\u00B2"), false, true},         // ²
        {"Nd", QStringLiteral("\u0663"), false, true},         // Arabic-Indic three
        {"Mn", QStringLiteral("\u0301"), false, false},        // combining acute
        {"surrogate pair", QString::fromUcs4(U"\U0001D400"), false, false}, // 𝐀, a capital beyond U+FFFF
        {"NBSP", QStringLiteral("\u00A0"), false, false},
    };
    return list;
}

// Clean: no error; Error: one, naming the file and the line; Unevaluated:
// no error, the bound (a name that is no parameter) has the warning of
// such bounds.
enum class Outcome { Clean, Error, Unevaluated };

struct Place {
    const char* name;
    const char* file;
    // The text with "X" standing for the character.
    const char* text;
    int line;                           // of the error
    Outcome (*expected)(const Character&);
    // What a clean read gives, checked when the read is clean.
    std::function<void(const HdlCircuitReader&, const QString& x)> check;
};

Outcome startsName(const Character& c)
{
    return c.startsName ? Outcome::Clean : Outcome::Error;
}
Outcome inName(const Character& c)
{
    return c.inName ? Outcome::Clean : Outcome::Error;
}
Outcome unknownName(const Character& c)
{
    return c.startsName ? Outcome::Unevaluated : Outcome::Error;
}
Outcome unevaluated(const Character&)
{
    return Outcome::Unevaluated;
}
Outcome always(const Character&)
{
    return Outcome::Error;
}
Outcome never(const Character&)
{
    return Outcome::Clean;
}

const NetlistModule* moduleNamed(const HdlCircuitReader& reader, const QString& name)
{
    for (const NetlistModule* m : reader.modules)
        if (m->name == name)
            return m;
    return nullptr;
}

QStringList inputNames(const HdlCircuitReader& reader, const char* module)
{
    QStringList result;
    if (const NetlistModule* m = moduleNamed(reader, QString::fromLatin1(module)))
        for (const ModulePort* p : m->inputs)
            result << p->name;
    return result;
}

} // namespace

TEST_F(NetlistTest, CharactersBeyondAsciiEndEveryRead)
{
    const QList<Place> places = {
        // The report's shape: the character alone as a bound, here a
        // parameter of that name.
        {"Verilog bound", "b.v", "module m(a, b);\n  parameter X = 3;\n  input [X:0] a;\n  output b;\nendmodule\n", 2,
         startsName,
         [](const HdlCircuitReader& r, const QString&) {
             EXPECT_EQ(inputNames(r, "m"), (QStringList{"a[3]", "a[2]", "a[1]", "a[0]"}));
         }},
        {"Verilog bound of the report", "r.v", "module m(input [X:0] a, output b); endmodule\n", 1, unknownName,
         nullptr},
        // Past the file's check, in a string: the bound's own warning.
        {"Verilog string as a bound", "s.v", "module m(a);\n  parameter S = \"X\";\n  input [S:0] a;\nendmodule\n", 0,
         unevaluated, nullptr},
        {"Verilog names", "n.v",
         "module c(input i, output o);\nendmodule\nmodule m(input aX, output b);\n  c uX (.i(aX), .o(b));\nendmodule\n", 3,
         inName,
         [](const HdlCircuitReader& r, const QString& x) {
             EXPECT_EQ(inputNames(r, "m"), QStringList{"a" + x});
             const NetlistModule* m = moduleNamed(r, QStringLiteral("m"));
             ASSERT_TRUE(m);
             ASSERT_EQ(m->childInstances.size(), 1);
             const ModuleInstantiation& u = m->childInstances.first();
             EXPECT_EQ(u.instanceName, "u" + x);
             EXPECT_TRUE(u.connections.contains(qMakePair(QStringLiteral("i"), "a" + x)));
         }},
        {"Verilog based literal", "l.v",
         "module c(input [1:0] i, output o);\nendmodule\nmodule m(output b);\n  c u (.i(2'b1X), .o(b));\nendmodule\n",
         4, always, nullptr},
        {"Verilog decimal literal", "d.v", "module m(a);\n  input [1X:0] a;\nendmodule\n", 2, always, nullptr},
        // Escaped names and strings hold any character.
        {"Verilog escaped name", "e.v", "module m(\\aX , b);\n  input \\aX ;\n  output b;\nendmodule\n", 0, never,
         [](const HdlCircuitReader& r, const QString& x) { EXPECT_EQ(inputNames(r, "m"), QStringList{"a" + x}); }},
        {"VHDL bound", "b.vhd",
         "entity m is\n  generic (X : integer := 3);\n  port (a : in bit_vector(X downto 0));\nend entity;\n", 2,
         startsName,
         [](const HdlCircuitReader& r, const QString&) {
             EXPECT_EQ(inputNames(r, "m"), (QStringList{"a[3]", "a[2]", "a[1]", "a[0]"}));
         }},
        {"VHDL names", "n.vhd", "entity m is\n  port (aX, b : in bit);\nend entity;\n", 2, inName,
         [](const HdlCircuitReader& r, const QString& x) {
             EXPECT_EQ(inputNames(r, "m"), (QStringList{"a" + x, "b"}));
         }},
        {"VHDL based literal", "l.vhd", "entity m is\n  port (a : in bit_vector(16#1X# downto 0));\nend entity;\n", 2,
         always, nullptr},
        {"VHDL character literal and string", "s.vhd",
         "entity m is\n  port (a : in bit_vector(1 downto 0) := \"X\" & 'X');\nend entity;\n", 0, never,
         [](const HdlCircuitReader& r, const QString&) {
             EXPECT_EQ(inputNames(r, "m"), (QStringList{"a[1]", "a[0]"}));
         }},
    };
    for (const Character& c : characters()) {
        for (const Place& place : places) {
            const std::string what = std::string(place.name) + " with " + c.category;
            SCOPED_TRACE(what);
            const QString path = write(QString::fromLatin1(place.file),
                                       QString::fromLatin1(place.text).replace(QLatin1Char('X'), c.text).toUtf8());
            QElapsedTimer clock;
            clock.start();
            std::unique_ptr<HdlCircuitReader> reader;
            {
                Watchdog watchdog(what, std::chrono::seconds(20));
                reader = read({path}, QString(), false);
            }
            EXPECT_LT(clock.elapsed(), 1000);
            const QStringList log = messages(*reader);
            const Outcome expected = place.expected(c);
            if (expected == Outcome::Clean) {
                EXPECT_EQ(reader->log.errorCount, 0) << log.join('\n').toStdString();
                if (place.check)
                    place.check(*reader, c.text);
            } else if (expected == Outcome::Unevaluated) {
                EXPECT_EQ(reader->log.errorCount, 0) << log.join('\n').toStdString();
                const QRegularExpression warning(QStringLiteral("^1 %1: Module 'm': Port 'a': The bound '.+' cannot be "
                                                                "evaluated; the port has no bits.$")
                                                     .arg(QString::fromLatin1(place.file)));
                EXPECT_FALSE(log.filter(warning).isEmpty()) << log.join('\n').toStdString();
            } else if (reader->log.errorCount != 1) {
                ADD_FAILURE() << "one error expected:\n" << log.join('\n').toStdString();
            } else {
                const QString error = log.filter(QRegularExpression(QStringLiteral("^2 "))).first();
                EXPECT_TRUE(error.startsWith(QStringLiteral("2 %1:%2: ").arg(path).arg(place.line)))
                    << error.toStdString();
                EXPECT_TRUE(error.endsWith(QStringLiteral("; the file is not read."))) << error.toStdString();
                // The character is named by its code.
                EXPECT_TRUE(error.contains(QStringLiteral("U+"))) << error.toStdString();
            }
        }
    }
}

// The scans of the expression services alone, on every character and in
// the places that pass the file's check (strings, escaped names): each ends.
TEST_F(NetlistTest, ExpressionScansEndOnEveryCharacter)
{
    for (const Character& c : characters()) {
        SCOPED_TRACE(c.category);
        Watchdog watchdog(c.category, std::chrono::seconds(20));
        const QString x = c.text;
        for (const QString& text : {x, x + QStringLiteral("+1"), QStringLiteral("a") + x, QStringLiteral("\"") + x + "\"",
                                    QStringLiteral("\\") + x + QStringLiteral(" +1"), QStringLiteral("4'h") + x,
                                    QStringLiteral("16#") + x + QStringLiteral("#"), QStringLiteral("$") + x}) {
            QString plain;
            decimalLiterals(text, &plain);
            tokenize(text);
            tokenizeWithOperators(text);
            parseSelection(text + QStringLiteral("[1:0]"));
            NetlistValue value(text);
            NetlistText::verilogWords(text);
            NetlistText::vhdlStatements(text + QStringLiteral(";"), true);
        }
        // A name start is a name character; a surrogate pair is neither.
        for (const QChar unit : x)
            EXPECT_TRUE(!NetlistText::isNameStart(unit) || NetlistText::isNameChar(unit));
        EXPECT_EQ(isIdentifier(QStringLiteral("a") + x), c.inName);
        EXPECT_EQ(isIdentifier(x), c.startsName);
    }
    // Numbers are ASCII: an Arabic-Indic digit is none.
    QString plain;
    EXPECT_FALSE(isNumberToken(QStringLiteral("\u0663")));
    EXPECT_TRUE(decimalLiterals(QStringLiteral("4'd3+\u0663"), &plain));
    EXPECT_EQ(plain, QStringLiteral("3+\u0663"));
}
