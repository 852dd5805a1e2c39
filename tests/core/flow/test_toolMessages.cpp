// Tool messages to file locations: the lines yosys, iverilog and GHDL print
// for broken sources (the tools run on the fixtures here), and the message
// forms the list knows, including those of tools not installed here.
#include "flow/ToolMessageParser.h"
#include "foundation/ProcessLauncher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ToolMessages : public ::testing::Test
{
protected:
    QTemporaryDir tmp;

    void SetUp() override
    {
        write("bad.v", "module bad(input a, output b);\n  assign b = a +;\nendmodule\n");
        write("bad.vhd", "entity bad is\nend bad;\narchitecture rtl of bad is\nbegin\n  x <= 1;\nend rtl;\n");
    }

    void write(const QString& name, const QByteArray& text)
    {
        // A failed ASSERT_TRUE leaves this function and not the test that called it. The QFile
        // closes at the end of the scope, so the text is on disk before a tool reads it.
        QFile file(tmp.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The messages of a tool run in the fixture folder that point at `file`.
    QList<LinterMessage> run(const QString& tool, const QStringList& arguments, const QString& file)
    {
        QProcess process;
        // One readAll then gets the messages whichever of the two output channels a tool uses for
        // them.
        process.setProcessChannelMode(QProcess::MergedChannels);
        // The arguments name the sources without a folder, so the tool has to run where they lie.
        // The parser gets the same folder to turn those names back into full paths.
        process.setWorkingDirectory(tmp.path());
        ProcessLauncher().run(process, QStandardPaths::findExecutable(tool), arguments, 60000);
        const ToolMessageParser parser(tmp.path(), QString());
        QList<LinterMessage> found;
        for (const QString& line : QString::fromUtf8(process.readAll()).split('\n')) {
            const LinterMessage msg = parser.parse(line);
            if (msg.path == tmp.filePath(file))
                found << msg;
        }
        return found;
    }
};

} // namespace

TEST_F(ToolMessages, YosysIverilogAndGhdlErrorsResolve)
{
    struct Tool {
        const char* program;
        QStringList arguments;
        QString file;
        int line;
        int pos;
        LinterMessageType type;
    };
    // A pos of -1 means that the message carries no column. GHDL does give one: x stands after two
    // blanks, so column 3.
    const QList<Tool> tools = {
        {"yosys", {"-q", "-p", "read_verilog bad.v"}, "bad.v", 2, -1, Error},
        {"iverilog", {"-t", "null", "bad.v"}, "bad.v", 2, -1, Error},
        {"ghdl", {"-a", "bad.vhd"}, "bad.vhd", 5, 3, Error},
    };
    for (const Tool& tool : tools) {
        if (QStandardPaths::findExecutable(tool.program).isEmpty())
            continue;
        const QList<LinterMessage> found = run(tool.program, tool.arguments, tool.file);
        // This must stop the test on an empty list, since first() and last() below need an
        // element.
        ASSERT_FALSE(found.isEmpty()) << tool.program;
        EXPECT_EQ(found.first().file, tool.file) << tool.program;
        EXPECT_EQ(found.first().line, tool.line) << tool.program;
        EXPECT_EQ(found.first().pos, tool.pos) << tool.program;
        if (tool.type != Default)
            EXPECT_EQ(found.last().type, tool.type) << tool.program;
    }
}

TEST_F(ToolMessages, LineForms)
{
    const QString dir = tmp.path();
    const ToolMessageParser parser(dir, QString());
    struct Case {
        QString text;
        QString path;
        int line;
        int pos;
        LinterMessageType type;
    };
    const QString bad = dir + "/bad.v";
    const QList<Case> cases = {
        {"bad.v:12:5: error: syntax error", bad, 12, 5, Error},
        {"%Error: bad.v:2:17: syntax error", bad, 2, 17, Error},
        {"Warning: wire at bad.v:2.3-2.10.", bad, 2, 3, Warning},
        {"Warning: " + bad + ":7 port not connected", bad, 7, -1, Warning},
        {"ERROR: Module `\\x' referenced in module `\\bad' in cell bad.v", bad, -1, -1, Error},
        {"Error: ./bad.v:4: x", bad, 4, -1, Error},
        {"Info: see missing.v:3", QString(), -1, -1, Information},
        {"note: nothing here", QString(), -1, -1, Information},
        {"fatal: informational", QString(), -1, -1, Error},
        {"wrn " + dir, QString(), -1, -1, Warning},
    };
    for (const Case& c : cases) {
        const LinterMessage msg = parser.parse(c.text);
        EXPECT_EQ(msg.path, c.path) << c.text.toStdString();
        EXPECT_EQ(msg.line, c.line) << c.text.toStdString();
        EXPECT_EQ(msg.pos, c.pos) << c.text.toStdString();
        EXPECT_EQ(msg.type, c.type) << c.text.toStdString();
        EXPECT_EQ(msg.message, c.text);
    }
}

// GHDL's located lines read alike whether a tool's output (parse) or a
// checker's (parseFields) brings them: no kind word after the column is an
// error, a word elsewhere in the text does not decide.
TEST_F(ToolMessages, GhdlLinesOneRule)
{
    // The last case names this file, which SetUp does not write.
    write("bad.vhdl", "-- x\n");
    const ToolMessageParser parser(tmp.path(), QString());
    // warning_count and note_x begin with a kind word but are names in the text, so both lines
    // stay errors.
    const QList<QPair<QString, LinterMessageType>> cases = {
        {"bad.vhd:5:3: no declaration for \"x\"", Error},
        {"bad.vhd:5:3: signal warning_count is not declared", Error},
        {"bad.vhd:5:3: note_x is not a note", Error},
        {"bad.vhd:5:3:warning: declaration of \"x\" hides signal \"x\"", Warning},
        {"bad.vhd:5:3: warning: unused", Warning},
        {"bad.vhd:5:3:note: see here", Information},
        {"bad.vhd:5:3:error: cannot find entity", Error},
        {"bad.vhdl:5:3: missing ;", Error},
    };
    for (const auto& c : cases) {
        const std::string text = c.first.toStdString();
        EXPECT_EQ(parser.parse(c.first).type, c.second) << text;
        const LinterMessage fields = parser.parseFields(c.first);
        EXPECT_EQ(fields.type, c.second) << text;
        EXPECT_EQ(fields.line, 5) << text;
        EXPECT_EQ(fields.pos, 3) << text;
        // The expected value is true for the line marked error as well, so the check covers more
        // than its name says.
        EXPECT_EQ(ToolMessageParser::isUnmarkedVhdlError(c.first), c.second == Error) << text;
    }
    // A run-time report of a simulation is no analysis message.
    EXPECT_EQ(ToolMessageParser::vhdlKind("tb.vhd:38:9:@160ns:(report note): parity checked"), Default);
    EXPECT_EQ(parser.parse("tb.vhd:38:9:@160ns:(report note): parity checked").type, Information);
}

TEST_F(ToolMessages, LongLinesStayCheap)
{
    const ToolMessageParser parser(tmp.path(), QString());
    QElapsedTimer timer;
    timer.start();
    // About 350,000 characters of what a location is made of: a long name, colons and dots. A
    // pattern that tries again from every position would need far more than the two seconds
    // allowed.
    parser.parse("Error: " + QString(200000, 'a') + " " + QString(100000, ':') + " " + QString(50000, '.'));
    EXPECT_LT(timer.elapsed(), 2000);
}
