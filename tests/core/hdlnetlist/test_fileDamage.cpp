// Files whose bytes are damaged or not text of their encoding: a NUL byte
// (both languages), Verilog that is not UTF-8 (refused where statements hold
// such bytes, read where only comments do), VHDL in ISO 8859-1 (read as GHDL
// reads it), an extended identifier without its closing backslash, and the
// wording of the name-character rule. yosys and GHDL give their verdicts on
// the same kinds of file in core_hdlnetlist_ghdl_cases. A source that a
// stopped save may have cut is refused.
#include "QtPrinters.h"

#include "NetlistFixture.h"
#include "StoppedSaveSupport.h"

#include <QRegularExpression>

namespace {

// The bytes of a literal, NUL bytes included.
template <int N>
QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

} // namespace

TEST_F(NetlistTest, DamagedAndForeignEncodedFiles)
{
    struct Case {
        const char* name;
        const char* file;
        QByteArray bytes;
        const char* message; // %1 the file; empty for a clean read
        QStringList ports;   // of the first module, for a clean read
    };
    const QList<Case> cases = {
        {"NUL in Verilog", "n.v", raw("module m(input a, output y);\n  assign y = a;\0\nendmodule\n"),
         "%1:2: The line holds a NUL byte (the file is binary or damaged); the file is not read.", {}},
        {"NUL first", "f.v", raw("\0module m; endmodule\n"),
         "%1:1: The line holds a NUL byte (the file is binary or damaged); the file is not read.", {}},
        {"NUL in VHDL", "n.vhd", raw("entity e is\n  port (a : in bit);\n\0end;\n"),
         "%1:3: The line holds a NUL byte (the file is binary or damaged); the file is not read.", {}},
        {"Latin-1 in a Verilog name", "l.v", "module m(input a, output y);\n  wire \xe4;\nendmodule\n",
         "%1:2: The file is not UTF-8 text: this line holds bytes that are not UTF-8 (a Verilog file is read as "
         "UTF-8: save it in that encoding); the file is not read.",
         {}},
        {"Latin-1 in a Verilog escaped name", "e.v", "module m(input \\gr\xf6 , output y);\nendmodule\n",
         "%1:1: The file is not UTF-8 text: this line holds bytes that are not UTF-8 (a Verilog file is read as "
         "UTF-8: save it in that encoding); the file is not read.",
         {}},
        {"Latin-1 in a Verilog string", "s.v", "module m(input a, output y);\n\n  parameter S = \"\xe4\";\nendmodule\n",
         "%1:3: The file is not UTF-8 text: this line holds bytes that are not UTF-8 (a Verilog file is read as "
         "UTF-8: save it in that encoding); the file is not read.",
         {}},
        {"Latin-1 in Verilog comments", "c.v",
         "// M\xfcller\nmodule m(input a, output y); /* \xa9 */\n  assign y = a;\nendmodule\n", "", {"a", "y"}},
        {"Latin-1 VHDL", "l.vhd", "-- \xa9\nentity gr\xf6\xdf" "e is port (\xe4 : in bit; \\\xfc \xdf\\ : out bit); end;\n", "",
         {QStringLiteral("\u00e4"), QStringLiteral("\\\u00fc \u00df\\")}},
        {"UTF-8 VHDL", "u.vhd", QStringLiteral("entity gr\u00f6\u00dfe is port (\u00e4 : in bit); end;\n").toUtf8(), "",
         {QStringLiteral("\u00e4")}},
        {"VHDL extended name without its closing backslash", "x.vhd",
         "entity e is\n  port (\\a : in bit;\n        b : out bit);\nend;\n",
         "%1:2: The extended identifier '\\a : in bit;' has no closing backslash on its line; the file is not read.", {}},
        {"a titlecase letter", "t.v", QStringLiteral("module m(input a\u01C5, output b); endmodule\n").toUtf8(),
         "%1:1: The character U+01C5 '\u01C5' is no part of a name, a number or an operator: a name takes upper- and "
         "lower-case letters (not titlecase, modifier or caseless ones), digits and number characters, \"_\" and "
         "\"$\", all below U+10000; an escaped name (Verilog \\name) or an extended identifier (VHDL \\name\\) takes "
         "any character; the file is not read.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.file), c.bytes);
        auto reader = read({path}, QString(), false);
        const QString expected = *c.message ? QString::fromUtf8(c.message).arg(path) : QString();
        QStringList errors = messages(*reader).filter(QRegularExpression(QStringLiteral("^2 ")));
        EXPECT_EQ(errors, expected.isEmpty() ? QStringList() : QStringList{"2 " + expected});
        if (expected.isEmpty()) {
            ASSERT_FALSE(reader->modules.isEmpty());
            EXPECT_EQ(names(reader->modules.first()->ports), c.ports);
            if (QString::fromLatin1(c.file).endsWith(QLatin1String(".vhd")))
                EXPECT_EQ(reader->modules.first()->name, QStringLiteral("gr\u00f6\u00dfe"));
        } else {
            EXPECT_TRUE(reader->modules.isEmpty());
        }
    }
}

// A source that a save which stopped while it wrote it in place may have
// cut, where nothing proves what it held (the new content's copy gone): it
// is refused, naming the file, and stays as it is beside the old content's
// copy; nothing of it is read.
TEST_F(NetlistTest, SourceThatMayBeCutIsRefused)
{
    const QByteArray old = "module m(input a, output y);\n  assign y = a;\nendmodule\n";
    const QString path = write(QStringLiteral("cut.v"), old);
    ASSERT_TRUE(stoppedsave::leave(QFile::encodeName(path).toStdString(),
                                   "// a longer text, of another module\nmodule other(input b, output z);\n"
                                   "  assign z = b;\nendmodule\n"));
    QStringList copies;
    for (const QString& entry : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
        if (entry.endsWith(QLatin1String(".new")))
            ASSERT_TRUE(QFile::remove(dir.filePath(entry)));
        else if (entry != QLatin1String("cut.v") && !entry.endsWith(QLatin1String(".repair.lock")))
            copies << entry;
    }
    ASSERT_EQ(copies.size(), 1);
    QFile cut(path);
    ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
    const QByteArray held = cut.readAll();
    cut.close();

    auto reader = read({path}, QString(), false);
    const QStringList errors = messages(*reader).filter(QRegularExpression(QStringLiteral("^2 ")));
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("2 %1 is not read: it may be cut").arg(path)))
        << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains(dir.filePath(copies.first()))) << errors.first().toStdString();
    EXPECT_TRUE(reader->modules.isEmpty());
    ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
    EXPECT_EQ(cut.readAll(), held);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{copies.first(), "cut.v"}));
}
