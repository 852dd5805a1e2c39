// Project history: the JSON file, the older line file, and the operations.
#include "../config/ConfigFixture.h"
#include "QtPrinters.h"
#include "FileAccessSupport.h"
#include "SaveFaultSupport.h"

#include "locale/Locale.h"
#include "programdata/HistoryData.h"
#include "programdata/SharedFileLock.h"
#include "programdata/UserData.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>

namespace {

// A file that can't be opened reads as empty text, so a missing file and an empty one look alike
// here; tests that need the difference ask QFile::exists.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Keeps the order of the list, so comparing with it checks the order as well as the members. An
// entry without a path shows as an empty string.
QStringList paths(const HistoryData& history)
{
    QStringList list;
    for (const HistoryUnit& unit : history.getHistory())
        list << unit.path();
    return list;
}

// Each test gets its own configuration tree and program data. The tree is declared first and so is
// destroyed last, after the data loaded from it.
class History : public ::testing::Test
{
protected:
    ConfigTree tree;
    std::unique_ptr<ProgramData> data;

    void SetUp() override
    {
        // X1 is the chip the tests rely on: an entry with it gets the core "C", while a chip not
        // set up here, such as "unknown" or "Z9", gets an empty core.
        data = tree.loadWithCore(QStringLiteral("chip X1 {\n    chip_project = C\n}\n"));
        // Whatever the loading reported is dropped, so the tests can count the reports of the
        // history alone.
        tree.reports.problems.clear();
    }

    QString file(const QString& name) const { return tree.path(name); }
};

TEST_F(History, FileIsTheIndentedSortedJsonOfTheList)
{
    HistoryData history(data.get(), file("history.json"));
    history.addUnit("/work/alu/alu.zkprj", "X1");
    history.addUnit("/work/Ядро #2/cpu.zkprj", "unknown");

    const QString text = readText(file("history.json"));
    // jq prints the file again with sorted keys and an indent of four. Equal output means the file
    // already has exactly that form, down to the last line break. The test needs jq on the PATH.
    QProcess jq;
    jq.start("jq", {"-S", "--indent", "4", ".", file("history.json")});
    ASSERT_TRUE(jq.waitForFinished(30000));
    ASSERT_EQ(jq.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(jq.readAllStandardOutput()), text);

    // Only the date is left open, as it is the time of the call. The name "alu" comes from the
    // path and the core "C" from the chip; the comma after the brace is there because a second
    // entry follows.
    const QRegularExpression entry(
        "        \\{\n"
        "            \"chip\": \"X1\",\n"
        "            \"core\": \"C\",\n"
        "            \"lastOpen\": \"\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\",\n"
        "            \"name\": \"alu\",\n"
        "            \"path\": \"/work/alu/alu.zkprj\"\n"
        "        \\},\n");
    EXPECT_TRUE(entry.match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(text.startsWith("{\n    \"projects\": [\n"));

    // The same list comes back, the "#" path whole and the unknown chip without core.
    HistoryData again(data.get(), file("history.json"));
    ASSERT_EQ(again.getHistory().size(), 2);
    EXPECT_EQ(again.getHistory().at(1).path(), "/work/Ядро #2/cpu.zkprj");
    EXPECT_EQ(again.getHistory().at(1).name(), "cpu");
    EXPECT_EQ(again.getHistory().at(1).coreName(), "");
    // The whole entry is compared as text, so the date has to survive the round trip too.
    EXPECT_EQ(again.getHistory().at(0).toString(), history.getHistory().at(0).toString());
    EXPECT_TRUE(tree.reports.problems.isEmpty());
}

TEST_F(History, AddingAgainMovesTheEntryToTheEnd)
{
    HistoryData history(data.get(), file("history.json"));
    // Paths 0 to 99 give 100 entries. Adding /p/0 again keeps the count at 100, makes /p/1 the
    // first and puts /p/0 last.
    for (int i = 0; i < 100; ++i)
        history.addUnit(QStringLiteral("/p/%1.zkprj").arg(i), "X1");
    history.addUnit("/p/0.zkprj", "X1");
    ASSERT_EQ(history.getHistory().size(), 100);
    EXPECT_EQ(history.getHistory().last().path(), "/p/0.zkprj");
    EXPECT_EQ(history.getHistory().first().path(), "/p/1.zkprj");

    // Names from either separator.
    history.addUnit("C:\\designs\\alu.zkprj", "X1");
    // A doubled and a trailing separator must not spoil the name. The two spellings are different
    // paths, so they stand side by side at 100 and 101.
    history.addUnit("/designs//alu.zkprj/", "X1");
    EXPECT_EQ(history.getHistory().at(100).name(), "alu");
    EXPECT_EQ(history.getHistory().at(101).name(), "alu");
}

TEST_F(History, RemoveAndSetChip)
{
    HistoryData history(data.get(), file("history.json"));
    history.addUnit("/a.zkprj", "unknown");
    history.addUnit("/b.zkprj", "X1");
    // Taken before the chip is changed: setChip must leave the date and the place in the list
    // alone, whereas addUnit moves an entry to the end.
    const QString date = history.getHistory().at(0).lastOpenDate();

    history.setChip("/a.zkprj", "X1");
    EXPECT_EQ(paths(history), QStringList({"/a.zkprj", "/b.zkprj"}));
    EXPECT_EQ(history.getHistory().at(0).chipName(), "X1");
    EXPECT_EQ(history.getHistory().at(0).coreName(), "C");
    EXPECT_EQ(history.getHistory().at(0).lastOpenDate(), date);

    // An unknown path writes nothing.
    QFile::remove(file("history.json"));
    // The file was deleted first, so any write at all would show by its being there again.
    history.setChip("/none.zkprj", "X1");
    EXPECT_FALSE(QFile::exists(file("history.json")));

    // removeUnit rewrites the file whether or not it found the path.
    EXPECT_EQ(history.removeUnit("/none.zkprj"), 0);
    EXPECT_TRUE(QFile::exists(file("history.json")));
    // The return value tells how many entries went. /b is still found in the file below although
    // the file was deleted in between, so the list in memory filled it again.
    EXPECT_EQ(history.removeUnit("/a.zkprj"), 1);
    EXPECT_EQ(paths(HistoryData(data.get(), file("history.json"))), QStringList{"/b.zkprj"});
    // The pattern would also catch a lock file or a copy set aside that was left behind.
    EXPECT_EQ(QDir(tree.root()).entryList({"history*"}), QStringList{"history.json"});
}

// Either argument being empty refuses the entry. Each refusal is reported on its own, hence two
// reports for two calls.
TEST_F(History, EmptyPathOrChipIsRefused)
{
    HistoryData history(data.get(), file("history.json"));
    history.addUnit("", "X1");
    history.addUnit("/a.zkprj", "");
    EXPECT_TRUE(history.getHistory().isEmpty());
    ASSERT_EQ(tree.reports.problems.size(), 2);
    EXPECT_EQ(tree.reports.problems.at(0).text, "Project can't be added to history.");
    EXPECT_EQ(tree.reports.problems.at(0).title, "Error");
}

TEST_F(History, LegacyFileIsReadAndReplacedOnTheFirstSave)
{
    // Five lines give three entries. The blank line and the one with only three marks are skipped;
    // text after a fifth mark is ignored, so the cpu path ends before "#extra"; the last line has
    // its four marks and is kept with an empty path.
    tree.write("history.hst",
               "#alu#01.02.2024 10:11:12#X1#/work/alu.zkprj\n"
               "\n"
               "  #only#three#marks  \n"
               "#cpu#02.02.2024 09:00:00#Z9#/work/cpu.zkprj#extra\n"
               "#short#date#X1#\n");
    HistoryData history(data.get(), file("history.hst"));
    ASSERT_EQ(history.getHistory().size(), 3);
    const HistoryUnit& alu = history.getHistory().at(0);
    EXPECT_EQ(alu.name(), "alu");
    EXPECT_EQ(alu.lastOpenDate(), "01.02.2024 10:11:12");
    EXPECT_EQ(alu.chipName(), "X1");
    EXPECT_EQ(alu.coreName(), "C");
    EXPECT_EQ(alu.path(), "/work/alu.zkprj");
    EXPECT_EQ(history.getHistory().at(1).path(), "/work/cpu.zkprj");
    // The old format has no core. It is found through the chip, and Z9 is not in the
    // configuration.
    EXPECT_EQ(history.getHistory().at(1).coreName(), "");
    // addUnit refuses an empty path, but reading a file lets one through.
    EXPECT_EQ(history.getHistory().at(2).path(), "");

    // The first save moves the history to the .json name beside the old file, which stays in
    // place. The object's own path changes with it, so later saves go to the new file.
    history.addUnit("/work/new.zkprj", "X1");
    EXPECT_EQ(history.getFilePath(), file("history.json"));
    EXPECT_TRUE(QFile::exists(file("history.hst")));
    HistoryData json(data.get(), file("history.json"));
    // Entries from the old file keep their order, the one without a path included, and the new one
    // comes last.
    EXPECT_EQ(paths(json), QStringList({"/work/alu.zkprj", "/work/cpu.zkprj", "", "/work/new.zkprj"}));
}

TEST_F(History, EntriesTolerateMissingAndForeignMembers)
{
    // A number where text belongs reads as empty text, and an item that is not an object becomes
    // an entry with empty fields. Neither is dropped, so three items give three entries.
    tree.write("history.json",
               "{\"other\": 1, \"projects\": [{\"name\": \"a\", \"chip\": 5, \"path\": \"/a\"}, 7, {}]}");
    HistoryData history(data.get(), file("history.json"));
    ASSERT_EQ(history.getHistory().size(), 3);
    EXPECT_EQ(history.getHistory().at(0).name(), "a");
    EXPECT_EQ(history.getHistory().at(0).chipName(), "");
    EXPECT_EQ(history.getHistory().at(1).toString(), "####");
    EXPECT_TRUE(tree.reports.problems.isEmpty());

    HistoryUnit unit(QJsonDocument::fromJson("{\"name\":\"n\",\"core\":\"K\"}").object());
    HistoryUnit sameButCore(QJsonDocument::fromJson("{\"name\":\"n\",\"core\":\"L\"}").object());
    // The core takes no part in the comparison: K and L differ, yet the units are equal.
    EXPECT_TRUE(unit == sameButCore);
}

TEST_F(History, UnreadableFileIsKeptAsideAndReported)
{
    // Cut off in the middle, so it can't be parsed.
    const QString broken = "{\"projects\": [ {\"name\": \"lost\"";
    tree.write("history.json", broken);
    // The first name for a copy is already taken, so the broken file must go to ".unreadable.1"
    // and this older copy must stay as it is.
    tree.write("history.json.unreadable", "older");
    {
        HistoryData history(data.get(), file("history.json"));
        EXPECT_TRUE(history.getHistory().isEmpty());
        // The report comes from the constructor, before anything is saved.
        ASSERT_EQ(tree.reports.problems.size(), 1);
        EXPECT_EQ(tree.reports.problems.at(0).title, "Warning");
        EXPECT_EQ(tree.reports.problems.at(0).text,
                  "The project history can't be read: <br><b>" + file("history.json")
                      + "</b><br>It has been kept as: <br><b>" + file("history.json.unreadable.1") + "</b>");
        history.addUnit("/a.zkprj", "X1");
    }
    // Checked after a save: the new history went to a fresh file and both older copies kept their
    // bytes.
    EXPECT_EQ(readText(file("history.json.unreadable.1")), broken);
    EXPECT_EQ(readText(file("history.json.unreadable")), "older");
    EXPECT_EQ(paths(HistoryData(data.get(), file("history.json"))), QStringList{"/a.zkprj"});

    // A document that is not an object is no history either; an empty file is.
    tree.write("history.json", "[1, 2]");
    HistoryData notAnObject(data.get(), file("history.json"));
    // With ".unreadable" and ".unreadable.1" both taken, the next free name ends in 2.
    EXPECT_TRUE(QFile::exists(file("history.json.unreadable.2")));
    tree.reports.problems.clear();
    tree.write("history.json", "  \n");
    // Blank text counts as an empty history: no report, and the file is not moved.
    HistoryData empty(data.get(), file("history.json"));
    EXPECT_TRUE(tree.reports.problems.isEmpty());
    EXPECT_TRUE(QFile::exists(file("history.json")));
}

TEST_F(History, MissingFileIsCreatedOrEndsTheProgram)
{
    HistoryData created(data.get(), file("history.hst"));
    EXPECT_TRUE(QFile::exists(file("history.hst")));
    EXPECT_TRUE(created.getHistory().isEmpty());

    // Turns a fatal exit into a FatalExitCalled exception, which leaves the constructor and lets
    // the test go on.
    FatalExitCatcher catcher;
    // The parent folders don't exist, so creating the file fails with ENOENT, whose text ends the
    // message.
    const QString impossible = file("no/such/folder/history.hst");
    try {
        HistoryData history(data.get(), impossible);
        FAIL() << "no fatal exit";
    } catch (const FatalExitCalled& exit) {
        EXPECT_EQ(exit.status, 1);
        EXPECT_EQ(exit.message, "Unable to create the file: <br><b>" + impossible + "</b><br>" + systemText(ENOENT));
    }
    // The failure also reaches the reporter as an error, besides the fatal exit.
    ASSERT_EQ(tree.reports.problems.size(), 1);
    EXPECT_EQ(tree.reports.problems.at(0).title, "Error");
}

// Under the preload library, every folder's sync failing (as at a first
// start in a settings folder on such a disk): the history made empty, a
// history save, a settings save and the window state each hold their new
// content and are one warning each that says so and why; no fatal exit.
TEST_F(History, SavesWithTheFolderUnsyncedAreWarningsUnderPreload)
{
    // Without the library the syncs would succeed and no warning would come, so the test stops
    // here.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("LD_PRELOAD")) << "the folder's sync fails through the preload library";
    // EIO is error 5 on Linux, the number given to PRELOAD_DIR_SYNC_ERRNO below.
    const QString why = QStringLiteral("its folder could not be synced (%1): the file was written, but may not "
                                       "survive a power cut")
                            .arg(systemText(EIO));
    const QString history = file("history.json");
    const QString settings = file("user_settings.cfg");
    // The window state goes to the per-user folder: made for the test and
    // removed after it.
    const QString stateFolder = QFileInfo(data->getWindowStateFilePath()).absolutePath();
    // True only when this test made the folder, so the cleanup never removes one that was there
    // before.
    const bool madeFolder = !QFileInfo::exists(stateFolder) && QDir().mkpath(stateFolder);
    // Runs on every way out of the test, also when an assertion returns early.
    const auto removeState = qScopeGuard([&] {
        QFile::remove(data->getWindowStateFilePath());
        if (madeFolder)
            QDir().rmdir(stateFolder);
    });
    FatalExitCatcher catcher;
    ::setenv("PRELOAD_DIR_SYNC_ERRNO", "5", 1);
    {
        // The order of these calls is the order of the expected warnings. The history appears
        // twice there: once for the empty file made by the constructor and once for addUnit.
        HistoryData made(data.get(), history);
        made.addUnit("/a.zkprj", "X1");
        UserData user(settings, data.get());
        user.setLanguage(QStringLiteral("rus"));
        data->saveWindowState(QByteArray("state"));
    }
    ::unsetenv("PRELOAD_DIR_SYNC_ERRNO");
    const QStringList expected{history, history, settings, data->getWindowStateFilePath()};
    ASSERT_EQ(tree.reports.problems.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tree.reports.problems.at(i).severity, Problem::Warning);
        EXPECT_EQ(tree.reports.problems.at(i).title, "Warning");
        EXPECT_EQ(tree.reports.problems.at(i).text, Locale().messages.FileSavedWithWarning12.arg(expected[i], why));
    }
    // A warning here must not mean lost content, so each file is read back.
    EXPECT_TRUE(readText(history).contains("/a.zkprj"));
    EXPECT_TRUE(readText(settings).contains("language=rus"));
    EXPECT_EQ(readText(data->getWindowStateFilePath()), "state");
}

TEST_F(History, FilesThatHoldNoHistoryAreSetAside)
{
    // Not one of them may be replaced by the next save.
    const QByteArray valid = "{\"projects\": [{\"path\": \"/kept.zkprj\", \"chip\": \"X1\"}]}";
    // Valid JSON without an array under "projects" is no history, nor is good text behind a NUL
    // byte. The lengths are given explicitly because a plain C string would end at the first NUL.
    const QList<QByteArray> cases = {"{}", "{\"projects\": 5}", "{\"projects\": {\"a\": 1}}", "{\"other\": []}",
                                     QByteArray(1, '\0') + valid, QByteArray("\0\0\0", 3)};
    int n = 0;
    for (const QByteArray& content : cases) {
        SCOPED_TRACE(n);
        // A name of its own for each case keeps ".unreadable" free, so no numbered copy is needed.
        const QString name = QStringLiteral("h%1.json").arg(n++);
        QFile out(file(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        tree.reports.problems.clear();
        HistoryData history(data.get(), file(name));
        EXPECT_TRUE(history.getHistory().isEmpty());
        ASSERT_EQ(tree.reports.problems.size(), 1);
        EXPECT_EQ(tree.reports.problems.at(0).title, "Warning");
        history.addUnit("/new.zkprj", "X1");
        QFile kept(file(name + ".unreadable"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // Compared as raw bytes, since a conversion to text could hide a change around the NULs.
        EXPECT_EQ(kept.readAll(), content);
        EXPECT_EQ(paths(HistoryData(data.get(), file(name))), QStringList{"/new.zkprj"});
    }
}

TEST_F(History, FileThatCannotBeReadIsNeverOverwritten)
{
    const QString text = "{\"projects\": [{\"path\": \"/kept.zkprj\", \"chip\": \"X1\"}]}";
    tree.write("history.json", text);
    {
        // Lives only in this block, so that the file can be read again for the check after it.
        WriteOnlyFile writeOnly(file("history.json"));
        ASSERT_TRUE(writeOnly.ok);
        HistoryData history(data.get(), file("history.json"));
        history.addUnit("/new.zkprj", "X1");
        history.removeUnit("/kept.zkprj");
        // The list in memory still follows both calls, though neither reaches the file.
        EXPECT_EQ(paths(history), QStringList{"/new.zkprj"});
    }
    EXPECT_EQ(readText(file("history.json")), text);
    // One report for the load and both changes together: the later saves are skipped without
    // another message.
    ASSERT_EQ(tree.reports.problems.size(), 1);
    EXPECT_EQ(tree.reports.problems.at(0).text, "Can't open file: <br><b>" + file("history.json") + "</b>");
}

TEST_F(History, TwoProgramsKeepEachOthersChanges)
{
    // Terrant and Varlo both hold the history loaded at their start.
    HistoryData terrant(data.get(), file("history.json"));
    // Both objects load before either adds, so each starts with an empty list.
    HistoryData varlo(data.get(), file("history.json"));
    terrant.addUnit("/a.zkprj", "X1");
    // Varlo's save takes in what the file holds by then, which is how /a gets into its list as
    // well as into the file.
    varlo.addUnit("/b.zkprj", "X1");
    EXPECT_EQ(paths(HistoryData(data.get(), file("history.json"))), QStringList({"/a.zkprj", "/b.zkprj"}));
    EXPECT_EQ(paths(varlo), QStringList({"/a.zkprj", "/b.zkprj"}));

    // Step by step the file holds a, b, c, then b, c once Varlo has removed /a, and last /b has
    // the chip X2. Terrant's older list must not bring /a back.
    terrant.addUnit("/c.zkprj", "X1");
    varlo.removeUnit("/a.zkprj");
    terrant.setChip("/b.zkprj", "X2");
    const HistoryData reread(data.get(), file("history.json"));
    EXPECT_EQ(paths(reread), QStringList({"/b.zkprj", "/c.zkprj"}));
    EXPECT_EQ(reread.getHistory().at(0).chipName(), "X2");
    EXPECT_FALSE(QFile::exists(file("history.json.lock")));
    EXPECT_TRUE(tree.reports.problems.isEmpty());
}

TEST_F(History, FailedSaveIsReported)
{
    QDir().mkpath(file("gone"));
    HistoryData history(data.get(), file("gone/history.json"));
    // Removed only after the constructor, which would otherwise meet the missing folder itself;
    // this way the save is what fails.
    QDir(file("gone")).removeRecursively();
    history.addUnit("/a.zkprj", "X1");
    ASSERT_EQ(tree.reports.problems.size(), 1);
    EXPECT_EQ(tree.reports.problems.at(0).title, "Error");
    EXPECT_TRUE(tree.reports.problems.at(0).text.startsWith("Unable to save the file: <br><b>" + file("gone/history.json")))
        << tree.reports.problems.at(0).text.toStdString();
}

// A lock of another machine: the save fails at once naming the lock file,
// the program and the host; one that has stood longer than any save takes
// is taken over with a warning.
TEST_F(History, LockOfAnotherMachine)
{
    HistoryData history(data.get(), file("history.json"));
    history.addUnit("/a.zkprj", "X1");
    const QString lockPath = file("history.json.lock");
    // The first three lines are the process number, program and host that the messages name. The
    // boot id is this machine's own, yet the lock still counts as a foreign one.
    const auto writeLock = [&](qint64 ageSeconds) {
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("4242\nterrant\nelsewhere\n0123456789abcdef\n" + QSysInfo::bootUniqueId() + '\n');
        // Written out before the time is set; a write left for the closing of the file would set
        // the modification time to now again.
        lock.flush();
        lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    };
    writeLock(0);
    tree.reports.problems.clear();
    history.addUnit("/b.zkprj", "X1");
    ASSERT_EQ(tree.reports.problems.size(), 1);
    EXPECT_EQ(tree.reports.problems.at(0).title, "Error");
    EXPECT_EQ(tree.reports.problems.at(0).text,
              QStringLiteral("Unable to save the file: <br><b>%1</b><br>The file is locked by the program terrant "
                             "(process 4242) on the host elsewhere. Its lock file: <b>%2</b>")
                  .arg(file("history.json"), lockPath));
    // Read from the disk: /b never got there.
    EXPECT_EQ(paths(HistoryData(data.get(), file("history.json"))), QStringList{"/a.zkprj"});

    // The warning's box comes once the lock is released: while it is open,
    // other programs save.
    bool lockFreeWhileWarned = false;
    // Tries the lock from inside the report without waiting. Were it still held by the save,
    // isLocked would be false. The temporary gives the lock back at the end of the statement.
    tree.reports.onReport = [&](const Problem&) {
        lockFreeWhileWarned = SharedFileLock(file("history.json"), 0).isLocked();
    };
    // 7200 seconds old, against 0 in the first case: the age alone decides between failing and
    // taking over.
    writeLock(2 * 3600);
    tree.reports.problems.clear();
    history.addUnit("/c.zkprj", "X1");
    // The callback refers to a local variable, so it is taken off once the save is done.
    tree.reports.onReport = nullptr;
    ASSERT_EQ(tree.reports.problems.size(), 1);
    EXPECT_TRUE(lockFreeWhileWarned);
    EXPECT_EQ(tree.reports.problems.at(0).title, "Warning");
    EXPECT_TRUE(tree.reports.problems.at(0).text.startsWith(QStringLiteral("The lock file <b>%1</b> of the program "
                                                                           "terrant (process 4242) on the host elsewhere")
                                                                .arg(lockPath)))
        << tree.reports.problems.at(0).text.toStdString();
    // The failed save's change stayed in memory only: the file gets the new one.
    EXPECT_EQ(paths(HistoryData(data.get(), file("history.json"))), QStringList({"/a.zkprj", "/c.zkprj"}));
    EXPECT_FALSE(QFile::exists(lockPath));
}

TEST_F(History, SavesUnderFaults)
{
    HistoryData history(data.get(), file("history.json"));
    // Each entry takes more than 64 bytes with its indented members, so eight of them make the
    // file longer than the 512 bytes set below.
    for (int i = 0; i < 8; ++i)
        history.addUnit(QStringLiteral("/projects/p%1/p%1.zkprj").arg(i), "X1");
    SavedFileKind kind;
    kind.path = file("history.json");
    // Success is read from the reports. They are cleared first, so that an earlier fault doesn't
    // count against this save.
    kind.save = [&] {
        tree.reports.problems.clear();
        history.save();
        return tree.reports.problems.isEmpty();
    };
    kind.lastError = [&] { return tree.reports.problems.isEmpty() ? QString() : tree.reports.problems.last().text; };
    kind.fullDiskBytes = 512;
    // Each text in the list describes one failure, and they are joined for the test's message.
    const QStringList failures = saveFaultFailures(kind);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

// A FIFO or a folder in the file's place: named with its kind, never waited
// on, never replaced; the history starts empty.
TEST_F(History, FifoOrFolderInPlaceOfTheFile)
{
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "folder");
        // Each kind gets a parent folder of its own, so the two rounds don't meet.
        const QString path = file(fifo ? "fifo/history.json" : "folder/history.json");
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            ASSERT_TRUE(QDir().mkpath(path));
        tree.reports.problems.clear();
        HistoryData history(data.get(), path);
        EXPECT_TRUE(history.getHistory().isEmpty());
        history.addUnit("/a.zkprj", "X1");
        // The load and the addUnit after it give one warning in all; the skipped save adds none.
        ASSERT_EQ(tree.reports.problems.size(), 1);
        EXPECT_EQ(tree.reports.problems.first().severity, Problem::Warning);
        EXPECT_EQ(tree.reports.problems.first().text,
                  "Can't read the file: <br><b>" + path + "</b><br>"
                      + (fifo ? "Is a FIFO, not a regular file" : "Is a directory"));
        EXPECT_FALSE(QFileInfo(path).isFile());
        // The thing in the file's place is still what it was: a folder in the second round, not a
        // folder in the first.
        EXPECT_NE(QFileInfo(path).isDir(), fifo);
    }
}

} // namespace
