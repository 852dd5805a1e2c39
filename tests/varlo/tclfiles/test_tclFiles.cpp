// Varlo's Tcl files: the header, the words names are written as, the
// placement and IP placement formats, and the atomic save. tclsh with stub
// commands is the oracle that the written files mean what was written.
#include "tclfiles/AtomicFile.h"
#include "tclfiles/FileHeader.h"
#include "tclfiles/PlacementWriter.h"
#include "tclfiles/TclWord.h"

#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "foundation/Rect.h"
#include "locale/Locale.h"
#include "placement/InstanceData.h"

#include "SaveFaultSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Day, month, hour, minute and second are single digits, so a lost leading zero shows up in any of
// them: 05.03.2024 / 07:08:09.
const QDateTime fixedTime(QDate(2024, 3, 5), QTime(7, 8, 9));

// Groups of cells with instances mapped straight onto them.
struct Chip {
    // Groups and instances are held through pointers, so the raw pointers that group() returns and
    // cell->instance keeps stay valid when a vector grows.
    std::vector<std::unique_ptr<CellsGroup>> groups;
    std::vector<std::unique_ptr<InstanceData>> instances;

    CellsGroup* group(const QString& type)
    {
        groups.push_back(std::make_unique<CellsGroup>(nullptr));
        groups.back()->type = type;
        return groups.back().get();
    }
    CellObject* cell(CellsGroup* group, const QString& name, const QString& instance = QString(),
                     InstanceType kind = INSTANCE_DEFAULT)
    {
        auto* data = new CellData();
        data->name = name;
        data->type = group->type;
        auto* cell = new CellObject(new Rect(0, 0, 1, 1), 1, data);
        group->addCell(cell);
        // Null and empty differ here: QString() leaves the cell without an instance, while ""
        // still makes one with an empty name, which the test of hostile names needs.
        if (!instance.isNull()) {
            instances.push_back(std::make_unique<InstanceData>());
            instances.back()->name = instance;
            instances.back()->instType = kind;
            cell->instance = instances.back().get();
        }
        return cell;
    }
    QList<CellsGroup*> list() const
    {
        // Keeps the order of creation, which is the order of the sections in the expected texts.
        // The pointers are borrowed and die with the Chip.
        QList<CellsGroup*> out;
        for (const auto& g : groups)
            out << g.get();
        return out;
    }
    ~Chip()
    {
        // Members are destroyed in reverse order, so the instances go before the groups. Clearing
        // the links first means no cell points at a freed instance while the groups are torn down.
        for (const auto& g : groups)
            for (CellObject* c : g->cells)
                c->instance = nullptr;
    }
};

QString expectedHeader(const QString& type, const QString& circuit)
{
    // Templates of 60 characters; the values start in column 21.
    const QString rule(60, '#');
    const QString blank = "###" + QString(57, ' ');
    // The spaces behind a value are fixed and do not shrink with its length: 20 characters up to
    // the value, "demo" and 38 spaces make 62, so a filled line can be longer than the rule.
    return QStringList{rule,
                       blank,
                       "###   Generated     Varlo v2.48.71" + QString(31, ' '),
                       "###   Date/Time     05.03.2024 / 07:08:09" + QString(33, ' '),
                       blank,
                       rule,
                       blank,
                       "###   File type     " + type + QString(38, ' '),
                       "###   Circuit       " + circuit + QString(38, ' '),
                       blank,
                       rule}
               .join('\n')
         + '\n';
}

// Sources `text` in tclsh with a zk_map_inst that records its words; one
// list {instance cell} per call, or the error.
QList<QStringList> sourcedByTclsh(const QByteArray& text, QString* error = nullptr)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("f.tcl"));
    file.open(QIODevice::WriteOnly);
    file.write(text);
    // Closing flushes the text to disk before tclsh, a separate process, sources it.
    file.close();
    QProcess tclsh;
    tclsh.start("tclsh8.6", QStringList());
    tclsh.waitForStarted();
    // This driver script goes in through standard input. The parameter args collects all words of
    // a call into one list, and each word is printed as hex, so a line feed, a bar or a non-ASCII
    // character in a name cannot upset the splitting below. The call zk_map_inst {u1} {LE_1} comes
    // out as 2|7531|4c455f31.
    tclsh.write("fconfigure stdout -encoding utf-8\n"
                "set calls {}\n"
                "proc zk_map_inst {args} { lappend ::calls $args }\n"
                "if {[catch {source -encoding utf-8 " + file.fileName().toUtf8() + "} e]} { puts ERROR:$e; exit }\n"
                "foreach c $calls { puts [llength $c]|[join [lmap w $c {binary encode hex [encoding convertto utf-8 $w]}] |] }\n"
                "exit\n");
    tclsh.closeWriteChannel();
    tclsh.waitForFinished(20000);
    QList<QStringList> calls;
    for (const QByteArray& line : tclsh.readAllStandardOutput().split('\n')) {
        if (line.startsWith("ERROR:")) {
            if (error)
                *error = QString::fromUtf8(line);
            continue;
        }
        if (line.isEmpty())
            continue;
        QList<QByteArray> parts = line.split('|');
        QStringList words;
        for (int i = 1; i < parts.size(); ++i)
            words << QString::fromUtf8(QByteArray::fromHex(parts[i]));
        // A call without words prints "0|", which splits into the count and one empty part that is
        // not a word. An empty word in a real call is kept, because the count is then above zero.
        if (parts[0].toInt() == 0)
            words.clear();
        calls << words;
    }
    return calls;
}

} // namespace

TEST(FileHeader, ElevenPaddedLinesWithValuesInColumn21)
{
    EXPECT_EQ(fileHeader(HEADER_PLACEMENT, "demo", fixedTime), expectedHeader("Placement file", "demo"));
    // Every kind's text; an unknown one leaves the value empty.
    const QList<QPair<int, QString>> kinds = {{HEADER_IP, "IP file"}, {HEADER_INOUT, "Inout file"},
                                               {HEADER_MACRO, "Macro file"}, {7, ""}};
    for (const auto& kind : kinds) {
        const QStringList lines = fileHeader(kind.first, "c", fixedTime).split('\n');
        // Eleven lines that each end in a line feed split into twelve entries, the last one empty.
        // The assertion also guards the index 7 below.
        ASSERT_EQ(lines.size(), 12);
        EXPECT_EQ(lines[7], "###   File type     " + kind.second + QString(38, ' ')) << kind.second.toStdString();
    }
    // Leading zeros everywhere, a 24-hour clock.
    const QString late = fileHeader(1, "c", QDateTime(QDate(987, 12, 31), QTime(23, 59, 1))).split('\n')[3];
    EXPECT_TRUE(late.startsWith("###   Date/Time     31.12.0987 / 23:59:01")) << late.toStdString();
}

TEST(FileHeader, CircuitNameWithLineBreakStaysInTheComment)
{
    // Tcl ends a comment at a line feed, and source reads a lone carriage return as a line end
    // too, so either one let through would turn what follows it into a command.
    QByteArray text = fileHeader(1, "x\nputs INJECTED\r", fixedTime).toUtf8();
    QString error;
    // If puts INJECTED ran, its output line would be read back as a call without words, and the
    // list would not be empty.
    EXPECT_TRUE(sourcedByTclsh(text, &error).isEmpty());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(text.count('\n'), 11);
}

TEST(TclWord, OrdinaryNamesBracedOthersQuotedAsTclReadsThem)
{
    EXPECT_EQ(tclWord("u1"), "{u1}");
    EXPECT_EQ(tclWord(""), "{}");
    // Between braces Tcl substitutes no variable or command and does not split at blanks, so
    // backslash, brackets and the trailing space arrive as they are.
    EXPECT_EQ(tclWord("\\a.b[3] "), "{\\a.b[3] }");
    EXPECT_EQ(tclWord("a $b [c] \"d\";"), "{a $b [c] \"d\";}");
    // {x}} would close at its first closing brace and leave a stray one behind, and in {end\} the
    // backslash would keep the last brace from closing the word. These two checks only rule out
    // plain bracing; the test of hostile names checks what Tcl reads instead.
    EXPECT_NE(tclWord("x}"), "{x}}");
    EXPECT_NE(tclWord("end\\"), "{end\\}");
}

TEST(PlacementWriter, GroupsCellsAndPinPlannerPrefix)
{
    Chip chip;
    CellsGroup* le = chip.group("LE");
    chip.cell(le, "LE_1", "u1");
    chip.cell(le, "LE_2");
    chip.cell(le, "LE_3", "u3");
    CellsGroup* ram = chip.group("RAM");
    chip.cell(ram, "RAM_1");
    chip.group("EMPTY");
    CellsGroup* io = chip.group("IO");
    chip.cell(io, "IO_1", "pin");

    PlacementFileSettings settings;
    settings.circuitName = "demo";
    settings.when = fixedTime;
    // A cell without an instance, such as LE_2, gets no line. RAM keeps its heading because it has
    // a cell, though nothing follows it, while EMPTY has no cells and gets no heading.
    const QString body = "#LE:\n"
                         "zk_map_inst {u1} {LE_1}\n"
                         "zk_map_inst {u3} {LE_3}\n"
                         "#RAM:\n"
                         "#IO:\n"
                         "zk_map_inst {pin} {IO_1}\n"
                         "###END\n";
    const QString header = fileHeader(HEADER_PLACEMENT, "demo", fixedTime);
    EXPECT_EQ(QString::fromUtf8(placementFileText(chip.list(), settings)), header + body);

    // Only IO types listed for the chip take the prefix, and only in the
    // pin planner.
    settings.ioTypes = QStringList{"IO"};
    EXPECT_EQ(QString::fromUtf8(placementFileText(chip.list(), settings)), header + body);
    settings.pinPlanner = true;
    QString prefixed = body;
    // The prefix belongs to the instance name alone; the cell name IO_1 stays as it is.
    prefixed.replace("{pin}", "{ZK_BUF_pin}");
    EXPECT_EQ(QString::fromUtf8(placementFileText(chip.list(), settings)), header + prefixed);
    // Types are compared with case: "io" does not match the group type "IO", so the prefix is gone
    // although the pin planner is still on.
    settings.ioTypes = QStringList{"io"};
    EXPECT_EQ(QString::fromUtf8(placementFileText(chip.list(), settings)), header + body);
}

TEST(PlacementWriter, HostileNamesReachTheCommandUnchanged)
{
    // The names attack plain quoting in different ways: a brace that closes too early or not at
    // all, variable and command substitution, blanks, a backslash at the end. A backslash before a
    // line feed is special, since Tcl turns the pair into a space even inside braces. If [exit 3]
    // were run, tclsh would end before printing a call.
    const QStringList names = {"\\a.b[3] ",
                               "x} ; puts INJECTED ;#",
                               "{",
                               "}",
                               "\"q\"",
                               "$env(HOME)",
                               "[exit 3]",
                               "a b\tc",
                               "end\\",
                               "line\nbreak",
                               "\\\n",
                               "#hash",
                               "",
                               // Braces cannot hold these: written bare, with
                               // nothing substituted.
                               "}$env(HOME)",
                               "x}[exit 3]",
                               "{[pwd]",
                               QString::fromUtf8("\xc3\xbc-\xe2\x82\xac")};
    Chip chip;
    CellsGroup* group = chip.group("LE");
    QList<QStringList> expected;
    for (int i = 0; i < names.size(); ++i) {
        // The shift by 5 sends the same strings through the second word as well, beside a
        // different first word. With 17 names, entry 0 gets $env(HOME)c and entry 12 wraps round
        // to names[0]. The added c keeps a cell name from being empty.
        const QString cellName = names[(i + 5) % names.size()] + "c";
        chip.cell(group, cellName, names[i]);
        expected << QStringList{names[i], cellName};
    }
    PlacementFileSettings settings;
    settings.circuitName = "c";
    settings.when = fixedTime;
    const QByteArray text = placementFileText(chip.list(), settings);
    QString error;
    EXPECT_EQ(sourcedByTclsh(text, &error), expected);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // One line per command: the header, the comment, the lines, the end.
    EXPECT_EQ(text.count('\n'), 11 + 1 + names.size() + 1);
}

TEST(PlacementWriter, IpFileHoldsOnlyComponents)
{
    Chip chip;
    CellsGroup* le = chip.group("LE");
    chip.cell(le, "LE_1", "u1");
    chip.cell(le, "LE_2", "ip.c0", INSTANCE_SOFT_IP_COMPONENT);
    // Being related to an IP is not enough: the INSTANCE_IP entry "ip" below and this united
    // instance are both left out, and only INSTANCE_SOFT_IP_COMPONENT gets a line.
    chip.cell(le, "LE_3", "un", INSTANCE_UNITED);
    CellsGroup* ram = chip.group("RAM");
    chip.cell(ram, "RAM_1", "ip.mem", INSTANCE_SOFT_IP_COMPONENT);
    chip.cell(ram, "RAM_2", "ip", INSTANCE_IP);
    chip.group("EMPTY");
    EXPECT_EQ(QString::fromUtf8(ipPlacementFileText(chip.list(), "demo", fixedTime)),
              fileHeader(HEADER_IP, "demo", fixedTime)
                  + "#LE:\nzk_map_inst {ip.c0} {LE_2}\n#RAM:\nzk_map_inst {ip.mem} {RAM_1}\n###END\n");

    Chip plain;
    // The heading depends on the group having cells, not on a component among them, so #LE: is
    // still written here.
    plain.cell(plain.group("LE"), "LE_1", "u1");
    EXPECT_EQ(QString::fromUtf8(ipPlacementFileText(plain.list(), "demo", fixedTime)),
              fileHeader(HEADER_IP, "demo", fixedTime) + "#LE:\n###END\n");
}

TEST(AtomicFile, ReplacesWholeOrKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.place.tcl");
    ASSERT_TRUE(writeFileAtomically(path, "old\n"));
    ASSERT_TRUE(writeFileAtomically(path, "new\n"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "new\n");
    // Hidden is included so that a leftover temporary file with a leading dot would be listed too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.place.tcl"});

    // A folder where the file belongs, a folder that does not exist, no
    // name: refused with a reason, nothing written.
    QString error;
    for (const QString& bad : {dir.path(), dir.filePath("none/p.tcl"), QString()}) {
        // Without this, the reason left by an earlier round would satisfy the check for a reason
        // below.
        error.clear();
        EXPECT_FALSE(writeFileAtomically(bad, "x", &error)) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    // Dirs is added because a refused save must not create the missing folder "none" either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"p.place.tcl"});
}

// The text of the box a save shows says what happened, with the reason: a
// file that cannot be opened for writing, a write that failed (a full disk),
// a writable file in a folder the user may not write (the folder is why).
// Each keeps the old file and leaves nothing in the folder.
TEST(AtomicFile, BoxTextSaysWhatHappened)
{
    QTemporaryDir dir;
    const Locale english;
    const LocaleMessages& m = english.messages;
    // 24 bytes times 8000 is 192000 bytes, far above the limit of 1024 set for the full disk case.
    const QByteArray large = QByteArray("zk_map_inst u1 le_X0_Y0\n").repeated(8000);
    struct Case {
        const char* name;
        QString path;
        std::function<QString(const QString& path)> text;
    };
    const QString folderTarget = dir.filePath("folder.place.tcl");
    ASSERT_TRUE(QDir().mkpath(folderTarget));
    const QString shut = dir.filePath("shut");
    ASSERT_TRUE(QDir().mkpath(shut));
    // A failed open puts the system's reason behind a <br>, while a failed write takes path and
    // reason as two arguments of one message. The lambdas hold references to locals of this test,
    // so the cases must not outlive it.
    const QList<Case> cases = {
        {"a folder where the file belongs", folderTarget,
         [&](const QString& p) { return m.CannotOpenFile1.arg(p) + "<br>" + systemText(EISDIR); }},
        {"a folder that does not exist", dir.filePath("none/x.place.tcl"),
         [&](const QString& p) { return m.CannotOpenFile1.arg(p) + "<br>" + systemText(ENOENT); }},
        {"full disk", dir.filePath("full.place.tcl"),
         [&](const QString& p) { return m.FileCannotBeSaved12.arg(p, systemText(EFBIG)); }},
        {"a writable file in a folder the user may not write", shut + "/top.place.tcl",
         [&](const QString& p) {
             return m.CannotOpenFile1.arg(p) + "<br>" + systemText(EACCES)
                  + ": this user may not write the folder " + shut
                  + ", where a save first makes its temporary copy of the file; get write permission on the folder, "
                    "or save the file in another folder";
         }},
    };
    // Both files must exist before "shut" loses its write permission, since creating a file needs
    // it. Their old content is what the failed saves have to preserve.
    for (const char* existing : {"full.place.tcl", "shut/top.place.tcl"}) {
        QFile file(dir.filePath(existing));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old\n");
    }
    AsOrdinaryUser::hand(dir.path(), 0777);
    AsOrdinaryUser::hand(shut + "/top.place.tcl", 0666);
    // With 0666 on the file and 0555 on its folder, the file itself could be opened for writing,
    // but no temporary copy can be created beside it.
    AsOrdinaryUser::hand(shut, 0555);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = fileBytes(c.path);
        const QStringList entries = folderEntries(QFileInfo(c.path).absolutePath());
        // Starts as true, so the check below passes only if the save itself reports the failure.
        bool written = true;
        QString text;
        if (QString::fromLatin1(c.name) == QLatin1String("full disk")) {
            // A limit on the file size plays the full disk, which is why the expected reason is
            // EFBIG. The limit lives only in this block and is gone before the results are
            // compared.
            FileSizeLimit limit(1024);
            text = saveForBox(m, c.path, large, &written);
        } else {
            // Permission bits do not hold back root, so the case of the shut folder needs an
            // ordinary user to fail as expected.
            AsOrdinaryUser user;
            text = saveForBox(m, c.path, large, &written);
        }
        EXPECT_EQ(text, c.text(c.path));
        EXPECT_FALSE(written);
        EXPECT_EQ(fileBytes(c.path), before);
        EXPECT_EQ(folderEntries(QFileInfo(c.path).absolutePath()), entries);
    }
    // Deleting a file needs write permission on its folder, so this lets the temporary folder be
    // removed at the end.
    AsOrdinaryUser::hand(shut, 0777);
    bool written = false;
    // The path and data that failed under the limit now save, and an empty text means there is
    // nothing to show.
    EXPECT_EQ(saveForBox(m, dir.filePath("full.place.tcl"), large, &written), QString());
    EXPECT_TRUE(written);
}
