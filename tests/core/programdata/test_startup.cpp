// The whole start-up, run by a probe program copied into a temporary
// installation tree (the program folder is where the binary really lies),
// with HOME in a temporary folder.
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

#include <sys/stat.h>

namespace {

// A file that can't be opened gives a null string, which compares equal to an empty one, so a
// caller sees a missing file as different or empty content and not as an error of its own.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The folders above the file are made first because QFile::open does not create them. The function
// returns void because ASSERT_TRUE needs that; a failed assertion leaves only this helper, and the
// calling test goes on. The file is flushed and closed when it goes out of scope, so a probe
// started afterwards reads the whole text.
void writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// What one run of the probe left behind. The code stays -1, with both outputs empty, when the run
// did not finish in time or did not start, so a test should look at the code before it trusts the
// rest.
struct ProbeRun {
    int code = -1;
    QString out;
    QString err;
    QMap<QString, QString> facts;

    // Picks the message boxes out of the error output in the order they were shown. The seven
    // characters of the prefix are cut off: "DIALOG 1 Error | text" becomes "1 Error | text",
    // where the digit tells whether the box carries details.
    QStringList dialogs() const
    {
        QStringList lines;
        for (const QString& line : err.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("DIALOG ")))
                lines << line.mid(7);
        }
        return lines;
    }
};

// One throw-away installation with its own home folder. The programs lie in inst/bin, the
// configuration in inst/configs and the per-user files in home/TERRANT. A test calls copyDemo if
// it wants a working configuration, then installProbe, then damages or adds files, and last calls
// run, as often as it needs to see successive starts on the same files.
class InstallTree
{
public:
    // The folder is deleted together with this object, so paths taken from a tree are good only
    // while it lives. QTemporaryDir can't be copied, which is why helpers take a tree by
    // reference.
    QTemporaryDir dir;

    QString inst() const { return dir.filePath(QStringLiteral("inst")); }
    QString bin() const { return inst() + QStringLiteral("/bin"); }
    QString home() const { return dir.filePath(QStringLiteral("home")); }
    QString userDir() const { return home() + QStringLiteral("/TERRANT"); }

    // The demo installation without its programs.
    void copyDemo()
    {
        const QString demo = sourcePath("/demo/configs");
        QDirIterator it(demo, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            // The path relative to the demo folder keeps the subfolders, so lib/k1_le.lib ends up
            // as inst/configs/lib/k1_le.lib.
            const QString target = inst() + QStringLiteral("/configs/") + QDir(demo).relativeFilePath(source);
            QDir().mkpath(QFileInfo(target).absolutePath());
            // QFile::copy does not overwrite, so this assertion fails if the target is already
            // there: copy the demo once, and before a test writes files of its own under the same
            // names.
            ASSERT_TRUE(QFile::copy(source, target)) << target.toStdString();
        }
    }

    void installProbe()
    {
        // Both folders must exist before the copy and the first run, since QFile::copy makes no
        // folders and home is handed to the probe as HOME.
        QDir().mkpath(bin());
        QDir().mkpath(home());
        const QString target = bin() + QStringLiteral("/startup_probe");
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(STARTUP_PROBE), target));
        QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
    }

    // Starts the installed probe, waits for its end and turns its output into a ProbeRun. An empty
    // homeDir means the tree's own home folder; a test passes another path to see how the program
    // copes with it.
    ProbeRun run(const QStringList& args = {}, const QString& homeDir = QString()) const
    {
        QProcess process;
        // The surrounding environment is kept and just two variables are replaced, so the probe
        // still finds its libraries and tools through the usual variables.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), homeDir.isEmpty() ? home() : homeDir);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(bin() + QStringLiteral("/startup_probe"), args);
        ProbeRun result;
        // The limit of 120 seconds turns a start that hangs, for instance on a FIFO nobody writes
        // to, into a result with code -1 instead of a test run that never ends.
        if (!process.waitForFinished(120000)) {
            process.kill();
            return result;
        }
        // After a crash the exit code has no meaning, so a crash is reported as -1 and can't be
        // taken for one of the expected codes 0 and 1.
        result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        for (const QString& line : result.out.split(QLatin1Char('\n'))) {
            // The line is split at its first equals sign, so a value may hold more of them. Lines
            // without one (index -1) or with nothing before it (index 0) are no facts. When a key
            // is printed twice, the last value stays.
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                result.facts.insert(line.left(eq), line.mid(eq + 1));
        }
        return result;
    }
};

// Two starts on one tree: the first finds no per-user files and creates them, the second finds
// settings written by the test. The second half depends on the first having left the folder in
// order.
TEST(Startup, FirstStartInACopiedInstallation)
{
    InstallTree tree;
    tree.copyDemo();
    tree.installProbe();

    const ProbeRun first = tree.run();
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_EQ(first.dialogs(), QStringList()) << first.err.toStdString();
    EXPECT_EQ(first.facts.value("appDir"), tree.bin());
    // Paths are compared as text, so the "/../" must appear just as the program builds it; a
    // cleaned path would name the same file and still fail here.
    EXPECT_EQ(first.facts.value("configFile"), tree.bin() + "/../configs/config.ini");
    EXPECT_EQ(first.facts.value("configDir"), tree.bin() + "/../configs");
    EXPECT_EQ(first.facts.value("system"), "2");
    EXPECT_EQ(first.facts.value("cores"), "1");
    EXPECT_EQ(first.facts.value("cellsErrors"), "0");
    EXPECT_EQ(first.facts.value("project"), "yes");
    EXPECT_EQ(first.facts.value("zk_lib_cell"), "zk_lib_cell");
    EXPECT_EQ(first.facts.value("homeDir"), tree.userDir());
    EXPECT_EQ(first.facts.value("styles"), "Dark Neon,Dark,Fusion,Light");
    // Offscreen screens are 800 x 600.
    EXPECT_EQ(first.facts.value("screen"), "800x600");
    EXPECT_EQ(first.facts.value("iconSize"), "12x12");

    // The settings file of a first start, with the home folder offered for projects.
    EXPECT_EQ(first.facts.value("settingsFile"), tree.userDir() + "/user_settings.cfg");
    EXPECT_EQ(first.facts.value("style"), "Fusion");
    EXPECT_EQ(first.facts.value("language"), "0");
    EXPECT_EQ(first.facts.value("projectsDir"), tree.home());
    const QStringList settings = readText(tree.userDir() + "/user_settings.cfg").split('\n');
    // The size is asserted before the entries are read because at() must not go past the end of
    // the list.
    ASSERT_GE(settings.size(), 6);
    EXPECT_EQ(settings.at(0), "language=eng");
    EXPECT_EQ(settings.at(1), "defaultProjectsDir=" + tree.home());
    EXPECT_TRUE(settings.at(2).startsWith("editorFont=Courier,10,"));
    EXPECT_TRUE(settings.at(3).startsWith("applicationFont="));
    EXPECT_TRUE(settings.at(4).startsWith("consoleFont=Courier,10,"));
    EXPECT_EQ(settings.at(5), "applicationStyle=Fusion");

    // No history yet: the older file name, created empty.
    EXPECT_EQ(first.facts.value("historyFile"), tree.userDir() + "/history.hst");
    EXPECT_TRUE(QFileInfo(tree.userDir() + "/history.hst").isFile());
    EXPECT_EQ(first.facts.value("history"), "0");

    // The next start reads the settings and leaves the file as it is.
    const QString written = "language=rus # Russian UI\napplicationStyle=Dark\ndefaultProjectsDir=/work/language_course\n";
    // The text is unlike what a first start writes: the keys are in another order, the fonts are
    // absent, one line ends in a comment, and the projects folder has "language" in its name. The
    // reader must still take "rus" as 1 and return the whole folder name.
    writeText(tree.userDir() + "/user_settings.cfg", written);
    const ProbeRun second = tree.run();
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_EQ(second.facts.value("language"), "1");
    EXPECT_EQ(second.facts.value("style"), "Dark");
    EXPECT_EQ(second.facts.value("projectsDir"), "/work/language_course");
    // The comment and the absent font keys must survive, which shows that a start does not write
    // the settings back over an existing file.
    EXPECT_EQ(readText(tree.userDir() + "/user_settings.cfg"), written);
}

TEST(Startup, ConfigurationSearchOrder)
{
    // An empty project block is enough for a start to end with code 0.
    const QString core = QStringLiteral("project C {\n}\n");
    struct Case {
        const char* file;            // relative to the installation root
        const char* expectedFile;    // relative to the program folder
        const char* expectedDir;
    };
    // In the last case the directory is empty because the configuration lies beside the program,
    // so configDir is the program folder itself.
    const Case cases[] = {
        {"configs/config.ini", "/../configs/config.ini", "/../configs"},
        {"bin/configs/config.ini", "/configs/config.ini", "/configs"},
        {"bin/config.ini", "/config.ini", ""},
    };
    for (const Case& c : cases) {
        // Each case has a fresh tree holding a single configuration file, so the file found can
        // only be the one the case names. The demo is not copied, as it would bring its own
        // configs/config.ini.
        InstallTree tree;
        tree.installProbe();
        writeText(tree.inst() + "/" + c.file, core);
        const ProbeRun run = tree.run();
        ASSERT_EQ(run.code, 0) << c.file << run.err.toStdString();
        EXPECT_EQ(run.facts.value("configFile"), tree.bin() + c.expectedFile) << c.file;
        EXPECT_EQ(run.facts.value("configDir"), tree.bin() + c.expectedDir) << c.file;
    }
}

TEST(Startup, NoConfigurationEndsWithStatusOne)
{
    InstallTree tree;
    tree.installProbe();
    const ProbeRun run = tree.run();
    EXPECT_EQ(run.code, 1);
    // The whole dialog line is compared, so the text must end at the path, without a closing tag.
    // It has the uncleaned path, while the advice below uses the cleaned one.
    const QString text = "File doesn't exist: <br><b>" + tree.bin() + "/../configs/config.ini";
    EXPECT_EQ(run.dialogs(), QStringList{"1 Error | " + text});   // a box with details
    // The box's details and the exit line say how to start the program; the
    // exit line is plain text.
    const QString advice = "startup_probe reads the configuration of its installation from configs/config.ini in "
                           "the folder above its own folder (" + QDir::cleanPath(tree.bin() + "/..")
                         + "). Start it from the bin folder of an installation;";
    EXPECT_TRUE(run.err.contains("DETAILS " + advice)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("FATAL 1 startup_probe: the configuration file "
                                 + QDir::cleanPath(tree.bin() + "/../configs/config.ini") + " does not exist.\n"
                                 + advice))
        << run.err.toStdString();
    // The per-user folder exists before the configuration is looked for.
    EXPECT_TRUE(QFileInfo(tree.userDir()).isDir());
}

TEST(Startup, PerUserFolderThatCannotBeCreatedEndsWithStatusOne)
{
    InstallTree tree;
    // The configuration is complete here, so the home folder is the only thing that can stop the
    // start.
    tree.copyDemo();
    tree.installProbe();
    // A plain file as HOME makes creating a folder below it fail for every user, root included,
    // which taking away write permission would not do.
    const QString notAFolder = tree.dir.filePath("plain-file");
    writeText(notAFolder, "x");
    const ProbeRun run = tree.run({}, notAFolder);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.dialogs(),
              QStringList{"0 Error | Unable to create the directory: <br><b>" + notAFolder + "/TERRANT</b>"});
}

TEST(Startup, CellsMessageLibraryCheckAndASecondProgramsSteps)
{
    InstallTree tree;
    tree.copyDemo();
    tree.installProbe();
    const QString defines = tree.inst() + "/configs/k1_cells.def";
    // An empty cell is put in front of DFF, a cell that no library defines. The old text is read
    // completely before writeText truncates the same file.
    writeText(defines, readText(defines).replace("    cell DFF {", "    cell MISSING {\n    }\n    cell DFF {"));
    ASSERT_TRUE(QFile::remove(tree.inst() + "/configs/lib/k1_le.lib"));

    const ProbeRun terrant = tree.run();
    ASSERT_EQ(terrant.code, 0) << terrant.err.toStdString();
    const QStringList dialogs = terrant.dialogs();
    ASSERT_EQ(dialogs.size(), 2) << terrant.err.toStdString();
    EXPECT_EQ(dialogs.at(0),
              "1 Warning | Cells from configuration files don't have a corresponding library definition.");
    EXPECT_EQ(dialogs.at(1), "1 Warning | Can't access some files.<br><br>");
    // Line breaks inside the details are printed as a backslash and an n, so each box's details
    // fill one output line. The real line break at the end of the expected text shows that MISSING
    // is the only cell listed.
    EXPECT_TRUE(terrant.err.contains("DETAILS " + tree.inst() + "/configs/k1_cells.def\\n--\"MISSING\"\\n\n"))
        << terrant.err.toStdString();
    EXPECT_TRUE(terrant.err.contains("DETAILS k1_le.lib:\\n" + tree.inst() + "/configs/lib/k1_le.lib"));
    EXPECT_EQ(terrant.facts.value("cellsErrors"), "1");

    // A program whose start-up registers no cell-library commands, shows no
    // cells message and keeps its own settings and window-state files.
    QFile::remove(tree.userDir() + "/user_settings.cfg");
    const ProbeRun second = tree.run({"second"});
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_EQ(second.dialogs(), QStringList{"1 Warning | Can't access some files.<br><br>"});
    EXPECT_EQ(second.facts.value("zk_lib_cell"), "");
    // Without zk_lib_cell each of the three library files fails at its first
    // cell: three entries besides the cell-defines file's.
    EXPECT_EQ(second.facts.value("cellsErrors"), "4");
    EXPECT_EQ(second.facts.value("settingsFile"), tree.userDir() + "/user_settings_p.cfg");
    EXPECT_EQ(second.facts.value("windowStateFile"), tree.userDir() + "/win_state_p.ws");
    EXPECT_TRUE(QFileInfo(tree.userDir() + "/user_settings_p.cfg").isFile());
    EXPECT_FALSE(QFileInfo(tree.userDir() + "/user_settings.cfg").exists());
}

// A FIFO or a folder where a per-user file belongs: the program starts,
// names the file, keeps the user's other settings and leaves the path alone.
TEST(Startup, AFifoOrAFolderInPlaceOfAPerUserFile)
{
    for (const char* kind : {"FIFO", "folder"}) {
        for (const char* name : {"history.json", "user_settings.cfg"}) {
            SCOPED_TRACE(std::string(kind) + " " + name);
            InstallTree tree;
            tree.copyDemo();
            tree.installProbe();
            // Both files start out with values that differ from the defaults: language 1 instead
            // of 0, and one project in the history instead of none. The file that is left intact
            // can then be seen to have been read.
            writeText(tree.userDir() + "/user_settings.cfg", "language=rus\napplicationStyle=Fusion\n");
            writeText(tree.userDir() + "/history.json",
                      "{\"projects\": [{\"path\": \"/p/demo.zkprj\", \"chip\": \"K1C100\"}]}");
            const QString bad = tree.userDir() + "/" + name;
            // The regular file has to go first, because neither mkfifo nor mkpath can put
            // something else in its place.
            QFile::remove(bad);
            // The name is wrapped in QByteArray to compare the text; comparing two char pointers
            // would compare addresses.
            if (QByteArray(kind) == "FIFO")
                ASSERT_EQ(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
            else
                ASSERT_TRUE(QDir().mkpath(bad));

            // Opening a FIFO for reading blocks until a writer appears, and none does here. A
            // program that opened it that way would run into the time limit, and the check for
            // code 0 would fail.
            const ProbeRun run = tree.run();
            ASSERT_EQ(run.code, 0) << run.err.toStdString();
            const QString reason = QByteArray(kind) == "FIFO" ? "Is a FIFO, not a regular file" : "Is a directory";
            // The history's warning comes in the language the settings chose.
            const QStringList named = run.dialogs().filter("<b>" + bad + "</b><br>" + reason);
            // Exactly one box may name the path with its reason, so a second warning about the
            // same file fails the test too.
            EXPECT_EQ(named.size(), 1) << run.err.toStdString();
            // value(0) gives an empty string when the list is empty, so this line fails normally
            // even though the size check above does not stop the test. Broken settings are
            // reported in English because their language could not be read.
            EXPECT_TRUE(named.value(0).startsWith(QByteArray(name) == "history.json"
                                                      ? "0 Внимание | Не удается прочитать файл: <br><b>"
                                                      : "0 Warning | Can't read the file: <br><b>"))
                << run.err.toStdString();
            if (QByteArray(name) == "history.json") {
                EXPECT_EQ(run.facts.value("language"), "1");
                EXPECT_EQ(run.facts.value("history"), "0");
            } else {
                EXPECT_EQ(run.facts.value("history"), "1");
                EXPECT_EQ(run.facts.value("language"), "0");
            }
            // A FIFO exists but is no regular file, so these two properties together show that it
            // was not replaced by a newly written file.
            const QFileInfo after(bad);
            EXPECT_TRUE(QByteArray(kind) == "FIFO" ? after.isFile() == false && after.exists() : after.isDir());
        }
    }
}

// Broken installation files: a FIFO where an included configuration file or
// the cell-defines file belongs is named and skipped; a configuration of
// binary junk ends the start with a message. Nothing waits.
TEST(Startup, MalformedConfigurationFiles)
{
    {
        InstallTree tree;
        tree.copyDemo();
        tree.installProbe();
        for (const char* name : {"tools.ini", "k1_cells.def"}) {
            const QString path = tree.inst() + "/configs/" + name;
            QFile::remove(path);
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        const ProbeRun run = tree.run();
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.dialogs().contains("0 Error | Can't read the file: <br><b>" + tree.inst()
                                           + "/configs/tools.ini</b><br>Is a FIFO, not a regular file"))
            << run.err.toStdString();
        // The unreadable cell-defines file is listed like a library file that is absent: its name,
        // a line break, then its full path.
        EXPECT_TRUE(run.err.contains("k1_cells.def:\\n" + tree.inst() + "/configs/k1_cells.def")) << run.err.toStdString();
    }
    {
        InstallTree tree;
        tree.copyDemo();
        tree.installProbe();
        // The bytes are written straight to the file because writeText takes a QString, and a
        // round trip through UTF-8 would change them.
        QFile config(tree.inst() + "/configs/config.ini");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray junk(8192, '\0');
        quint32 seed = 1;
        for (char& byte : junk) {
            // A fixed seed gives the same 8192 bytes in each run, so a failure can be repeated.
            // The unsigned 32-bit product wraps around by definition. The top byte is used because
            // the low bits of such a generator repeat quickly: the first step gives 1103527590,
            // whose top byte is 65.
            seed = seed * 1103515245u + 12345u;
            byte = char(seed >> 24);
        }
        config.write(junk);
        // The file object is still in scope when the probe starts, so it must be closed here for
        // the buffered bytes to reach the disk.
        config.close();
        const ProbeRun run = tree.run();
        EXPECT_EQ(run.code, 1) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains("FATAL 1")) << run.err.toStdString();
    }
}

// Broken installations: each start names the file, the line where there is
// one, and the reason, beside the message of its kind.
TEST(Startup, BrokenInstallationsNameTheFileAndTheReason)
{
    const QByteArray demo = readText(sourcePath("/demo/configs/config.ini")).toUtf8();
    const QList<QByteArray> demoLines = demo.split('\n');
    // 1-based line of the demo configuration that is exactly `text`.
    auto lineOf = [&demoLines](const QByteArray& text) { return demoLines.indexOf(text) + 1; };
    // The demo configuration up to and with the line `text`.
    auto cutAfter = [&demo](const QByteArray& text) { return demo.left(demo.indexOf(text + "\n") + text.size() + 1); };

    // One broken installation and what its start must show. The function is called on a complete
    // copy of the demo just before the probe runs. The dialog must equal a whole line, each entry
    // of named must occur somewhere in the error output, and facts may be left out.
    struct Case {
        const char* name;
        std::function<void(InstallTree&)> breakIt;
        int code;
        QString dialog;        // "<kind> <title> | <text>", paths as @CONFIG@, @HOME@
        QStringList named;     // in the details: the file, the line, the reason
        QMap<QString, QString> facts = {}; // what the probe found, paths as @CONFIG@
    };
    // The demo configuration with a NUL byte put at `offset` after the line start `text`.
    auto withNul = [&demo](const QByteArray& text, int offset) {
        // The returned function is called later, in the loop over the cases, so it holds its own
        // copies of text and offset, which are gone by then. The demo bytes outlive the loop and
        // are taken by reference.
        return [&demo, text, offset](InstallTree& t) {
            QByteArray bytes = demo;
            // One byte is replaced and none is added, so the line numbers taken from the intact
            // demo still hold. With "ghdl_exec" and offset 4 the underscore goes; with the
            // indented exec_path line and offset 16 it is the first slash of the path.
            bytes[bytes.indexOf(text) + offset] = '\0';
            QFile file(t.inst() + "/configs/config.ini");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        };
    };
    const QString nulLine = "the line holds a NUL byte (the file is binary or damaged); it is left out";
    const QString cutShort = "the block \"%1\" that starts here is not closed: the file ends first (cut short?)";
    // The first two cases differ in where the file ends. Cut before the project block, there is no
    // core and the start ends with 1; cut inside that block, the core is known and the start goes
    // on with a warning.
    const Case cases[] = {
        {"cut before the core",
         [&](InstallTree& t) { writeText(t.inst() + "/configs/config.ini", cutAfter("options_group timing {")); }, 1,
         "1 Error | There is no any Tesmor data loaded.",
         {QString("@CONFIG@, line %1: ").arg(lineOf("options_group timing {")) + cutShort.arg("options_group timing {"),
          "@CONFIG@: no \"project\" block defines a core"}},
        {"cut inside the core",
         [&](InstallTree& t) { writeText(t.inst() + "/configs/config.ini", cutAfter("    core_flows = LUT, LIB")); }, 0,
         "1 Warning | The installation configuration has damaged lines; the program uses what it could read.",
         {QString("@CONFIG@, line %1: ").arg(lineOf("project K1 {")) + cutShort.arg("project K1 {")}},
        // A line with a NUL byte is left out: its key is named and reads as
        // not set, never as a path holding the NUL.
        {"NUL byte in a key", withNul("ghdl_exec", 4), 0,
         "1 Warning | The installation configuration has damaged lines; the program uses what it could read.",
         {QString("@CONFIG@, line %1: %2: \"ghdl\u2400exec\" is read as not set")
              .arg(lineOf("ghdl_exec = ghdl"))
              .arg(nulLine)},
         {{"ghdlExec", ""}, {"icarusExec", "iverilog"}, {"compilers", "yosys:/usr/bin/yosys"}}},
        {"NUL byte in a path", withNul("    exec_path = /usr/bin/yosys", 16), 0,
         "1 Warning | The installation configuration has damaged lines; the program uses what it could read.",
         {QString("@CONFIG@, line %1: %2: \"exec_path\" is read as not set")
              .arg(lineOf("    exec_path = /usr/bin/yosys"))
              .arg(nulLine)},
         {{"ghdlExec", "ghdl"}, {"compilers", "yosys:"}}},
        {"folder",
         [](InstallTree& t) {
             // The file must be removed first, since mkpath can't create a folder where a file has
             // the name.
             QFile::remove(t.inst() + "/configs/config.ini");
             QDir().mkpath(t.inst() + "/configs/config.ini");
         },
         1, "0 Error | Can't read the file: <br><b>@CONFIG@</b><br>Is a directory", {}},
        {"broken Tcl library",
         [](InstallTree& t) {
             const QString tcl = t.inst() + "/configs/lib/k1_le.tcl";
             writeText(tcl, readText(tcl).replace("zk_lib_cell LUT4 LE {", "no_such_command LUT4\nzk_lib_cell LUT4 LE {"));
         },
         0, "1 Warning | Cells from configuration files don't have a corresponding library definition.",
         {"@INST@/configs/lib/k1_le.tcl\\nline 2: invalid command name \"no_such_command\"\\n@INST@/configs/k1_cells.def"}},
        {"binary user settings",
         [](InstallTree& t) {
             QFile file(t.userDir() + "/user_settings.cfg");
             // No start has run yet, so the per-user folder does not exist and must be made before
             // the file is opened.
             QDir().mkpath(t.userDir());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray("language=rus\napplicationStyle=Dark\n\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 45));
         },
         0,
         "1 Warning | The user settings can't be read: <br><b>@HOME@/user_settings.cfg</b><br>The file has been kept "
         "as: <br><b>@HOME@/user_settings.cfg.unreadable</b>",
         {"@HOME@/user_settings.cfg, line 3: the line is not UTF-8 text"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallTree tree;
        tree.copyDemo();
        tree.installProbe();
        c.breakIt(tree);
        // The placeholders are filled in here because the temporary paths are known only once the
        // case's tree exists. The text is taken by value, as replace changes the string it works
        // on.
        auto fill = [&tree](QString text) {
            return text.replace("@CONFIG@", tree.bin() + "/../configs/config.ini")
                .replace("@INST@", tree.inst())
                .replace("@HOME@", tree.userDir());
        };
        const ProbeRun run = tree.run();
        EXPECT_EQ(run.code, c.code) << run.err.toStdString();
        EXPECT_TRUE(run.dialogs().contains(fill(c.dialog))) << run.err.toStdString();
        for (const QString& named : c.named)
            EXPECT_TRUE(run.err.contains(fill(named))) << fill(named).toStdString() << "\n" << run.err.toStdString();
        for (auto fact = c.facts.cbegin(); fact != c.facts.cend(); ++fact)
            EXPECT_EQ(run.facts.value(fact.key()), fill(fact.value())) << fact.key().toStdString();
        // A key or path damaged by a NUL byte must not reach the printed facts with that byte in
        // it.
        EXPECT_FALSE(run.out.contains(QChar(0)));
        if (c.code != 0)
            EXPECT_TRUE(run.err.contains("FATAL 1")) << run.err.toStdString();
    }
}

// The settings file kept aside holds what was there; the new one is a first
// start's, and the next start reads it without a word.
TEST(Startup, BinarySettingsAreKeptAsideAndAFirstStartFollows)
{
    InstallTree tree;
    tree.copyDemo();
    tree.installProbe();
    // The literal is split after \x7f because the E that follows is a hex digit and would be read
    // as part of the escape. The 31 bytes are 10 of binary data and the 21 of the style setting,
    // without the final line break.
    const QByteArray junk("\x7f" "ELF\x02\x01\x01\0\0\0applicationStyle=Dark\n", 31);
    QDir().mkpath(tree.userDir());
    QFile file(tree.userDir() + "/user_settings.cfg");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(junk);
    file.close();
    const ProbeRun first = tree.run();
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_EQ(first.dialogs().size(), 1) << first.err.toStdString();
    // The damaged file asks for the style Dark, so Fusion shows that nothing was taken from it,
    // not even the readable part.
    EXPECT_EQ(first.facts.value("style"), "Fusion");
    QFile kept(tree.userDir() + "/user_settings.cfg.unreadable");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), junk);
    EXPECT_TRUE(readText(tree.userDir() + "/user_settings.cfg").contains("applicationStyle=Fusion\n"));
    // The second start runs on the settings the first one wrote, so the absence of dialogs shows
    // that the warning is not repeated.
    const ProbeRun second = tree.run();
    ASSERT_EQ(second.code, 0);
    EXPECT_EQ(second.dialogs(), QStringList());
}

} // namespace
