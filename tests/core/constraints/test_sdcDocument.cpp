// The constraint document: every line kept in place, records where a line
// of the twelve commands can be held, rows per command, where added records
// go, search, clocks, and reading and writing files.
#include "constraints/ClockRecord.h"
#include "constraints/IoDelayRecord.h"
#include "constraints/SdcDocument.h"

#include "QtPrinters.h"
#include "RootSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray roundTrip(const QByteArray& bytes, SdcDocument::Form form = SdcDocument::Form::AsRead)
{
    SdcDocument document;
    document.parse(bytes);
    return document.toBytes(form);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(SdcDocument, keepsEveryOtherLineInPlace)
{
    const QByteArray text =
        "# constraints\r\n"
        "\r\n"
        "set_units -time ns\r\n"
        "create_clock -period 20.000ns -name {Clk} [get_ports {CLOCK_50}]\r\n"
        "derive_clock_uncertainty\r\n"
        "set_input_delay -clock {Clk} -max 3 [all_inputs]\r\n"
        "  create_clock -period $p [get_ports x] ;# note\r\n"
        "Create_Clock -period 1 y\r\n"
        "set_load 2 [all_outputs]";
    // Records nobody changed are written as read; in their written form
    // the numbers keep their words.
    EXPECT_EQ(roundTrip(text), text);
    const QByteArray expected =
        "# constraints\r\n"
        "\r\n"
        "set_units -time ns\r\n"
        "create_clock -name {Clk} -period 20.000ns [get_ports {CLOCK_50}]\r\n"
        "derive_clock_uncertainty\r\n"
        "set_input_delay 3 -clock {Clk} -max [all_inputs]\r\n"
        "  create_clock -period $p [get_ports x] ;# note\r\n"
        "Create_Clock -period 1 y\r\n"
        "set_load 2 [all_outputs]";
    EXPECT_EQ(roundTrip(text, SdcDocument::Form::Recomposed), expected);
    EXPECT_EQ(roundTrip(expected, SdcDocument::Form::Recomposed), expected);

    SdcDocument document;
    document.parse(text);
    EXPECT_EQ(document.rowCount(SdcCommand::CreateClock), 2);
    EXPECT_FALSE(document.isVerbatim(SdcCommand::CreateClock, 0));
    EXPECT_TRUE(document.isVerbatim(SdcCommand::CreateClock, 1));
    EXPECT_EQ(document.rowText(SdcCommand::CreateClock, 1),
              QStringLiteral("  create_clock -period $p [get_ports x] ;# note"));
    EXPECT_EQ(document.rowCount(SdcCommand::SetInputDelay), 1);
    EXPECT_EQ(document.otherCount(), 6);
}

TEST(SdcDocument, keepsBrokenAndMultiLineTextAsWritten)
{
    // NUL bytes, bytes that are no UTF-8, a byte-order mark, a block whose
    // body holds commands, an open brace at the end.
    QByteArray text = "\xef\xbb\xbf"
                      "create_clock -period 1 a\n"
                      "create_clock -period 2@ b\n"
                      "set_false_path -from \xff\xfe a\n"
                      "if {$use_pll} {\n"
                      "    create_clock -name p -period 5 [get_pins pll/o]\n"
                      "}\n"
                      "set_false_path -from [list a \\\n"
                      "    b]\n"
                      "set_false_path -from [get_ports c]\\\r  \n"
                      "set_max_delay 2 -from {a\n";
    text.replace('@', '\0');
    const QByteArray written = roundTrip(text);
    EXPECT_EQ(written, text);
    SdcDocument document;
    document.parse(text);
    EXPECT_EQ(document.rowCount(SdcCommand::CreateClock), 2);
    EXPECT_TRUE(document.isVerbatim(SdcCommand::CreateClock, 1));
    // An escaped CR ends a word, not the line: written as a record, the
    // backslash would join the next line.
    EXPECT_EQ(document.rowCount(SdcCommand::SetFalsePath), 3);
    EXPECT_TRUE(document.isVerbatim(SdcCommand::SetFalsePath, 0));
    EXPECT_TRUE(document.isVerbatim(SdcCommand::SetFalsePath, 1));
    EXPECT_TRUE(document.isVerbatim(SdcCommand::SetFalsePath, 2));
    EXPECT_TRUE(document.isVerbatim(SdcCommand::SetMaxDelay, 0));
    EXPECT_EQ(document.otherCount(), 1);
}

TEST(SdcDocument, joinsContinuedCommandsIntoOneLine)
{
    const QByteArray text = "set_output_delay -clock [get_clocks {clk}] \\\n"
                            "    -max 2.000 \\\n"
                            "    [get_ports {q[0]}]\n"
                            "# end\n";
    const QByteArray joined = "set_output_delay 2.000 -clock [get_clocks {clk}] -max [get_ports {q[0]}]\n"
                              "# end\n";
    EXPECT_EQ(roundTrip(text), text);
    EXPECT_EQ(roundTrip(text, SdcDocument::Form::Recomposed), joined);
    // Once changed, the command is written in its form, on one line.
    SdcDocument document;
    document.parse(text);
    auto* delay = static_cast<IoDelayRecord*>(document.record(SdcCommand::SetOutputDelay, 0));
    delay->addDelay = true;
    EXPECT_EQ(document.toBytes(),
              QByteArray("set_output_delay 2.000 -clock [get_clocks {clk}] -max -add_delay [get_ports {q[0]}]\n"
                         "# end\n"));
    // The lines it was read from stay at hand, line ends included.
    EXPECT_EQ(document.rowSource(SdcCommand::SetOutputDelay, 0), text.left(text.indexOf("# end")));
    EXPECT_EQ(document.rowSource(SdcCommand::SetOutputDelay, 1), QByteArray());
}

TEST(SdcDocument, writesOnlyChangedRecordsInTheirForm)
{
    const QByteArray text = "create_clock -period 10.0 -name clk [get_ports clk]\n"
                            "set_input_delay -max 1.50 -clock clk [get_ports a]\n"
                            "set_input_delay -max 1.50 -clock clk [get_ports b]\n";
    SdcDocument document;
    document.parse(text);
    auto* second = static_cast<IoDelayRecord*>(document.record(SdcCommand::SetInputDelay, 1));
    second->objects = QStringLiteral("[get_ports c]");
    EXPECT_EQ(document.toBytes(), QByteArray("create_clock -period 10.0 -name clk [get_ports clk]\n"
                                             "set_input_delay -max 1.50 -clock clk [get_ports a]\n"
                                             "set_input_delay 1.50 -clock clk -max [get_ports c]\n"));
    // A value set anew is written in the shortest form.
    second->delayValue = 1.5;
    EXPECT_EQ(document.rowText(SdcCommand::SetInputDelay, 1),
              QStringLiteral("set_input_delay 1.5 -clock clk -max [get_ports c]"));
    // Undone, the line is written as read again.
    second->objects = QStringLiteral("[get_ports b]");
    second->delayValue.word = QStringLiteral("1.50");
    EXPECT_EQ(document.toBytes(), text);
}

TEST(SdcDocument, addsRecordsWhereTheCommandOrderPutsThem)
{
    SdcDocument document;
    document.parse("# header\nset_input_delay 1 -clock c a\nset_load 1 x\nset_false_path -from a\n");
    auto clock = std::make_unique<ClockRecord>();
    clock->name = QStringLiteral("c");
    clock->targets = QStringLiteral("[get_ports c]");
    document.append(std::move(clock));   // before the first later command
    auto delay = std::make_unique<IoDelayRecord>(SdcCommand::SetInputDelay);
    delay->objects = QStringLiteral("b");
    document.append(std::move(delay));   // after the last of its command
    document.append(SdcRecord::create(SdcCommand::SetClockTransition)); // after the last earlier command
    EXPECT_EQ(document.toBytes(), QByteArray("# header\n"
                                             "create_clock -name c -period 10 [get_ports c]\n"
                                             "set_input_delay 1 -clock c a\n"
                                             "set_input_delay 0 b\n"
                                             "set_load 1 x\n"
                                             "set_false_path -from a\n"
                                             "set_clock_transition 0  \n"));
    EXPECT_EQ(document.rowCount(SdcCommand::SetInputDelay), 2);
    EXPECT_EQ(document.rowText(SdcCommand::SetInputDelay, 1), QStringLiteral("set_input_delay 0 b"));

    document.remove(SdcCommand::SetInputDelay, 0);
    document.remove(SdcCommand::SetInputDelay, 5); // no such row
    EXPECT_EQ(document.rowCount(SdcCommand::SetInputDelay), 1);
    EXPECT_EQ(document.rowText(SdcCommand::SetInputDelay, 0), QStringLiteral("set_input_delay 0 b"));

    // An empty document writes its records in the command order; a file
    // without a final line end gets one before an added record.
    SdcDocument empty;
    empty.append(SdcRecord::create(SdcCommand::SetClockTransition));
    empty.append(SdcRecord::create(SdcCommand::CreateClock));
    empty.append(SdcRecord::create(SdcCommand::SetFalsePath));
    EXPECT_EQ(empty.toBytes(), QByteArray("create_clock -period 10\nset_false_path\nset_clock_transition 0  \n"));
    SdcDocument open;
    open.parse("create_clock -period 1 a");
    open.append(SdcRecord::create(SdcCommand::CreateClock));
    EXPECT_EQ(open.toBytes(), QByteArray("create_clock -period 1 a\ncreate_clock -period 10\n"));
}

TEST(SdcDocument, searchesAndListsClocks)
{
    SdcDocument document;
    document.parse("create_clock -name a -period 8 -waveform {1 5} x\n"
                   "create_clock -name b -period 4 y\n"
                   "create_clock -name c -period $p z\n"
                   "set_input_delay 1 -clock a [get_ports in]\n");
    EXPECT_EQ(document.clockNames(), QStringList({"a", "b", "c"}));
    const QVector<SdcClock> clocks = document.clocks();
    ASSERT_EQ(clocks.size(), 3);
    EXPECT_EQ(clocks.at(0).rise, 1.0);
    EXPECT_EQ(clocks.at(0).fall, 5.0);
    EXPECT_EQ(clocks.at(1).fall, 2.0);
    EXPECT_EQ(clocks.at(1).period, 4.0);
    EXPECT_TRUE(clocks.at(1).known);
    // A period that is a variable: named, no edges.
    EXPECT_FALSE(clocks.at(2).known);
    EXPECT_EQ(clocks.at(2).objects, QStringList({"z"}));

    using Match = QPair<SdcCommand, int>;
    EXPECT_EQ(document.search(QStringLiteral("-clock a")), QVector<Match>({{SdcCommand::SetInputDelay, 0}}));
    EXPECT_EQ(document.search(QStringLiteral("$p")), QVector<Match>({{SdcCommand::CreateClock, 2}}));
    EXPECT_TRUE(document.search(QStringLiteral("-NAME")).isEmpty());
    EXPECT_EQ(document.search(QString()).size(), 4);

    // Several rows go at once, the row kept as written among them.
    document.removeRows(SdcCommand::CreateClock, {2, 0, 9});
    EXPECT_EQ(document.clockNames(), QStringList({"b"}));
    EXPECT_EQ(document.toBytes(), QByteArray("create_clock -name b -period 4 y\n"
                                             "set_input_delay 1 -clock a [get_ports in]\n"));
}

// Clocks without "-name" are named after their first source object, as SDC
// names them; a clock of neither name nor objects is none; a name given
// twice (clocks added with -add) is listed once.
TEST(SdcDocument, namesClocksAfterTheirObjects)
{
    SdcDocument document;
    document.parse("create_clock -period 10 [get_ports clk]\n"
                   "create_clock -period 5 [get_ports {d[0] d[1]}]\n"
                   "create_clock -period $P [get_pins pll/clkout]\n"
                   "create_clock -name {sys clk} -period 8 [get_ports sys]\n"
                   "create_clock -period 8\n"
                   "create_clock -name v -period 3\n"
                   "create_clock -name v -period 3 -add [get_ports w]\n"
                   "create_clock -period 4 [all_inputs]\n");
    EXPECT_EQ(document.clockNames(), QStringList({"clk", "{d[0]}", "pll/clkout", "{sys clk}", "v"}));
    const QVector<SdcClock> clocks = document.clocks();
    ASSERT_EQ(clocks.size(), 6);
    EXPECT_EQ(clocks.at(1).objects, QStringList({"d[0]", "d[1]"}));
    EXPECT_EQ(clocks.at(2).objects, QStringList({"pll/clkout"}));
    EXPECT_FALSE(clocks.at(2).known);
}

TEST(SdcDocument, findsTheSourceClockOfAGeneratedClock)
{
    SdcDocument document;
    document.parse("create_clock -name sys -period 10 [get_ports sys_clk]\n"
                   "create_clock -period 8 [get_ports {ref_p ref_n}]\n"
                   "create_clock -name m -period 4 [get_pins pll/o]\n");
    const QVector<SdcClock> clocks = document.clocks();
    const struct {
        const char* source;
        const char* master;
        int clock;
    } cases[] = {
        {"sys", "", 0},                             // a clock's name
        {"[get_ports sys_clk]", "", 0},             // a clock's object
        {"[get_ports {sys_clk}]", "", 0},
        {"[get_ports ref_n]", "", 1},               // any object of a clock
        {"ref_p", "", 1},                           // a plain word names an object too
        {"[get_clocks sys]", "", 0},
        {"[get_clocks sys_clk]", "", -1},           // clocks by name only
        {"[get_pins pll/i]", "m", 2},               // the master clock decides
        {"[get_ports sys_clk]", "[get_clocks m]", 2},
        {"[get_pins div/q]", "", -1},
        {"[all_inputs]", "", -1},
        {"", "", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sdcSourceClock(clocks, QString::fromUtf8(c.source), QString::fromUtf8(c.master)), c.clock)
            << c.source << " " << c.master;
}

TEST(SdcDocument, readsOnlyRegularFilesOfBoundedSize)
{
    QTemporaryDir tmp;
    SdcDocument document;
    document.parse("create_clock -period 1 a\n");
    QString error;
    EXPECT_FALSE(document.readFile(tmp.filePath("missing.sdc"), &error));
    EXPECT_FALSE(document.readFile(tmp.path(), &error));
    const QString fifo = tmp.filePath("pipe.sdc");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(document.readFile(fifo, &error));
    const QString huge = tmp.filePath("huge.sdc");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(SdcDocument::maxFileSize + 1));
    }
    EXPECT_FALSE(document.readFile(huge, &error));
    EXPECT_FALSE(error.isEmpty());
    // The content stays after every refusal.
    EXPECT_EQ(document.toBytes(), QByteArray("create_clock -period 1 a\n"));

    const QString good = tmp.filePath("good.sdc");
    ASSERT_TRUE(writeAll(good, "set_clock_transition 1 clk\n"));
    EXPECT_TRUE(document.readFile(good, &error));
    EXPECT_EQ(document.rowCount(SdcCommand::CreateClock), 0);
    EXPECT_EQ(document.rowCount(SdcCommand::SetClockTransition), 1);
}

TEST(SdcDocument, failedWriteKeepsTheOldFile)
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/c.sdc");
    ASSERT_TRUE(writeAll(path, "old\n"));
    SdcDocument document;
    document.parse("create_clock -period 1 a\n");
    QString error;
    // A folder where the file belongs cannot be replaced.
    EXPECT_FALSE(document.writeFile(folder, &error));
    EXPECT_FALSE(error.isEmpty());
    // A folder that refuses the temporary file keeps the old file.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    bool refused = false;
    {
        const testsupport::WithoutRootsRights asAUser;
        ASSERT_EQ(asAUser.failure(), "");
        refused = !document.writeFile(path, &error);
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(refused);
    EXPECT_EQ(readAll(path), QByteArray("old\n"));
    EXPECT_TRUE(document.writeFile(path, &error));
    EXPECT_EQ(readAll(path), QByteArray("create_clock -period 1 a\n"));
}
