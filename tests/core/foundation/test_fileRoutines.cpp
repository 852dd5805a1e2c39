// The save routine (AtomicFileWriter) under faults, and the open routine
// (regular files only) on what may stand at a path instead of a file.
#include "filesafety/InterruptedWrite.h"
#include "foundation/AtomicFileWriter.h"
#include "foundation/RegularFile.h"
#include "foundation/TextLines.h"
#include "foundation/utils.h"

#include "MarkedWritesSupport.h"
#include "OwnershipSupport.h"
#include "RootSupport.h"
#include "SaveFaultSupport.h"
#include "StoppedSaveSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <tcl.h>

#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

namespace {

class FileRoutines : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    const QByteArray old = QByteArray("module top;\nendmodule\n").repeated(20);

    QString path(const QString& name) const { return tmp.filePath(name); }

    QString makeOld(const QString& name)
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
        return path(name);
    }
};

// Whether the test runs under the preload library, which gives the faults
// of the cases below (see tests/support/NoLocksPreload.c).
bool preloaded()
{
    return !qEnvironmentVariableIsEmpty("LD_PRELOAD");
}

// The save temporaries in `folder`: ".<name>.<writer>-<random>.tmp".
QStringList saveTemporaries(const QString& folder)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.[0-9a-f]{12}-[0-9a-f]{8}-[0-9a-f]{8}-\\d+-\\d+-[0-9a-f]{16}\\.tmp$"));
    QStringList names;
    for (const QString& entry : folderEntries(folder))
        if (pattern.match(entry).hasMatch())
            names << entry;
    return names;
}

TEST_F(FileRoutines, SaveReplacesTheFileWholeKeepingItsModeAndLink)
{
    const QString real = makeOld("real/top.v");
    ::chmod(QFile::encodeName(real).constData(), 0640);
    ASSERT_TRUE(QFile::link(QStringLiteral("real/top.v"), path("link.v")));
    QString reason;
    ASSERT_TRUE(AtomicFileWriter::save(path("link.v"), "new text\n", &reason)) << reason.toStdString();
    EXPECT_TRUE(QFileInfo(path("link.v")).isSymLink());
    EXPECT_EQ(fileBytes(real), "new text\n");
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(folderEntries(path("real")), QStringList{"top.v"});
    EXPECT_EQ(folderEntries(tmp.path()), QStringList({"link.v", "real"}));

    // A new file takes the usual mode (0666 less the umask).
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(AtomicFileWriter::save(path("fresh.txt"), "x"));
    ::umask(mask);
    ASSERT_EQ(::stat(QFile::encodeName(path("fresh.txt")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// Each fault: the old file stays byte for byte, no temporary is left, and
// the reason is the system's text (for a writable file in a folder the user
// may not write, that the folder is why).
TEST_F(FileRoutines, FailedSavesKeepTheOldFileAndLeaveNothing)
{
    const QByteArray large = QByteArray("always @(posedge clk) q <= d;\n").repeated(40000);
    struct Case {
        const char* name;
        std::function<void(const QString& target)> prepare;
        bool asUser;
        int errnum;
    };
    const QList<Case> cases = {
        {"full disk", [](const QString&) {}, false, EFBIG},
        {"read-only target",
         [](const QString& target) {
             AsOrdinaryUser::hand(QFileInfo(target).absolutePath(), 0777);
             AsOrdinaryUser::hand(target, 0444);
         },
         true, EACCES},
        {"read-only folder",
         [](const QString& target) {
             AsOrdinaryUser::hand(target, 0666); // group- and world-writable
             AsOrdinaryUser::hand(QFileInfo(target).absolutePath(), 0555);
         },
         true, EACCES},
        {"target is a folder", [](const QString& target) {
             QFile::remove(target);
             QDir().mkpath(target);
         },
         false, EISDIR},
    };
    AsOrdinaryUser::hand(tmp.path(), 0777);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString::fromLatin1(c.name).replace(' ', '_'));
        const QString target = makeOld(QFileInfo(folder).fileName() + QStringLiteral("/top.v"));
        c.prepare(target);
        const QStringList before = folderEntries(folder);
        QString reason;
        bool saved;
        if (c.errnum == EFBIG) {
            FileSizeLimit limit(64 * 1024);
            saved = AtomicFileWriter::save(target, large, &reason);
        } else if (c.asUser) {
            AsOrdinaryUser user;
            saved = AtomicFileWriter::save(target, large, &reason);
        } else {
            saved = AtomicFileWriter::save(target, large, &reason);
        }
        EXPECT_FALSE(saved);
        // A folder the user may not write is named as the reason, with
        // what to do.
        const QString why = QString::fromLatin1(c.name) == QLatin1String("read-only folder")
                              ? systemText(EACCES) + QStringLiteral(": this user may not write the folder ") + folder
                                    + QStringLiteral(", where a save first makes its temporary copy of the file; get "
                                                     "write permission on the folder, or save the file in another "
                                                     "folder")
                              : systemText(c.errnum);
        EXPECT_EQ(reason, why);
        if (QFileInfo(target).isFile())
            EXPECT_EQ(fileBytes(target), old);
        EXPECT_EQ(folderEntries(folder), before);
        // Removable with the test's folder by a user whom the mode stops.
        AsOrdinaryUser::hand(folder, 0777);
    }

    // The folder of the target vanished: nothing is made, the reason says so.
    const QString gone = path("gone/top.v");
    QDir().mkpath(path("gone"));
    QDir(path("gone")).removeRecursively();
    QString reason;
    EXPECT_FALSE(AtomicFileWriter::save(gone, old, &reason));
    EXPECT_EQ(reason, systemText(ENOENT));
    EXPECT_FALSE(QFileInfo::exists(path("gone")));
}

TEST_F(FileRoutines, KilledDuringALargeSaveLeavesTheOldFileAndNoTemporary)
{
    const QString target = makeOld("work/big.v");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        AtomicFileWriter writer(target);
        if (!writer.open())
            ::_exit(2);
        const QByteArray chunk(1 << 20, 'x');
        for (int i = 0;; ++i) {
            if (!writer.write(chunk))
                ::_exit(3);
            if (i == 8 && ::write(ready[1], "r", 1) != 1)
                ::_exit(4);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(fileBytes(target), old);
    // An unnamed temporary file went with its writer; a named one (no
    // O_TMPFILE) stays until the next save.
    EXPECT_LE(saveTemporaries(path("work")).size(), 1);
    EXPECT_EQ(folderEntries(path("work")).size(), 1 + saveTemporaries(path("work")).size());
    EXPECT_TRUE(AtomicFileWriter::save(target, "next\n"));
    EXPECT_EQ(folderEntries(path("work")), QStringList{"big.v"});
}

// A child whose save is killed as it calls rename (the preload library):
// its temporary file is written, synced and named.
void killedSave(const QString& target)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("PRELOAD_KILL_AT_RENAME", "1", 1);
        AtomicFileWriter::save(target, "half of a save\n");
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Saves killed between writing their temporary file and the rename leave
// it, with or without locks, with or without O_TMPFILE; no number of them
// stops a save (names carry their writer and a random part, made with
// O_EXCL), and the next save removes those of writers provably gone. A live
// writer's file stays, and so do names an earlier version left, which tell
// no writer.
TEST_F(FileRoutines, LeftoversOfKilledSavesNeverStopASaveUnderPreload)
{
    ASSERT_TRUE(preloaded()) << "saves are killed at the rename by the preload library, which is not loaded";
    const QString target = makeOld("work/top.v");
    for (int i = 0; i < 70; ++i)
        killedSave(target);
    EXPECT_EQ(saveTemporaries(path("work")).size(), 70);
    QStringList earlier;
    for (int slot = 0; slot < 64; ++slot) {
        earlier << QStringLiteral(".top.v.%1.tmp").arg(slot);
        QFile file(path("work/" + earlier.last()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half");
    }
    // A live writer, its file named (a content finished, not yet renamed).
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t live = ::fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        filesafety::FileReplacer writer;
        if (!writer.open(QFile::encodeName(target).toStdString(), filesafety::FileReplacer::Options())
            || !writer.write("live\n", 5) || !writer.finish() || ::write(ready[1], "r", 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(saveTemporaries(path("work")).size(), 71);

    QString reason;
    ASSERT_TRUE(AtomicFileWriter::save(target, "new\n", &reason)) << reason.toStdString();
    EXPECT_EQ(fileBytes(target), "new\n");
    EXPECT_EQ(saveTemporaries(path("work")).size(), 1) << "the live writer's file stays";
    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
    ASSERT_TRUE(AtomicFileWriter::save(target, "newer\n", &reason)) << reason.toStdString();
    EXPECT_EQ(fileBytes(target), "newer\n");
    QStringList expected = earlier + QStringList{"top.v"};
    expected.sort();
    EXPECT_EQ(folderEntries(path("work")), expected);

    // A name too long to take the rest gets a hashed temporary name.
    const QString longName = makeOld(QStringLiteral("work/") + QString(250, QLatin1Char('n')));
    killedSave(longName);
    EXPECT_TRUE(AtomicFileWriter::save(longName, "long\n", &reason)) << reason.toStdString();
    EXPECT_EQ(fileBytes(longName), "long\n");
    EXPECT_EQ(folderEntries(path("work")).size(), 66);
}

// Where the file system refuses locks (run under the tests' preload
// library), saves go on unlocked; a failed save removes its own temporary
// and gives its own reason. Without O_TMPFILE the temporary is named at once.
TEST_F(FileRoutines, SavesWhereLocksAreRefused)
{
    ASSERT_TRUE(locksRefusedIn(tmp.path())) << "locks work here: the preload library refuses them";
    const QString target = makeOld("work/top.v");
    const bool named = qgetenv("NO_O_TMPFILE") == "1";
    {
        AtomicFileWriter writer(target);
        ASSERT_TRUE(writer.open()) << writer.errorString().toStdString();
        EXPECT_EQ(saveTemporaries(path("work")).size(), named ? 1 : 0);
        ASSERT_TRUE(writer.write("first\n", 6));
        ASSERT_TRUE(writer.commit()) << writer.errorString().toStdString();
    }
    EXPECT_EQ(fileBytes(target), "first\n");
    EXPECT_EQ(folderEntries(path("work")), QStringList{"top.v"});
    QString reason;
    {
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(AtomicFileWriter::save(target, QByteArray(256 * 1024, 'x'), &reason));
    }
    EXPECT_EQ(reason, systemText(EFBIG));
    EXPECT_EQ(fileBytes(target), "first\n");
    EXPECT_EQ(folderEntries(path("work")), QStringList{"top.v"});
}

// One folder, two writers: one where locks work, one where they are refused
// (an NFS client whose locks are local only). Neither removes the other's
// live temporary file: every save of both succeeds.
TEST_F(FileRoutines, WritersWithAndWithoutLocksShareAFolderUnderPreload)
{
    ASSERT_TRUE(preloaded()) << "locks are refused to one writer by the preload library, which is not loaded";
    const QString target = makeOld("shared/top.v");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("PRELOAD_LOCKS", "refused", 1);
        for (int i = 0; i < 300; ++i)
            if (!AtomicFileWriter::save(target, QByteArray("unlocked\n").repeated(2000)))
                ::_exit(1);
        ::_exit(0);
    }
    const QByteArray locks = qgetenv("PRELOAD_LOCKS");
    ::setenv("PRELOAD_LOCKS", "work", 1);
    int failed = 0;
    QString reason;
    for (int i = 0; i < 300; ++i)
        if (!AtomicFileWriter::save(target, QByteArray("locked\n").repeated(2000), &reason))
            ++failed;
    int status = 0;
    ::waitpid(child, &status, 0);
    if (locks.isNull())
        ::unsetenv("PRELOAD_LOCKS");
    else
        ::setenv("PRELOAD_LOCKS", locks.constData(), 1);
    EXPECT_EQ(failed, 0) << reason.toStdString();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save without locks failed";
    EXPECT_EQ(folderEntries(path("shared")), QStringList{"top.v"});
}

// The syncs, counted by the preload library: a file's content is synced
// before it gets its name, its folder after; copies without syncs sync
// nothing. A failed sync of the folder fails the save, the file written:
// the reason says so.
TEST_F(FileRoutines, SyncsTheFileBeforeItsNameAndTheFolderAfterUnderPreload)
{
    ASSERT_TRUE(preloaded()) << "the syncs are counted by the preload library, which is not loaded";
    const QString log = path("syncs.log");
    const QString target = makeOld("work/top.v");
    const QString fresh = path("work/fresh.v");
    ::setenv("PRELOAD_SYNC_LOG", QFile::encodeName(log).constData(), 1);
    QString reason;
    const bool saved = AtomicFileWriter::save(target, "new\n", &reason) && AtomicFileWriter::save(fresh, "fresh\n", &reason);
    const QByteArray synced = fileBytes(log);
    QFile::remove(log);
    const bool copied = AtomicFileWriter::copy(target, path("work/copy.v"), AtomicFileWriter::Unsynced, &reason);
    const QByteArray unsynced = fileBytes(log);
    ::unsetenv("PRELOAD_SYNC_LOG");
    QFile::remove(log);
    ASSERT_TRUE(saved && copied) << reason.toStdString();

    struct stat folder;
    ASSERT_EQ(::stat(QFile::encodeName(path("work")).constData(), &folder), 0);
    const QByteArray folderId = QByteArray::number(quint64(folder.st_dev)) + ':' + QByteArray::number(quint64(folder.st_ino));
    for (const QString& file : {target, fresh}) {
        SCOPED_TRACE(file.toStdString());
        struct stat info;
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        const QByteArray id = QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino));
        const QList<QByteArray> lines = synced.split('\n');
        int fileSync = -1, named = -1, folderSync = -1;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith("sync file " + id + ' ') && fileSync < 0)
                fileSync = i;
            if (lines[i] == "name " + id + ' ' + folderId + ' ' + QFile::encodeName(file))
                named = i;
            if (lines[i].startsWith("sync dir " + folderId + ' ') && named >= 0 && folderSync < 0)
                folderSync = i;
        }
        EXPECT_GE(fileSync, 0) << synced.toStdString();
        EXPECT_GT(named, fileSync) << synced.toStdString();
        EXPECT_GT(folderSync, named) << synced.toStdString();
    }
    EXPECT_FALSE(unsynced.contains("sync ")) << unsynced.toStdString();

    ::setenv("PRELOAD_DIR_SYNC_ERRNO", "5", 1);
    bool written = false;
    const bool savedWithoutFolderSync = AtomicFileWriter::save(target, "newest\n", &reason, &written);
    ::unsetenv("PRELOAD_DIR_SYNC_ERRNO");
    EXPECT_FALSE(savedWithoutFolderSync);
    EXPECT_TRUE(written);
    EXPECT_EQ(fileBytes(target), "newest\n");
    EXPECT_EQ(reason, "its folder could not be synced (" + systemText(EIO)
                          + "): the file was written, but may not survive a power cut");
    EXPECT_EQ(saveTemporaries(path("work")), QStringList());
    // A save that fails before the rename leaves the old file, not written.
    {
        FileSizeLimit full(1);
        EXPECT_FALSE(AtomicFileWriter::save(target, "larger than a byte\n", &reason, &written));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(fileBytes(target), "newest\n");
}

// A user who is not root saves into a folder its group shares and over a
// file of another user: owner, group and mode stay (see OwnershipSupport.h).
TEST_F(FileRoutines, SavesKeepTheOwnerAndTheGroup)
{
    TERRANT_RUN_AS_ROOT(); // only root makes other users' files and groups
    const ownership::Report report = ownership::failures(
        QFile::encodeName(tmp.path()).toStdString(), [](const std::string& path, const std::string& text) {
            return AtomicFileWriter::save(QFile::decodeName(path.c_str()), QByteArray::fromStdString(text));
        });
    for (const std::string& failure : report.failures)
        ADD_FAILURE() << failure;
    if (!report.skipped.empty())
        GTEST_SKIP() << report.skipped;
}

// Two programs saving one file: it always holds one whole version.
TEST_F(FileRoutines, TwoWritersNeverMixTheirContents)
{
    const QString target = makeOld("shared.zkprj");
    const QByteArray a = QByteArray("a").repeated(300000);
    const QByteArray b = QByteArray("b").repeated(200000);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int i = 0; i < 40; ++i)
            if (!AtomicFileWriter::save(target, b))
                ::_exit(1);
        ::_exit(0);
    }
    int mixed = 0;
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(AtomicFileWriter::save(target, a));
        const QByteArray now = fileBytes(target);
        if (now != a && now != b)
            ++mixed;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(folderEntries(tmp.path()), QStringList{"shared.zkprj"});
}

// What may stand where a file is expected: each refused at once, named.
TEST_F(FileRoutines, OnlyRegularFilesAreOpened)
{
    const QString fifo = path("fifo.zkprj");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(path("folder.zkprj"));
    const QString socketPath = path("socket");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const QString file = makeOld("top.v");

    const QList<QPair<QString, QString>> cases = {
        {fifo, "Is a FIFO, not a regular file"},
        {path("folder.zkprj"), systemText(EISDIR)},
        {"/dev/null", "Is a device, not a regular file"},
        {socketPath, "Is a socket, not a regular file"},
        {path("missing"), systemText(ENOENT)},
        {QString(), systemText(ENOENT)},
    };
    QElapsedTimer timer;
    timer.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        EXPECT_EQ(regularFileProblem(c.first), c.second);
        QFile opened;
        QString reason;
        EXPECT_FALSE(openRegularFile(opened, c.first, &reason));
        EXPECT_EQ(reason, c.second);
        EXPECT_FALSE(opened.isOpen());
        QByteArray bytes;
        EXPECT_FALSE(readRegularFile(c.first, 1 << 20, &bytes, &reason));
        EXPECT_NE(isFileAccessible(c.first), 0);
    }
    EXPECT_LT(timer.elapsed(), 5000);
    ::close(sock);

    QFile opened;
    QString reason;
    ASSERT_TRUE(openRegularFile(opened, file, &reason, QIODevice::Text));
    EXPECT_EQ(opened.readAll(), old);
    QByteArray bytes;
    EXPECT_TRUE(readRegularFile(file, old.size(), &bytes, &reason));
    EXPECT_EQ(bytes, old);
    EXPECT_FALSE(readRegularFile(file, old.size() - 1, &bytes, &reason));
    EXPECT_EQ(reason, systemText(EFBIG));
    EXPECT_FALSE(readRegularFile(QStringLiteral(":/no/such/resource"), 10, &bytes, &reason));
}

// The read trusts no stated size: files of /proc state 0 and still hold
// text; the cap holds for what grows past the stated size.
TEST_F(FileRoutines, ReadsWholeFilesWhateverTheirStatedSize)
{
    const QString procFile = QStringLiteral("/proc/self/cmdline");
    QFile qt(procFile);
    ASSERT_TRUE(qt.open(QIODevice::ReadOnly));
    const QByteArray expected = qt.readAll();
    ASSERT_GT(expected.size(), 2);
    QByteArray bytes;
    QString reason;
    FileStamp stamp;
    ASSERT_TRUE(readRegularFile(procFile, 1 << 20, &bytes, &reason, &stamp)) << reason.toStdString();
    EXPECT_EQ(bytes, expected);
    EXPECT_FALSE(readRegularFile(procFile, 2, &bytes, &reason));
    EXPECT_EQ(reason, systemText(EFBIG));
    EXPECT_TRUE(bytes.isEmpty());

    // The stamp is the file's as it was opened.
    const QString file = makeOld("top.v");
    ASSERT_TRUE(readRegularFile(file, 1 << 20, &bytes, &reason, &stamp));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(stamp.size, qint64(old.size()));
    EXPECT_EQ(stamp.modified, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec);
    EXPECT_FALSE(readRegularFile(path("missing"), 10, &bytes, &reason, &stamp));
    EXPECT_FALSE(stamp.known());
}

// A name read again once seen whole is opened before it is looked at; what
// took its place since (a link to a FIFO or to another file, a save that
// stopped while it wrote in place) is judged as at a first read. The stamp
// says whether the name was no link.
TEST_F(FileRoutines, NameReadAgainOnceSeenWhole)
{
    const QString file = makeOld(QStringLiteral("top.v"));
    const QString other = makeOld(QStringLiteral("other.v"));
    QByteArray bytes;
    QString reason;
    FileStamp stamp;
    for (int read = 0; read < 2; ++read) {
        ASSERT_TRUE(readRegularFile(file, 1 << 20, &bytes, &reason, &stamp)) << reason.toStdString();
        EXPECT_EQ(bytes, old);
        EXPECT_TRUE(stamp.direct) << "read " << read;
    }
    {
        stoppedsave::ToldRepairs repairs;
        ASSERT_TRUE(stoppedsave::leave(QFile::encodeName(file).toStdString(), "module changed;\nendmodule\n"));
        ASSERT_TRUE(readRegularFile(file, 1 << 20, &bytes, &reason, &stamp)) << reason.toStdString();
        EXPECT_EQ(bytes, old);
        EXPECT_EQ(repairs.told.size(), 1u);
        QFile::remove(file + QStringLiteral(".after-stopped-save"));
    }
    const QByteArray name = QFile::encodeName(file);
    // This process writes on the file system, so its clock can be read.
    ASSERT_TRUE(AtomicFileWriter::save(path(QStringLiteral("saved.txt")), "x", &reason)) << reason.toStdString();
    // Replaced by another program, within the tick of the folder's change
    // on a busy machine: seen whole once a read finds the file older than
    // the file system's clock.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::copy(other, file));
    if (qEnvironmentVariableIsSet("NO_O_TMPFILE")) {
        // No clock to read: a file is known whole once its folder changed
        // after it.
        ::usleep(20000);
        QFile later(path(QStringLiteral("later.txt")));
        ASSERT_TRUE(later.open(QIODevice::WriteOnly));
    }
    filesafety::SeenFile seen;
    bool seenWhole = false;
    for (int read = 0; read < 50 && !seenWhole; ++read) {
        ::usleep(20000);
        ASSERT_TRUE(readRegularFile(file, 1 << 20, &bytes, &reason, &stamp)) << reason.toStdString();
        seenWhole = filesafety::seenAsFile(name.toStdString(), &seen);
    }
    EXPECT_TRUE(seenWhole) << "the name is not read as seen whole";
    ASSERT_TRUE(QFile::remove(file));
    const QByteArray fifo = QFile::encodeName(path(QStringLiteral("fifo")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ASSERT_EQ(::symlink("fifo", name.constData()), 0);
    // A writer waiting for a reader of the FIFO: what the link leads to is
    // never opened (a serial port's open alone resets the board on it).
    const pid_t writer = ::fork();
    if (writer == 0)
        ::_exit(::open(fifo.constData(), O_WRONLY) >= 0 ? 0 : 1);
    ::usleep(50000);
    EXPECT_FALSE(readRegularFile(file, 1 << 20, &bytes, &reason, &stamp));
    EXPECT_EQ(reason, QStringLiteral("Is a FIFO, not a regular file"));
    ::usleep(50000);
    int status = 0;
    EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0) << "the FIFO behind the link was opened";
    const int release = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ::waitpid(writer, &status, 0);
    if (release >= 0)
        ::close(release);
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_EQ(::symlink("other.v", name.constData()), 0);
    ASSERT_TRUE(readRegularFile(file, 1 << 20, &bytes, &reason, &stamp)) << reason.toStdString();
    EXPECT_FALSE(stamp.direct) << "read through a link";
    EXPECT_EQ(bytes, fileBytes(other));
}

// A file as last read against the disk: a new time alone is no change, the
// same size with other bytes is; a file over the digest's size is compared
// by its time; a file gone is Removed.
TEST_F(FileRoutines, DiskCopyTellsAChangeByContent)
{
    const QString file = makeOld("top.v");
    const auto setTime = [&file](qint64 seconds) {
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0;
    };
    const auto rewrite = [&file](const QByteArray& bytes) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
    };
    for (const qint64 maxDigest : {qint64(1) << 20, qint64(4)}) {
        SCOPED_TRACE(maxDigest);
        const bool digested = maxDigest > old.size();
        ASSERT_TRUE(rewrite(old));
        ASSERT_TRUE(setTime(1000000000));
        DiskCopy copy(maxDigest);
        EXPECT_EQ(copy.compare(file), DiskCopy::State::Same);   // nothing noted
        copy.noteCurrent(file);
        EXPECT_EQ(copy.compare(file), DiskCopy::State::Same);
        ASSERT_TRUE(setTime(1000000100));
        EXPECT_EQ(copy.compare(file), digested ? DiskCopy::State::Same : DiskCopy::State::Changed);

        QByteArray other = old;
        other[0] = 'M';
        ASSERT_TRUE(rewrite(other));
        ASSERT_TRUE(setTime(1000000000));
        EXPECT_EQ(copy.compare(file), digested ? DiskCopy::State::Changed : DiskCopy::State::Same);
        ASSERT_TRUE(rewrite(old + "\n"));
        EXPECT_EQ(copy.compare(file), DiskCopy::State::Changed);

        copy.note(old + "\n", currentFileStamp(file));
        EXPECT_EQ(copy.compare(file), DiskCopy::State::Same);
        ASSERT_TRUE(QFile::remove(file));
        EXPECT_EQ(copy.compare(file), DiskCopy::State::Removed);
        copy.clear();
        EXPECT_EQ(copy.compare(file), DiskCopy::State::Same);
    }
}

// A new file appears under its own name; a file that took the name after
// the open is replaced. Either way no temporary stays.
// A file that a save stopped while it wrote in place left cut: each open
// routine and the save put it back first; where nothing proves it whole
// (an earlier version's copy alone), each refuses it and names the copy.
TEST_F(FileRoutines, FilesCutByAStoppedSave)
{
    const QByteArray fresh = QByteArray("module changed;\nendmodule\n").repeated(9);
    const auto cutFile = [&](bool proven) {
        const QString file = makeOld(QStringLiteral("src/top.v"));
        EXPECT_TRUE(stoppedsave::leave(QFile::encodeName(file).toStdString(), fresh.toStdString()));
        if (!proven)
            for (const QString& entry : folderEntries(path(QStringLiteral("src"))))
                if (entry.endsWith(QLatin1String(".new")))
                    QFile::remove(path(QStringLiteral("src/") + entry));
        EXPECT_NE(fileBytes(file), old);
        return file;
    };
    const std::vector<std::pair<const char*, std::function<QString(const QString&, QByteArray*)>>> routines = {
        {"readRegularFile",
         [](const QString& file, QByteArray* bytes) {
             QString reason;
             return readRegularFile(file, 1 << 20, bytes, &reason) ? QString() : reason;
         }},
        {"openRegularFile",
         [](const QString& file, QByteArray* bytes) {
             QFile in;
             QString reason;
             if (!openRegularFile(in, file, &reason))
                 return reason;
             *bytes = in.readAll();
             return QString();
         }},
        {"evalTclFile",
         [](const QString& file, QByteArray* bytes) {
             Tcl_Interp* interp = Tcl_CreateInterp();
             FileProblem refused;
             // The file holds no Tcl: evaluated, it fails on its first word.
             EXPECT_EQ(evalTclFile(interp, file, nullptr, &refused), TCL_ERROR);
             const QString result = QString::fromUtf8(Tcl_GetStringResult(interp));
             Tcl_DeleteInterp(interp);
             const QString refusal = refused.detail;
             if (refusal.isEmpty()) {
                 EXPECT_EQ(result, QStringLiteral("invalid command name \"module\""));
                 *bytes = fileBytes(file);
             } else {
                 EXPECT_EQ(result, QStringLiteral("couldn't read file \"%1\": %2").arg(file, refusal));
             }
             return refusal;
         }},
        {"AtomicFileWriter::save",
         [](const QString& file, QByteArray* bytes) {
             QString reason;
             *bytes = "saved\n";
             return AtomicFileWriter::save(file, *bytes, &reason) ? QString() : reason;
         }},
    };
    for (const auto& routine : routines) {
        SCOPED_TRACE(routine.first);
        const QString file = cutFile(true);
        const QByteArray cut = fileBytes(file);
        QByteArray bytes;
        EXPECT_EQ(routine.second(file, &bytes), QString());
        EXPECT_EQ(bytes, bytes == "saved\n" ? QByteArray("saved\n") : old);
        EXPECT_EQ(fileBytes(file), bytes);
        EXPECT_EQ(folderEntries(path(QStringLiteral("src"))),
                  (QStringList{QStringLiteral("top.v"), QStringLiteral("top.v.after-stopped-save")}));
        EXPECT_EQ(fileBytes(file + QStringLiteral(".after-stopped-save")), cut);

        const QString unproven = cutFile(false);
        const QByteArray left = fileBytes(unproven);
        const QString reason = routine.second(unproven, &bytes);
        EXPECT_TRUE(reason.contains(QRegularExpression(QStringLiteral("kept in .*/src/\\.top\\.v\\..*\\.old"))))
            << reason.toStdString();
        EXPECT_EQ(fileBytes(unproven), left);
        QDir(path(QStringLiteral("src"))).removeRecursively();
    }
}

// A file removed since a save of it stopped while it wrote in place: its
// open fails as for any missing file, and says where the old content is.
TEST_F(FileRoutines, FileRemovedSinceAStoppedSaveIsTold)
{
    const QString file = makeOld(QStringLiteral("src/top.v"));
    ASSERT_TRUE(stoppedsave::leave(QFile::encodeName(file).toStdString(), "module changed;\nendmodule\n"));
    ASSERT_TRUE(QFile::remove(file));
    stoppedsave::ToldRepairs repairs;
    QByteArray bytes;
    QString reason;
    EXPECT_FALSE(readRegularFile(file, 1 << 20, &bytes, &reason));
    EXPECT_EQ(reason, systemErrorText(ENOENT));
    ASSERT_EQ(repairs.told.size(), 1u);
    EXPECT_EQ(repairs.told[0].outcome, filesafety::InterruptedWrite::Outcome::Removed);
    EXPECT_EQ(fileBytes(file + QStringLiteral(".before-stopped-save")), old);
    EXPECT_EQ(folderEntries(path(QStringLiteral("src"))), QStringList{QStringLiteral("top.v.before-stopped-save")});
}

TEST_F(FileRoutines, NewFileOrNameTakenMeanwhile)
{
    for (const AtomicFileWriter::Options options :
         {AtomicFileWriter::Options(), AtomicFileWriter::Options(AtomicFileWriter::Unsynced | AtomicFileWriter::ReplaceEntry)}) {
        SCOPED_TRACE(int(options));
        QTemporaryDir folder;
        const QString target = folder.filePath("new.v");
        AtomicFileWriter fresh(target, options);
        ASSERT_TRUE(fresh.open());
        ASSERT_TRUE(fresh.write(old));
        ASSERT_TRUE(fresh.commit()) << fresh.errorString().toStdString();
        EXPECT_EQ(fileBytes(target), old);

        const QString raced = folder.filePath("raced.v");
        AtomicFileWriter writer(raced, options);
        ASSERT_TRUE(writer.open());
        ASSERT_TRUE(writer.write("mine\n", 5));
        QFile other(raced);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("theirs\n");
        other.close();
        ASSERT_TRUE(writer.commit()) << writer.errorString().toStdString();
        EXPECT_EQ(fileBytes(raced), "mine\n");
        EXPECT_EQ(folderEntries(folder.path()), QStringList({"new.v", "raced.v"}));
    }
}

TEST(PathInside, LexicallyAndThroughLinks)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath("proj");
    QDir().mkpath(root + "/Backup");
    QDir().mkpath(tmp.filePath("outside"));
    QFile::link(tmp.filePath("outside"), root + "/away");
    QFile::link(tmp.filePath("nowhere"), root + "/dangling");
    const QList<QPair<QString, bool>> cases = {
        {root + "/Backup", true},
        {"Backup", true},
        {"new/deeper", true},
        {root, false},
        {root + "/", false},
        {root + "/..", false},
        {"../outside", false},
        {root + "/Backup/../../outside", false},
        {root + "/away", false},
        {root + "/away/sub", false},
        {root + "/dangling", false},
        {"/", false},
        {tmp.filePath("proj2"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathIsStrictlyInside(c.first, root), c.second) << c.first.toStdString();
}

} // namespace

namespace {

// The open routine's read (Terrant's and Varlo's reads of sources, the
// project, the placement files).
bool readThroughTheRoutine(const std::string& path, std::string* content, std::string* problem)
{
    QByteArray bytes;
    QString reason;
    const bool read = readRegularFile(QFile::decodeName(path.c_str()), qint64(1) << 30, &bytes, &reason);
    *content = bytes.toStdString();
    *problem = reason.toStdString();
    return read;
}

} // namespace

// A save in place through another name of the file read, stopped in the
// middle of its write: spelt every way; the name written through replaced
// since; the repair itself stopped at each step of its put-back.
TEST(OpenRoutine, StoppedSaveOfEverySpellingReadThroughEveryLink)
{
    markedwrites::everySpellingIsFoundThroughEveryLink(readThroughTheRoutine);
}

TEST(OpenRoutine, StoppedSaveThroughANameThatHoldsAnotherSince)
{
    markedwrites::fileWhoseNameWrittenThroughHoldsAnotherIsPutBack(readThroughTheRoutine);
}

TEST_F(FileRoutines, RepairStoppedAtEveryStepOfItsPutBackUnderPreload)
{
    markedwrites::repairStoppedAtEveryStepOfItsPutBack(readThroughTheRoutine, false);
}

