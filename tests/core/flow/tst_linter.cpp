// The checker runner: its argument lists, the message parser on the forms
// the checkers print (and on real iverilog and GHDL output), the stream
// handling with a stand-in checker, the end report and the time limit.
#include "FlowFixture.h"
#include "ProcessTestSupport.h"

#include "flow/Linter.h"
#include "programdata/ProgramData.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>

namespace {

// Records what one linter emits: the kinds of signal in arrival order, the message texts and the
// error lists. It must be connected before analyze() is called, or "started" could be missed. The
// lambdas hold this object's address, so it must not be copied or moved, and must stay alive while
// the linter can still emit.
struct Events {
    QStringList order;
    QStringList texts;
    // One entry per error signal, kept apart as delivered; records() joins them in arrival order.
    QList<QList<LinterMessage>> deliveries;

    explicit Events(Linter& linter)
    {
        QObject::connect(&linter, &Linter::signalAnalysisStarted, [this] { order << "started"; });
        QObject::connect(&linter, &Linter::signalAnalysisFinished, [this] { order << "finished"; });
        QObject::connect(&linter, &Linter::signalLinterMessageSent, [this](const QString& t) {
            order << "message";
            texts << t;
        });
        QObject::connect(&linter, &Linter::signalLinterErrorSent, [this](const QList<LinterMessage>& m) {
            order << "errors";
            deliveries << m;
        });
    }
    QList<LinterMessage> records() const
    {
        QList<LinterMessage> all;
        for (const auto& d : deliveries)
            all << d;
        return all;
    }
    // Runs the event loop in short turns until "finished" is recorded or the time is up, and
    // returns false in the latter case. The record is never cleared, so a second call on the same
    // object returns true at once; a new run needs a new Events.
    bool waitFinished(int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!order.contains("finished") && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return order.contains("finished");
    }
};

} // namespace

class TestLinter : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests, so files that one test writes into the project folder are still there
    // for the next.
    FlowFixture f;

private slots:
    // QtTest runs this before the other slots and skips them if it fails; they all need the loaded
    // project data.
    void initTestCase() { QVERIFY(f.loadDemo()); }

    void argumentsFromTemplates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("libs");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("expected");
        // The template has blanks at both ends, and the expected list shows that they give no
        // empty arguments.
        QTest::newRow("ghdl") << "GHDL" << " -s -fsynopsys %FILES% " << QStringList{"a.vhd", "b.vhd"}
                              << QStringList{} << QStringList{}
                              << QStringList{"-s", "-fsynopsys", "a.vhd", "b.vhd"};
        // The linter's name decides how library files and options are placed. For Slang the
        // options follow the sources and the library comes after -v: a.sv, X, -v, L.
        QTest::newRow("slang") << "Slang" << "--diag-source=false --error-limit=0 --timescale 1ns/10ps %FILES%"
                               << QStringList{"a.sv"} << QStringList{"L"} << QStringList{"X"}
                               << QStringList{"--diag-source=false", "--error-limit=0", "--timescale", "1ns/10ps",
                                              "a.sv", "X", "-v", "L"};
        // Here the library is a plain argument after the sources, with no switch before it, and
        // the options come last.
        QTest::newRow("iverilog") << "iVerilog" << "-t null -g2012 -Wall %FILES% " << QStringList{"a.v"}
                                  << QStringList{"L"} << QStringList{"X"}
                                  << QStringList{"-t", "null", "-g2012", "-Wall", "a.v", "L", "X"};
        // GHDL reads options only before the files, and analyses the library first.
        QTest::newRow("ghdl options and library") << "GHDL" << " -s -fsynopsys %FILES% " << QStringList{"a.vhd"}
                                                  << QStringList{"L.vhd"} << QStringList{"--std=08"}
                                                  << QStringList{"-s", "-fsynopsys", "--std=08", "L.vhd", "a.vhd"};
        // Files, libraries and options enter only through %FILES%. Without the marker L and X are
        // dropped along with a.vhd, and the bare -s remains.
        QTest::newRow("no marker") << "GHDL" << "-s" << QStringList{"a.vhd"} << QStringList{"L"}
                                   << QStringList{"X"} << QStringList{"-s"};
        // A name with blanks or a leading option stays one file argument.
        QTest::newRow("hostile names") << "iVerilog" << "%FILES%" << QStringList{"/p/my top.v", "x -o /tmp/y.v"}
                                       << QStringList{} << QStringList{}
                                       << QStringList{"/p/my top.v", "x -o /tmp/y.v"};
    }
    void argumentsFromTemplates()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(QStringList, files);
        QFETCH(QStringList, libs);
        QFETCH(QStringList, options);
        QFETCH(QStringList, expected);
        // Only the argument list is built here; the program "true" is not started by this test.
        Linter linter(f.data.get(), name, {Verilog}, "true", args);
        QCOMPARE(linter.arguments(files, libs, options), expected);
    }

    // In the expected values -1 means that the line gave no number for that field. An empty file
    // name means that the line must not be taken as a message at all.
    void parseMessageForms_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("lineNo");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        const QString abs = f.projectDir + "/src/top.v";
        QTest::newRow("absolute, column, error")
            << abs + ":12:5: error: undeclared name m" << "top.v" << 12 << 5 << int(Error) << "undeclared name m";
        // The word "error" is not a piece of its own between colons here, yet it sets the type,
        // and the text is kept whole. The missing column gives -1.
        QTest::newRow("kind word is the last piece")
            << "src/top.v:7: syntax error" << "top.v" << 7 << -1 << int(Error) << "syntax error";
        // GHDL names no kind for its errors; a word in the text does not decide.
        QTest::newRow("ghdl, no kind word") << "src/parity.vhd:3:9: no declaration for x" << "parity.vhd" << 3 << 9
                                            << int(Error) << "no declaration for x";
        QTest::newRow("ghdl, word in text") << "src/parity.vhd:3:9: signal warning_x is not declared"
                                            << "parity.vhd" << 3 << 9 << int(Error)
                                            << "signal warning_x is not declared";
        // The kind word is recognised without a blank before it, and is cut from the text.
        QTest::newRow("ghdl warning") << "src/parity.vhd:3:9:warning: x is never read" << "parity.vhd" << 3 << 9
                                      << int(Warning) << "x is never read";
        // Same position and text as the "ghdl, no kind word" row, but the type is Default instead
        // of Error. One linter parses every row, so the difference comes from the file named in
        // the line, not from the checker's name.
        QTest::newRow("verilog, no kind word") << "src/top.v:3:9: no declaration for x" << "top.v" << 3 << 9
                                               << int(Default) << "no declaration for x";
        QTest::newRow("note") << "src/top.v:4: note: see here" << "top.v" << 4 << -1 << int(Information)
                              << "see here";
        // Only the pieces up to the kind word are split off; a later colon belongs to the text,
        // which stays "port a: unused".
        QTest::newRow("colon in text") << "src/top.v:4:1: warning: port a: unused" << "top.v" << 4 << 1
                                       << int(Warning) << "port a: unused";
        // The form is right, but a line naming a file that does not exist gives no message.
        QTest::newRow("missing file") << "src/none.v:4: error: x" << "" << -1 << -1 << int(Default) << "";
        QTest::newRow("file only") << "src/top.v" << "" << -1 << -1 << int(Default) << "";
        // A file and a line number are enough for a record, even with no text after them.
        QTest::newRow("line number only") << "src/top.v:7" << "top.v" << 7 << -1 << int(Default) << "";
        QTest::newRow("one character") << "x" << "" << -1 << -1 << int(Default) << "";
        QTest::newRow("colons only") << ":::" << "" << -1 << -1 << int(Default) << "";
    }
    void parseMessageForms()
    {
        QFETCH(QString, line);
        QFETCH(QString, file);
        QFETCH(int, lineNo);
        QFETCH(int, pos);
        QFETCH(int, type);
        QFETCH(QString, text);
        Linter linter(f.data.get(), "iVerilog", {Verilog}, "true", "");
        const LinterMessage m = linter.parseMessage(line);
        QCOMPARE(m.file, file);
        // For rejected lines the other expected values are only fillers and are not compared.
        if (file.isEmpty())
            return;
        // Relative names such as src/top.v are resolved against the project folder, so the path is
        // absolute in either form.
        QCOMPARE(m.path, QFileInfo(f.projectDir + "/src/" + file).absoluteFilePath());
        QCOMPARE(m.line, lineNo);
        QCOMPARE(m.pos, pos);
        QCOMPARE(int(m.type), type);
        QCOMPARE(m.message, text);
    }

    // Continuations, library lines, CR LF and the signal order, with a
    // stand-in checker that runs in the project folder.
    void streamFromStandIn()
    {
        const QString lib = f.projectDir + "/src/counter.v";
        // The doubled backslashes reach the shell as \r and \n for printf. The script writes to
        // both output streams, and its relative checker.cwd lands in whatever folder it was
        // started in.
        const QString checker = f.script("checker",
                                         "printf 'src/top.v:3: error: bad thing\\r\\n  more about it\\n'\n"
                                         "printf 'src/counter.v:1: error: in library\\n'\n"
                                         "printf 'after library\\n'\n"
                                         "echo 'src/parity.vhd:2:1: warning: careful' >&2\n"
                                         "pwd > checker.cwd\n"
                                         "exit 1\n");
        Linter linter(f.data.get(), "iVerilog", {Verilog}, checker, "%FILES%");
        Events events(linter);
        // counter.v is passed as a library, which is why its message is expected to vanish.
        QVERIFY(linter.analyze({"src/top.v"}, {lib}, {}));
        QVERIFY(events.waitFinished());
        QCOMPARE(events.order.first(), QString("started"));
        QCOMPARE(events.order.at(1), QString("message"));
        QCOMPARE(events.order.last(), QString("finished"));
        // With a message second and another just before "finished", the error signals must lie
        // between the opening and the closing message.
        QCOMPARE(events.order.at(events.order.size() - 2), QString("message"));
        const QList<LinterMessage> records = events.records();
        // Only top.v and parity.vhd remain. The counter.v error is dropped, and "after library"
        // goes with it instead of being joined to the top.v record. Exit code 1 adds no record, as
        // an error was already named.
        QCOMPARE(records.size(), 2);
        // The carriage return is gone, and the three blanks are one from the join plus the two
        // that indent the continuation.
        QCOMPARE(records.at(0).message, QString("bad thing   more about it"));
        QCOMPARE(records.at(0).line, 3);
        QCOMPARE(records.at(1).file, QString("parity.vhd"));
        QCOMPARE(int(records.at(1).type), int(Warning));
        QVERIFY(events.texts.first().startsWith("iVerilog -- [STARTING]\nProgram: " + checker + "\nArguments: \n"));
        QCOMPARE(events.texts.last(), QString("\niVerilog -- [ERROR]\n\nCode: 1\n"));
        // Finding the file here already shows where the checker ran. The expected side is
        // canonical so that a symbolic link in the path does not matter.
        QCOMPARE(f.read(f.projectDir + "/checker.cwd").trimmed(), QDir(f.projectDir).canonicalPath());
    }

    // A continuation at the start of a delivery has no record to join.
    void continuationWithoutRecordDropped()
    {
        Linter linter(f.data.get(), "GHDL", {VHDL}, "true", "");
        // "stray text" is dropped, while "tail" joins the record before it with one blank, so
        // three lines give one record.
        QCOMPARE(linter.parseLines({"stray text", "src/top.v:1: error: e", "tail"}).size(), 1);
        QCOMPARE(linter.parseLines({"stray text", "src/top.v:1: error: e", "tail"}).first().message,
                 QString("e tail"));
        // The call before this one ended with a record, but nothing is carried over that the stray
        // line could join.
        QVERIFY(linter.parseLines({"stray text"}).isEmpty());
    }

    // Whatever the last output held, a failed checker is no success: a
    // failure that named no error line is one error, saying how it ended.
    // A clean one is.
    void endReport_data()
    {
        // The body is the checker's script. The last column lists the messages of records without
        // a file, which are the ones the linter adds itself.
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("ok") << "exit 0" << "\nGHDL -- [OK]\n\n" << QStringList{};
        QTest::newRow("ok with a note") << "echo 'src/parity.vhd:1:1:note: fine' >&2; exit 0"
                                        << "\nGHDL -- [OK]\n\n" << QStringList{};
        // The output line names no file, so it becomes no record of its own; its text is quoted
        // after the exit code in the added one.
        QTest::newRow("failure without records")
            << "echo '1 error(s) during elaboration.' >&2; exit 2" << "\nGHDL -- [ERROR]\n\nCode: 2\n"
            << QStringList{"GHDL ended with code 2: 1 error(s) during elaboration."};
        QTest::newRow("silent failure") << "exit 3" << "\nGHDL -- [ERROR]\n\nCode: 3\n"
                                        << QStringList{"GHDL ended with code 3."};
        // A warning does not explain a failure, so an error is still added. "cannot go on" follows
        // the warning and counts as its continuation, so the added message holds the code alone.
        QTest::newRow("failure with only a warning")
            << "echo 'src/parity.vhd:1:1:warning: w' >&2; echo 'cannot go on' >&2; exit 1"
            << "\nGHDL -- [ERROR]\n\nCode: 1\n" << QStringList{"GHDL ended with code 1."};
        // The line has no kind word, but in a VHDL file that means an error, so nothing is added.
        QTest::newRow("failure with its error") << "echo 'src/parity.vhd:2:3: bad' >&2; exit 1"
                                                << "\nGHDL -- [ERROR]\n\nCode: 1\n" << QStringList{};
    }
    void endReport()
    {
        QFETCH(QString, body);
        QFETCH(QString, report);
        QFETCH(QStringList, added);
        Linter linter(f.data.get(), "GHDL", {VHDL}, f.script("end", body + "\n"), "");
        Events events(linter);
        QVERIFY(linter.analyze({}, {}, {}));
        QVERIFY(events.waitFinished());
        QCOMPARE(events.texts.last(), report);
        QStringList withoutFile;
        int errors = 0;
        for (const LinterMessage& m : events.records()) {
            if (m.file.isEmpty())
                withoutFile << m.message;
            errors += m.type == Error ? 1 : 0;
            QVERIFY(m.file.isEmpty() || m.file == "parity.vhd");
        }
        QCOMPARE(withoutFile, added);
        for (const LinterMessage& m : events.records())
            if (m.file.isEmpty())
                QCOMPARE(int(m.type), int(Error));
        // Only errors are counted: the warning row delivers two records, the warning and the added
        // error, and the count is 1.
        QCOMPARE(linter.errorRecordsCount(), errors);
        // Errors and the [ERROR] report must go together: a failed run has at least one, a good
        // run none.
        QCOMPARE(errors > 0, report.contains("[ERROR]"));
    }

    // A checker past the time limit is killed with its children and
    // reported as an error; Stop reads STOPPED.
    void timeLimitAndStop()
    {
        const QString pidFile = f.path("sleeper.pid");
        // The sleep runs as a child of the script, whose process id is stored through $!. It lasts
        // 31 seconds, longer than the waits below, so the run can finish in time only by being
        // killed.
        const QString checker = f.script("sleeper", "sleep 31 &\necho $! > '" + pidFile + "'\nwait\n");
        Linter linter(f.data.get(), "Slang", {Verilog}, checker, "");
        linter.setTimeoutMs(1000);
        Events events(linter);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(linter.analyze({}, {}, {}));
        QVERIFY(!linter.analyze({}, {}, {})); // refused while running
        QVERIFY(events.waitFinished(20000));
        QVERIFY(clock.elapsed() < 15000);
        QVERIFY(events.texts.last().contains("Slang -- [ERROR]"));
        const pid_t child = f.read(pidFile).trimmed().toInt();
        // An unreadable number would give 0, and kill(0, 0) addresses the test's own process
        // group, so the check below would test the wrong processes.
        QVERIFY(child > 0);
        // Signal 0 sends nothing and only asks whether the process exists. A killed child still
        // exists until it has been reaped, hence the repeated tries.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(child, 0) != 0, 5000);

        // The first recorder already holds "finished" and would not wait, so the second run gets
        // its own.
        Events stopped(linter);
        // The limit is raised above the 20 second wait, so that stop() and not the time limit ends
        // this run.
        linter.setTimeoutMs(30000);
        QVERIFY(linter.analyze({}, {}, {}));
        linter.stop();
        QVERIFY(stopped.waitFinished(20000));
        QCOMPARE(stopped.texts.last(), QString("\nSlang -- [STOPPED]\n\n"));
    }

    // Stop asks the checker to end: one that cleans up then does so, and
    // its clean exit still reads STOPPED; what it left in its TMPDIR goes
    // with the run's own temporary folder.
    void stopLetsTheCheckerCleanUp()
    {
        const QString mine = f.path("checker.tmp");
        const QString folderFile = f.path("checker.tmpdir");
        // The trap is set first and the folder name written last, so once that file has content
        // the script is ready to be stopped. The sleep runs in the background because a shell
        // delays a trap until its foreground command ends, while wait is interrupted at once.
        const QString checker = f.script("tidy", "trap 'rm -f \"" + mine + "\"; exit 0' TERM\n"
                                                 "touch '" + mine + "' \"$TMPDIR/left\"\n"
                                                 "printf '%s' \"$TMPDIR\" > '" + folderFile + "'\n"
                                                 "sleep 30 &\nwait\n");
        Linter linter(f.data.get(), "Slang", {Verilog}, checker, "");
        Events events(linter);
        QVERIFY(linter.analyze({}, {}, {}));
        QTRY_VERIFY(!f.read(folderFile).isEmpty());
        const QString folder = f.read(folderFile);
        QVERIFY(QFileInfo::exists(folder + "/left"));
        linter.stop();
        QVERIFY(events.waitFinished(10000));
        QCOMPARE(events.texts.last(), QString("\nSlang -- [STOPPED]\n\n"));
        QCOMPARE(linter.errorRecordsCount(), 0);
        // Only the trap removes this file, so its absence shows that the checker received TERM and
        // had time to act on it.
        QVERIFY(!QFileInfo::exists(mine));
        // The script never deletes "left", so the folder must have been removed with its content
        // by the linter's side.
        QVERIFY(!QFileInfo::exists(folder));
    }

    void missingCheckerReportsNothing()
    {
        Linter linter(f.data.get(), "Slang", {Verilog}, f.path("no/such/slang"), "%FILES%");
        Events events(linter);
        // A program that cannot be started makes analyze() return false, and not even "started"
        // may be emitted.
        QVERIFY(!linter.analyze({"a.v"}, {}, {}));
        // Gives a signal that was only queued the chance to arrive before the record is checked.
        QCoreApplication::processEvents();
        QVERIFY(events.order.isEmpty());
    }

    // The real checkers on broken sources: their messages land at the file
    // and line of the fault.
    void realCheckers_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("type");
        QTest::newRow("iverilog") << "iverilog" << "-t null -g2012 -Wall %FILES% " << "bad dir/bad.v"
                                  << QByteArray("module bad(input a, output b);\n  assign b = a +;\nendmodule\n")
                                  << 2 << int(Error);
        QTest::newRow("ghdl") << "GHDL" << " -s -fsynopsys %FILES% " << "bad dir/bad.vhd"
                              << QByteArray("entity bad is\nend bad;\narchitecture rtl of bad is\nbegin\n"
                                            "  x <= 1;\nend rtl;\n")
                              << 5 << int(Error);
    }
    void realCheckers()
    {
        QFETCH(QString, tool);
        QFETCH(QString, args);
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(int, type);
        // The executable is looked up in lower case, so "GHDL" finds ghdl. A tool that is not
        // installed skips its own row only.
        const QString program = QStandardPaths::findExecutable(tool.toLower());
        if (program.isEmpty())
            QSKIP("tool not installed");
        const QString path = f.projectDir + "/" + file;
        QDir().mkpath(QFileInfo(path).absolutePath());
        f.write(path, QString::fromUtf8(text));
        Linter linter(f.data.get(), tool, {Verilog}, program, args);
        Events events(linter);
        QVERIFY(linter.analyze({path}, {}, {}));
        QVERIFY(events.waitFinished());
        const QList<LinterMessage> records = events.records();
        // If nothing was parsed, the failure text shows all that the linter reported.
        QVERIFY2(!records.isEmpty(), qPrintable(events.texts.join("|")));
        QCOMPARE(records.first().path, path);
        // Only the first record is compared, since a checker may add follow-up messages for the
        // same fault.
        QCOMPARE(records.first().line, line);
        QCOMPARE(int(records.first().type), type);
        QVERIFY(events.texts.last().contains("[ERROR]"));
    }
};

// Creates a QCoreApplication, whose event loop the signals and waits above need, without requiring
// a display.
QTEST_GUILESS_MAIN(TestLinter)
#include "tst_linter.moc"
