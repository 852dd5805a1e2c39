// Recovery copies on disk: the copy's file read back as written, the
// reader's refusals of what is no copy, the folder as this user's own, and
// the copies judged by their writers: only a gone writer's are left behind,
// taken over once, removed.
#include "recovery/RecoveryQuestion.h"
#include "recovery/RecoveryStore.h"

#include "locale/Locale.h"

#include "RootSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace recovery;

namespace {

// The values are chosen to strain the encoding: non-ASCII letters, a blank and a percent sign in
// the path, a line feed in the title, an empty field. The owner is this running process, so a test
// that needs an abandoned copy has to replace it.
RecoveryCopy sampleCopy()
{
    RecoveryCopy copy;
    copy.program = QStringLiteral("terrant");
    copy.owner = filesafety::thisProcess();
    copy.kind = QStringLiteral("editor");
    copy.path = QString::fromUtf8("/home/u/проект 1/src/top%20.v");
    copy.title = QStringLiteral("(?) new\nline");
    copy.project = QStringLiteral("/home/u/p/demo.zkprj");
    copy.base = baseOf("module top;\nendmodule\n");
    copy.changed = 1714557733123;
    copy.fields.insert(QStringLiteral("chip"), QStringLiteral("K1C100 & more %"));
    // An empty value has to come back as a field that is present. A null and an empty QString
    // compare equal, so the comparison does not tell those two apart.
    copy.fields.insert(QStringLiteral("netlist.v2"), QString());
    // The length is given because the content holds a NUL, at which a plain C string would end
    // after 13 bytes. The count is 13 for the first line with its CR and LF, 1 for the NUL, 8 for
    // "// typed", 1 for the byte 0xff and 1 for the last line feed: 24.
    copy.content = QByteArray("module top;\r\n\0// typed\xff\n", 24);
    return copy;
}

void expectSame(const RecoveryCopy& a, const RecoveryCopy& b)
{
    EXPECT_EQ(a.program, b.program);
    // Owners are compared through their text form, so a difference that this text does not show
    // would go unnoticed here.
    EXPECT_EQ(filesafety::ownerText(a.owner), filesafety::ownerText(b.owner));
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.path, b.path);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.project, b.project);
    EXPECT_EQ(a.base, b.base);
    EXPECT_EQ(a.changed, b.changed);
    EXPECT_EQ(a.fields, b.fields);
    EXPECT_EQ(a.content, b.content);
}

// An owner that looks like a process of this machine that has ended: all but the pid and the start
// value is taken from this process.
filesafety::ProcessOwner goneOwner()
{
    filesafety::ProcessOwner owner = filesafety::thisProcess();
    // The child leaves through _exit, so it neither runs the exit handlers nor flushes the output
    // buffers it inherited from the test. The parent's waitpid then reaps it; until that happens
    // the pid would still belong to a zombie.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    owner.pid = child;
    // The start value differs from this process's too, so the owner does not rest on the pid
    // alone, which the system may give out again.
    owner.started += 1;
    return owner;
}

// Writes straight to the path, past the store, so a test can plant any bytes under any name.
// ASSERT_TRUE needs a void function, and its failure leaves this helper but not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The mask drops the file type and keeps the permission bits. A failed stat gives mode_t(-1),
// which no masked mode can equal, so a missing file fails the comparison.
mode_t modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

} // namespace

TEST(RecoveryCopy, ReadsBackWhatWasWritten)
{
    const RecoveryCopy copy = sampleCopy();
    const QByteArray bytes = encodeCopy(copy);
    RecoveryCopy read;
    QString reason;
    ASSERT_TRUE(decodeCopy(bytes, &read, &reason)) << reason.toStdString();
    expectSame(copy, read);
    // The header is text of one line a key: nothing of the values breaks it.
    const QByteArray header = bytes.left(bytes.indexOf("\ncontent ") + 1);
    // Eleven lines are the version line, one each for program, owner, kind, path, title, project,
    // base and changed, and two for the fields. The line feed in the title would make a twelfth if
    // it were written as it is.
    EXPECT_EQ(header.count('\n'), 11);
    EXPECT_FALSE(header.contains('\r'));
    EXPECT_TRUE(bytes.startsWith("terrant-recovery 1\nprogram terrant\n"));
}

TEST(RecoveryCopy, RefusesWhatIsNoCopy)
{
    const QByteArray good = encodeCopy(sampleCopy());
    // The search includes the line feed before the key, and the 1 added steps over it, so this is
    // where the content line itself starts.
    const int contentAt = good.indexOf("\ncontent ") + 1;
    // Takes one header line out, its line feed included: for "kind" the 12 bytes of "kind
    // editor\n". The key has to be there, on a line after the first, because the search starts
    // from the line feed before it.
    const auto without = [&](const char* key) {
        QByteArray bytes = good;
        const int at = bytes.indexOf(QByteArray("\n") + key + ' ') + 1;
        bytes.remove(at, bytes.indexOf('\n', at) - at + 1);
        return bytes;
    };
    // QByteArray::replace changes every occurrence, so the patterns for single keys begin with a
    // line feed to hit a line's start. A pattern that is not found leaves the good copy as it was,
    // which then decodes and fails its case: a change of the format shows up here. The lambda
    // returns by value, so the result outlives its local array.
    const auto replaced = [&](const QByteArray& from, const QByteArray& to) {
        QByteArray bytes = good;
        return bytes.replace(from, to);
    };
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"empty", QByteArray(), "not a recovery copy"},
        {"binary", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0", 12) + QByteArray(5000, '\0'), "not a recovery copy"},
        {"another version", replaced("terrant-recovery 1\n", "terrant-recovery 2\n"), "not a recovery copy"},
        {"cut in the header", good.left(contentAt - 5), "cut"},
        {"cut in the content", good.left(good.size() - 1), "its content is cut (23 of 24 bytes)"},
        {"longer than its content", good + "x", "1 bytes past its content"},
        {"no program", without("program"), "names no program"},
        {"no owner", without("owner"), "names no owner"},
        {"no kind", without("kind"), "names no kind"},
        {"no time", without("changed"), "names no changed"},
        {"a key twice", replaced("\nkind editor\n", "\nkind editor\nkind sdc\n"), "line 5: \"kind\" a second time"},
        {"a field twice", replaced("\ncontent ", "\nfield chip x\ncontent "), "\"field\" cannot be read"},
        {"an owner that is none", replaced("\nowner ", "\nowner x"), "\"owner\" cannot be read"},
        {"a lone percent sign", replaced("\nkind editor\n", "\nkind edi%tor\n"), "\"kind\" cannot be read"},
        {"a blank in a value", replaced("\nkind editor\n", "\nkind edi tor\n"), "\"kind\" cannot be read"},
        {"a NUL in a text", replaced("\nkind editor\n", "\nkind edi%00tor\n"), "\"kind\" cannot be read"},
        {"a text not UTF-8", replaced("\nkind editor\n", "\nkind %FF\n"), "\"kind\" cannot be read"},
        {"a time that is no number", replaced("\nchanged 1714557733123\n", "\nchanged -1\n"), "\"changed\" cannot be read"},
        {"a line without its value", replaced("\nkind editor\n", "\nkind\n"), "not a line of a recovery copy"},
        {"a content past its bound", replaced("\ncontent 24\n", "\ncontent 9999999999\n"), "no content length"},
        {"a header past its bound", replaced("\ncontent ", "\nlater " + QByteArray(maxHeaderBytes, 'a') + "\ncontent "),
         "longer than 65536 bytes"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a reason left by the case before cannot satisfy the check.
        RecoveryCopy copy;
        QString reason;
        EXPECT_FALSE(decodeCopy(c.bytes, &copy, &reason)) << c.name;
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << c.name << ": " << reason.toStdString();
    }
    // Keys of a later version are passed over.
    RecoveryCopy copy;
    QString reason;
    EXPECT_TRUE(decodeCopy(replaced("\ncontent ", "\nlater a%20b\ncontent "), &copy, &reason)) << reason.toStdString();
}

TEST(RecoveryCopy, BaseTellsTheContentItWasTakenOf)
{
    const QByteArray text = "module top;\nendmodule\n";
    EXPECT_TRUE(baseMatches(baseOf(text), text));
    EXPECT_FALSE(baseMatches(baseOf(text), text + "\n"));
    // The base rests on the SHA-1 of the content, so a caller that already has the digest gets the
    // same base without the text.
    EXPECT_EQ(baseOfDigest(QCryptographicHash::hash(text, QCryptographicHash::Sha1)), baseOf(text));
    // Without a digest the base is the unknown one, which does not match the text. An empty base
    // does not match either, even against empty content, so a missing base is not taken as proof
    // that a file is unchanged.
    EXPECT_EQ(baseOfDigest(QByteArray()), QByteArray(unknownBase));
    EXPECT_FALSE(baseMatches(unknownBase, text));
    EXPECT_FALSE(baseMatches(QByteArray(), QByteArray()));
}

TEST(RecoveryStore, FolderIsTheUsersOwn)
{
    QTemporaryDir tmp;
    // None of the three levels exists yet; prepare has to create them, and the mode is checked on
    // the inner two.
    const QString folder = tmp.filePath("state/terrant/recovery");
    RecoveryStore store(folder);
    QString reason;
    ASSERT_TRUE(store.prepare(&reason)) << reason.toStdString();
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_EQ(modeOf(tmp.filePath("state/terrant")), mode_t(0700));
    // A mode others may enter is narrowed.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_TRUE(store.prepare(&reason)) << reason.toStdString();
    EXPECT_EQ(modeOf(folder), mode_t(0700));

    // The same file is tried as the folder itself and as a parent of it. The first is refused with
    // the store's own words, the second with the system's error text.
    writeBytes(tmp.filePath("file"), "x");
    EXPECT_FALSE(RecoveryStore(tmp.filePath("file")).prepare(&reason));
    EXPECT_EQ(reason, QString("it is no folder"));
    EXPECT_FALSE(RecoveryStore(tmp.filePath("file/recovery")).prepare(&reason));
    EXPECT_TRUE(reason.contains("Not a directory")) << reason.toStdString();
    EXPECT_FALSE(RecoveryStore(QString()).prepare(&reason));

    // The environment belongs to the whole process, so the values are kept and written back at the
    // end for the tests that follow.
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    const QByteArray home = qgetenv("HOME");
    qputenv("XDG_STATE_HOME", "/x/state");
    EXPECT_EQ(defaultFolder(), QString("/x/state/terrant/recovery"));
    // A relative XDG_STATE_HOME is passed over, and the folder falls back to .local/state below
    // HOME.
    qputenv("XDG_STATE_HOME", "relative");
    qputenv("HOME", "/home/u");
    EXPECT_EQ(defaultFolder(), QString("/home/u/.local/state/terrant/recovery"));
    qputenv("XDG_STATE_HOME", state);
    qputenv("HOME", home);
}

TEST(RecoveryStore, OnlyCopiesOfGoneWritersAreLeftBehind)
{
    QTemporaryDir tmp;
    RecoveryStore store(tmp.filePath("recovery"));
    QString reason;
    ASSERT_TRUE(store.prepare(&reason));

    RecoveryCopy mine = sampleCopy();
    RecoveryCopy gone = sampleCopy();
    gone.owner = goneOwner();
    RecoveryCopy elsewhere = sampleCopy();
    // This owner has this process's pid but another host name. Whether it still runs cannot be
    // told from here, so its copy is listed but does not count as left behind.
    elsewhere.owner.host += "-other";
    RecoveryCopy varlo = sampleCopy();
    varlo.program = QStringLiteral("varlo");
    varlo.owner = gone.owner;
    const QString mineName = RecoveryStore::copyName("terrant", mine.owner, 1);
    const QString goneName = RecoveryStore::copyName("terrant", gone.owner, 1);
    for (const auto& pair : {std::make_pair(mineName, &mine), std::make_pair(goneName, &gone),
                             std::make_pair(QString("terrant-elsewhere-1.copy"), &elsewhere),
                             std::make_pair(QString("varlo-1.copy"), &varlo)})
        ASSERT_TRUE(store.write(pair.first, *pair.second, &reason)) << reason.toStdString();
    EXPECT_EQ(modeOf(store.pathOf(mineName)), mode_t(0600));

    const QList<RecoveryStore::Entry> all = store.list("terrant");
    // The three are mine, gone and elsewhere. Of these leftBehind keeps gone alone: the writer of
    // mine is this running process, and elsewhere names another host.
    ASSERT_EQ(all.size(), 3);
    const QList<RecoveryStore::Entry> left = store.leftBehind("terrant");
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().name, goneName);
    EXPECT_EQ(left.first().contentBytes, gone.content.size());
    // An entry carries the size of the content but not its bytes; those come with load or claim.
    EXPECT_TRUE(left.first().copy.content.isEmpty());
    EXPECT_EQ(store.leftBehind("varlo").size(), 1);
    // An empty program name stands for every program: three copies of terrant and one of varlo.
    EXPECT_EQ(store.list(QString()).size(), 4);

    RecoveryCopy loaded;
    ASSERT_TRUE(store.load(goneName, &loaded, &reason)) << reason.toStdString();
    expectSame(gone, loaded);

    // Taken once, and written anew as the taker's: no longer left behind.
    // The second claim finds it gone; no claim replaces a copy.
    const QString taken = RecoveryStore::copyName("terrant", mine.owner, 2);
    RecoveryCopy claimed;
    // The claim moves the copy from its old name to the new one and puts the taker in as owner.
    // From then on its writer is a running process, which is why leftBehind comes back empty.
    ASSERT_TRUE(store.claim(goneName, taken, mine.owner, &claimed, &reason)) << reason.toStdString();
    EXPECT_EQ(claimed.content, gone.content);
    EXPECT_EQ(claimed.owner.pid, mine.owner.pid);
    EXPECT_TRUE(store.leftBehind("terrant").isEmpty());
    ASSERT_TRUE(store.load(taken, &loaded, &reason));
    EXPECT_EQ(filesafety::ownerText(loaded.owner), filesafety::ownerText(mine.owner));
    EXPECT_EQ(loaded.content, gone.content);
    EXPECT_FALSE(store.claim(goneName, RecoveryStore::copyName("terrant", mine.owner, 3), mine.owner, &claimed, &reason));
    EXPECT_EQ(reason, QString("No such file or directory"));
    // The target name is in use by a live copy. The claim has to fail and leave that copy as it
    // was, which the load below confirms.
    EXPECT_FALSE(store.claim(taken, mineName, mine.owner, &claimed, &reason));
    ASSERT_TRUE(store.load(mineName, &loaded, &reason));
    expectSame(mine, loaded);

    EXPECT_TRUE(store.remove(taken, &reason));
    EXPECT_TRUE(store.remove(taken, &reason)); // gone already
    // Removing a file that is already gone succeeds, so the failure here comes from the name: one
    // that leads out of the folder is refused.
    EXPECT_FALSE(store.remove("../x.copy", &reason));
    // Of the three copies at the start, gone became taken and was removed, which leaves mine and
    // elsewhere.
    EXPECT_EQ(store.list("terrant").size(), 2);
}

TEST(RecoveryStore, EntriesThatAreNoCopiesAreRefused)
{
    QTemporaryDir tmp;
    RecoveryStore store(tmp.filePath("recovery"));
    QString reason;
    ASSERT_TRUE(store.prepare(&reason));
    RecoveryCopy gone = sampleCopy();
    gone.owner = goneOwner();
    const QByteArray bytes = encodeCopy(gone);
    writeBytes(store.pathOf("terrant-cut.copy"), bytes.left(bytes.size() - 3));
    writeBytes(store.pathOf("terrant-long.copy"), bytes + "more");
    writeBytes(store.pathOf("terrant-binary.copy"), QByteArray(100000, '\xee'));
    // The link may dangle until its target is written further down. That target is a good copy, so
    // the entry is refused for being a link and not for what it leads to.
    ASSERT_EQ(::symlink(QFile::encodeName(store.pathOf("terrant-whole.copy")).constData(),
                        QFile::encodeName(store.pathOf("terrant-link.copy")).constData()),
              0);
    // Opening a FIFO for reading normally blocks until a writer comes. No writer ever does, so a
    // store that simply opened each entry would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(store.pathOf("terrant-fifo.copy")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(store.pathOf("terrant-folder.copy")));
    // Not looked at: the routine's temporary files, other names.
    writeBytes(store.pathOf(".terrant-whole.copy.0-0-0-1-1-abc.tmp"), bytes);
    // These bytes are a valid copy, so it is the name that keeps the file out. It turns up neither
    // among the copies nor among the refusals.
    writeBytes(store.pathOf("notes.txt"), bytes);
    writeBytes(store.pathOf("terrant-whole.copy"), bytes);

    QList<RecoveryStore::Refused> refused;
    const QList<RecoveryStore::Entry> left = store.leftBehind("terrant", &refused);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().name, QString("terrant-whole.copy"));
    QStringList told;
    for (const RecoveryStore::Refused& r : refused)
        told << r.name + ": " + r.reason;
    // The list is not sorted by the test, so the store has to report its refusals in the order of
    // the names.
    EXPECT_EQ(told, (QStringList{"terrant-binary.copy: not a recovery copy", "terrant-cut.copy: its content is cut",
                                 "terrant-fifo.copy: not a regular file of this user",
                                 "terrant-folder.copy: not a regular file of this user",
                                 "terrant-link.copy: not a regular file of this user",
                                 "terrant-long.copy: it holds more than its content"}));
    RecoveryCopy copy;
    // Loading by name applies the refusals too, so a caller cannot get around them by skipping the
    // list.
    EXPECT_FALSE(store.load("terrant-cut.copy", &copy, &reason));
    EXPECT_FALSE(store.load("terrant-fifo.copy", &copy, &reason));
}

TEST(RecoveryStore, WriteThatFailsKeepsTheOldCopy)
{
    QTemporaryDir tmp;
    RecoveryStore store(tmp.filePath("recovery"));
    QString reason;
    ASSERT_TRUE(store.prepare(&reason));
    RecoveryCopy copy = sampleCopy();
    ASSERT_TRUE(store.write("terrant-1.copy", copy, &reason));
    // Without write permission on the folder no entry can be created or renamed in it, while the
    // copy itself stays writable. An overwrite in place would therefore succeed, and the failure
    // expected below shows that the store goes through a new file. The mode is put back after the
    // block, because the temporary folder could not be cleaned up otherwise.
    ASSERT_EQ(::chmod(QFile::encodeName(store.folder()).constData(), 0500), 0);
    {
        // Root is not held back by permission bits, so under root the write would succeed. The
        // check on failure() makes sure the rights were really given up before the result is
        // trusted.
        testsupport::WithoutRootsRights user;
        ASSERT_EQ(user.failure(), std::string());
        RecoveryCopy changed = copy;
        changed.content = "new";
        EXPECT_FALSE(store.write("terrant-1.copy", changed, &reason));
        EXPECT_EQ(reason, QString("Permission denied"));
    }
    ::chmod(QFile::encodeName(store.folder()).constData(), 0700);
    RecoveryCopy read;
    ASSERT_TRUE(store.load("terrant-1.copy", &read, &reason));
    EXPECT_EQ(read.content, copy.content);
    EXPECT_FALSE(store.write("../escape.copy", copy, &reason));
}

TEST(RecoveryQuestion, ListsEachDocumentAndLosesNothingOnEscape)
{
    const Locale texts;
    // Built from a local date and time, so the text shows 10:22:13 in whichever time zone the test
    // runs.
    const qint64 changed = QDateTime(QDate(2024, 5, 1), QTime(10, 22, 13)).toMSecsSinceEpoch();
    const Problem question = recoveryQuestion(
        texts, {{QStringLiteral("/p/src/a<b>.v"), changed, false}, {QStringLiteral("/p/src/c.v"), changed, true}});
    EXPECT_EQ(question.title, QString("Unsaved work"));
    // The question is rich text, so the brackets in the file name have to be escaped, or "<b>"
    // would be read as a tag. The line break directly after the time shows that a document whose
    // file is unchanged gets no further remark.
    EXPECT_TRUE(question.text.contains("<b>/p/src/a&lt;b&gt;.v</b>, last changed 2024-05-01 10:22:13<br>"))
        << question.text.toStdString();
    EXPECT_TRUE(question.text.contains(
        "<b>/p/src/c.v</b>, last changed 2024-05-01 10:22:13: the file has changed on disk since; both are shown side by side"));
    // The order matters: an answer is the position of its button, so 0 is Restore, 1 Discard and 2
    // Later. Moving a button without changing offerAnswer would give it another button's meaning.
    EXPECT_EQ(question.buttons, (QStringList{"Restore", "Discard", "Later"}));
    // Enter restores (no file is replaced); Escape and the close keep every copy.
    EXPECT_EQ(offerAnswer(question.defaultButton), OfferAnswer::Restore);
    EXPECT_EQ(offerAnswer(question.escapeButton), OfferAnswer::Later);
    // Discard, the one answer that gives up the copies, is reached neither by Enter nor by Escape
    // and has to be chosen itself.
    EXPECT_EQ(offerAnswer(1), OfferAnswer::Discard);
}
