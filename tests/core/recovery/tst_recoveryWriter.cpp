// The debounced writer: a copy once the changes pause (and while they keep
// coming, at the latest after the longest wait), the window's content
// taken once per copy, the copy gone when the document is clean or goes
// and at the program's normal end, a failure told once per streak, and a
// copy left behind taken over by the document its work was restored into.
#include "recovery/RecoveryWriter.h"

#include "RootSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace recovery;

namespace {

// A document window's state as its snapshot gives it.
struct Window {
    QByteArray text;
    bool modified = false;
    int snapshots = 0;

    RecoveryDocument::Snapshot snapshot()
    {
        return [this](RecoveryCopy* copy) {
            ++snapshots;
            if (!modified)
                return false;
            copy->path = QStringLiteral("/p/top.v");
            copy->base = baseOf("old");
            copy->content = text;
            return true;
        };
    }
};

} // namespace

class RecoveryWriterTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    QObject programData;
    RecoveryWriter* writer = nullptr;

    QList<RecoveryStore::Entry> copies() const { return writer->store().list(QStringLiteral("terrant")); }

    RecoveryCopy onlyCopy() const
    {
        RecoveryCopy copy;
        const QList<RecoveryStore::Entry> all = copies();
        if (all.size() == 1)
            writer->store().load(all.first().name, &copy, nullptr);
        return copy;
    }

    bool waitForCopies(int count)
    {
        return QTest::qWaitFor([&] {
            writer->waitForWrites();
            return copies().size() == count;
        }, 10000);
    }

private slots:
    void init()
    {
        writer = RecoveryWriter::install(&programData, QStringLiteral("terrant"), tmp.filePath("recovery"));
        writer->setDelays(200, 800);
    }
    void cleanup()
    {
        delete writer;
        QDir(tmp.filePath("recovery")).removeRecursively();
    }

    void installedOnceOnItsOwner()
    {
        QCOMPARE(RecoveryWriter::of(&programData), writer);
        QCOMPARE(RecoveryWriter::install(&programData, QStringLiteral("varlo")), writer);
        QObject other;
        QVERIFY(!RecoveryWriter::of(&other));
        // Without a writer a document keeps nothing and costs nothing.
        Window window;
        RecoveryDocument document(&other, QStringLiteral("editor"), window.snapshot(), nullptr);
        QVERIFY(!document.keepsCopies());
        window.modified = true;
        document.changed();
        document.writeNow();
        QCOMPARE(window.snapshots, 0);
    }

    void copyFollowsOncePerPause()
    {
        Window window;
        RecoveryDocument document(&programData, QStringLiteral("editor"), window.snapshot(), nullptr);
        window.modified = true;
        for (int i = 0; i < 50; ++i) {
            window.text += char('a' + i % 26);
            document.changed();
        }
        // Nothing is written while the changes come in.
        writer->waitForWrites();
        QVERIFY(copies().isEmpty());
        QCOMPARE(window.snapshots, 0);
        QVERIFY(waitForCopies(1));
        QCOMPARE(window.snapshots, 1);
        const RecoveryCopy copy = onlyCopy();
        QCOMPARE(copy.content, window.text);
        QCOMPARE(copy.kind, QStringLiteral("editor"));
        QCOMPARE(copy.program, QStringLiteral("terrant"));
        QCOMPARE(copy.path, QStringLiteral("/p/top.v"));
        QCOMPARE(copy.owner.pid, qint64(::getpid()));
        QVERIFY(qAbs(copy.changed - QDateTime::currentMSecsSinceEpoch()) < 60000);
        QCOMPARE(copies().first().name, document.copyName());

        // The next pause writes the same entry again.
        window.text += "more";
        document.changed();
        QVERIFY(QTest::qWaitFor([&] { writer->waitForWrites(); return onlyCopy().content == window.text; }, 10000));
        QCOMPARE(window.snapshots, 2);

        // Saved: a change seen as unmodified by the snapshot removes it.
        window.modified = false;
        document.changed();
        QVERIFY(waitForCopies(0));
    }

    void changesThatNeverPauseAreKeptAtTheLongestWait()
    {
        Window window;
        window.modified = true;
        RecoveryDocument document(&programData, QStringLiteral("editor"), window.snapshot(), nullptr);
        // A pause long beside a loaded machine's stall between two changes.
        writer->setDelays(1000, 2500);
        QElapsedTimer typing;
        typing.start();
        int typed = 0;
        // A change every 20 ms, well within the pause of 1 s.
        while (copies().isEmpty() && typing.elapsed() < 20000) {
            window.text += 'x';
            document.changed();
            ++typed;
            QTest::qWait(20);
            writer->waitForWrites();
        }
        QCOMPARE(copies().size(), 1);
        QVERIFY(typed > 5);
        QCOMPARE(window.snapshots, 1);
    }

    void copyGoesWithCleanTheDocumentAndTheNormalEnd()
    {
        Window window;
        window.modified = true;
        auto* first = new RecoveryDocument(&programData, QStringLiteral("editor"), window.snapshot(), nullptr);
        RecoveryDocument second(&programData, QStringLiteral("sdc"), window.snapshot(), nullptr);
        RecoveryDocument third(&programData, QStringLiteral("stylesheet"), window.snapshot(), nullptr);
        for (RecoveryDocument* d : {first, &second, &third})
            d->writeNow();
        QVERIFY(waitForCopies(3));
        delete first;
        QVERIFY(waitForCopies(2));
        second.clean();
        QVERIFY(waitForCopies(1));
        QCOMPARE(onlyCopy().kind, QStringLiteral("stylesheet"));
        // A change pending at the clean is dropped with it.
        second.changed();
        second.clean();
        QTest::qWait(400);
        writer->waitForWrites();
        QCOMPARE(copies().size(), 1);
        writer->removeAll(); // the application's aboutToQuit
        QVERIFY(copies().isEmpty());
        // What was posted before the writer goes is written.
        third.writeNow();
        delete writer;
        writer = RecoveryWriter::install(&programData, QStringLiteral("terrant"), tmp.filePath("recovery"));
        QCOMPARE(copies().size(), 1);
    }

    void failureIsToldOncePerStreak()
    {
        QCOMPARE(testsupport::WithoutRootsRights().failure(), std::string());
        Window window;
        window.modified = true;
        QDir().mkpath(tmp.filePath("recovery"));
        const QByteArray folder = QFile::encodeName(tmp.filePath("recovery"));
        QVERIFY(::chmod(folder.constData(), 0500) == 0);
        delete writer;
        {
            // The writer's thread, started here, has no more rights than a user.
            testsupport::WithoutRootsRights user;
            writer = RecoveryWriter::install(&programData, QStringLiteral("terrant"), tmp.filePath("recovery"));
        }
        QSignalSpy failed(writer, &RecoveryWriter::copyFailed);
        RecoveryDocument a(&programData, QStringLiteral("editor"), window.snapshot(), nullptr);
        RecoveryDocument b(&programData, QStringLiteral("editor"), window.snapshot(), nullptr);
        for (int i = 0; i < 3; ++i) {
            a.writeNow();
            b.writeNow();
            writer->waitForWrites();
        }
        QVERIFY(QTest::qWaitFor([&] { return failed.count() > 0; }, 5000));
        QTest::qWait(50);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), tmp.filePath("recovery"));
        QCOMPARE(failed.first().at(1).toString(), QStringLiteral("Permission denied"));

        QVERIFY(::chmod(folder.constData(), 0700) == 0);
        a.writeNow();
        writer->waitForWrites();
        QCOMPARE(copies().size(), 1);
        QVERIFY(::chmod(folder.constData(), 0500) == 0);
        b.writeNow();
        writer->waitForWrites();
        QVERIFY(QTest::qWaitFor([&] { return failed.count() == 2; }, 5000));
        QVERIFY(::chmod(folder.constData(), 0700) == 0);
    }

    void copyLeftBehindIsTakenOverByItsDocument()
    {
        QString reason;
        QVERIFY(writer->store().prepare(&reason));
        RecoveryCopy left;
        left.program = QStringLiteral("terrant");
        left.owner = filesafety::thisProcess();
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        ::waitpid(child, nullptr, 0);
        left.owner.pid = child;
        left.owner.started += 1;
        left.kind = QStringLiteral("editor");
        left.changed = 1000;
        left.content = "recovered";
        const QString leftName = RecoveryStore::copyName(QStringLiteral("terrant"), left.owner, 7);
        QVERIFY(writer->store().write(leftName, left, &reason));
        QCOMPARE(writer->store().leftBehind(QStringLiteral("terrant")).size(), 1);

        Window window;
        {
            RecoveryDocument document(&programData, QStringLiteral("editor"), window.snapshot(), nullptr);
            RecoveryCopy taken;
            QVERIFY2(document.adopt(leftName, &taken, &reason), qPrintable(reason));
            QCOMPARE(taken.content, QByteArray("recovered"));
            QVERIFY(document.copyName() != leftName);
            // This process's at once: no longer left behind.
            QCOMPARE(copies().size(), 1);
            QCOMPARE(copies().first().name, document.copyName());
            QVERIFY(writer->store().leftBehind(QStringLiteral("terrant")).isEmpty());
            QCOMPARE(onlyCopy().owner.pid, qint64(::getpid()));
            QCOMPARE(onlyCopy().content, QByteArray("recovered"));
            // Taken once.
            RecoveryDocument other(&programData, QStringLiteral("editor"), window.snapshot(), nullptr);
            QVERIFY(!other.adopt(leftName, &taken, &reason));
        }
        // Gone with the document.
        writer->waitForWrites();
        QVERIFY(copies().isEmpty());
    }

    // A copy renamed for a document but not written anew as this
    // process's (a full disk: here a file size limit) is not the
    // document's: neither its end, the program's, nor the document's own
    // next copy takes it, and the next start finds it left behind.
    void copyThatCannotBeTakenOverStaysLeftBehind()
    {
        QString reason;
        QVERIFY(writer->store().prepare(&reason));
        RecoveryCopy left;
        left.program = QStringLiteral("terrant");
        left.owner = filesafety::thisProcess();
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        ::waitpid(child, nullptr, 0);
        left.owner.pid = child;
        left.owner.started += 1;
        left.kind = QStringLiteral("editor");
        left.changed = 1000;
        left.content = "recovered";
        const QString leftName = RecoveryStore::copyName(QStringLiteral("terrant"), left.owner, 7);
        QVERIFY(writer->store().write(leftName, left, &reason));

        Window window;
        window.modified = true;
        window.text = "typed here";
        {
            RecoveryDocument document(&programData, QStringLiteral("editor"), window.snapshot(), nullptr);
            RecoveryCopy taken;
            struct rlimit before;
            QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = before;
            small.rlim_cur = 16;
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
            const bool adopted = document.adopt(leftName, &taken, &reason);
            ::setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, oldHandler);
            QVERIFY(!adopted);
            QVERIFY(document.copyName().isEmpty());
            // The document's own work goes under a name of its own.
            document.writeNow();
            writer->waitForWrites();
            QCOMPARE(copies().size(), 2);
            writer->removeAll(); // the program's normal end
            QCOMPARE(copies().size(), 1);
            document.writeNow();
        }
        writer->waitForWrites();
        const QList<RecoveryStore::Entry> still = writer->store().leftBehind(QStringLiteral("terrant"));
        QCOMPARE(still.size(), 1);
        RecoveryCopy copy;
        QVERIFY(writer->store().load(still.first().name, &copy, &reason));
        QCOMPARE(copy.content, QByteArray("recovered"));
        QCOMPARE(copy.owner.pid, qint64(child));
    }
};

QTEST_GUILESS_MAIN(RecoveryWriterTest)
#include "tst_recoveryWriter.moc"
