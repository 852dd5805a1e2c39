// The editor tabs' recovery copies: a tab with unsaved text keeps one (the
// file's real path and the digest of the text it read, or an unnamed tab's
// title, with the project), and loses it when it is saved, reloaded or
// closed with No; a text the user brings back by Undo is kept again.
#include "EditorTabsFixture.h"

#include "editortabs/OriginalFileChangedWarningWidget.h"
#include "recovery/RecoveryWriter.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>

using recovery::RecoveryCopy;
using recovery::RecoveryStore;

class TstRecoveryCopies : public QObject
{
    Q_OBJECT

private:
    // The one copy of the writer's folder (empty when there is none or more).
    static RecoveryCopy onlyCopy(recovery::RecoveryWriter* writer, int* count)
    {
        writer->waitForWrites();
        const QList<RecoveryStore::Entry> all = writer->store().list(QString());
        *count = all.size();
        RecoveryCopy copy;
        if (all.size() == 1)
            writer->store().load(all.first().name, &copy, nullptr);
        return copy;
    }

private slots:
    void tabsKeepTheirUnsavedText()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        auto* writer = recovery::RecoveryWriter::install(f.project.data.get(), QStringLiteral("terrant"),
                                                         f.project.path(QStringLiteral("recovery")));
        writer->setDelays(0, 0);
        const QString top = f.src("top.v");
        const QByteArray read = EditorTabsFixture::bytes(top);
        f.tabs->openFileInTab(top, false, -1, 0);
        SCodeEditor* editor = f.tabs->getEditor(0);
        int count = -1;

        // Opened, not changed: nothing kept.
        QTest::qWait(20);
        onlyCopy(writer, &count);
        QCOMPARE(count, 0);

        f.type(QStringLiteral("// mine\n"));
        RecoveryCopy copy;
        QVERIFY(QTest::qWaitFor([&] { copy = onlyCopy(writer, &count); return count == 1; }, 5000));
        QCOMPARE(copy.kind, QStringLiteral("editor"));
        QCOMPARE(copy.path, QFileInfo(top).canonicalFilePath());
        QVERIFY(copy.title.isEmpty());
        QCOMPARE(copy.project, f.model()->fullPath);
        QVERIFY(recovery::baseMatches(copy.base, read));
        QCOMPARE(copy.content, editor->getText());
        QVERIFY(copy.content.endsWith("// mine\n"));

        // The file changed outside, the bar's Reload answered Reload: gone;
        // Undo brings the text back, and its copy.
        ProjectFixture::write(top, QStringLiteral("module theirs;\nendmodule\n"));
        OriginalFileChangedWarningWidget* bar = f.tabs->getPage(0)->getWarningWidget();
        QTRY_VERIFY(!bar->isHidden());
        f.answer(1);
        QTest::mouseClick(bar->reloadButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { onlyCopy(writer, &count); return count == 0; }, 5000));
        f.tabs->aUndo->trigger();
        QVERIFY(QTest::qWaitFor([&] { copy = onlyCopy(writer, &count); return count == 1; }, 5000));
        QVERIFY(copy.content.endsWith("// mine\n"));
        QVERIFY(recovery::baseMatches(copy.base, "module theirs;\nendmodule\n"));

        // Saved: gone; changed again and closed with No: gone, file as saved.
        f.tabs->aSave->trigger();
        QVERIFY(QTest::qWaitFor([&] { onlyCopy(writer, &count); return count == 0; }, 5000));
        const QByteArray saved = EditorTabsFixture::bytes(top);
        QVERIFY(saved.endsWith("// mine\n"));
        f.type(QStringLiteral("// dropped\n"));
        QVERIFY(QTest::qWaitFor([&] { onlyCopy(writer, &count); return count == 1; }, 5000));
        f.answer(1);
        f.tabs->closeTab(0, false);
        QCOMPARE(f.tabs->count(), 0);
        QVERIFY(QTest::qWaitFor([&] { onlyCopy(writer, &count); return count == 0; }, 5000));
        QCOMPARE(EditorTabsFixture::bytes(top), saved);

        // An unnamed tab: its title and the project, no base.
        f.tabs->aNewFile->trigger();
        f.type(QStringLiteral("new text"));
        QVERIFY(QTest::qWaitFor([&] { copy = onlyCopy(writer, &count); return count == 1; }, 5000));
        QVERIFY(copy.path.isEmpty());
        QCOMPARE(copy.title, QStringLiteral("(?)"));
        QVERIFY(copy.base.isEmpty());
        QCOMPARE(copy.content, QByteArray("new text"));
        delete f.tabs.release();
        QVERIFY(QTest::qWaitFor([&] { onlyCopy(writer, &count); return count == 0; }, 5000));
    }
};

QTEST_MAIN(TstRecoveryCopies)
#include "tst_recoveryCopies.moc"
