// The style-sheet window: Test, Reset, Apply, Open and the close question.

#include "ToolWindowsFixture.h"

#include "editor/SCodeEditor.h"
#include "sharedwindows/StylesheetWindow.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kShown = QStringLiteral("QWidget { color: red; }");
const QString kTried = QStringLiteral("QPushButton { color: blue; }");

} // namespace

class TestStylesheetWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { qApp->setStyleSheet(QString()); }

    void testThenResetRestoresTheShownSheet()
    {
        ToolWindowsFixture fixture;
        qApp->setStyleSheet(kShown);
        StylesheetWindow window(fixture.data.get(), nullptr);
        QSignalSpy updates(&window, &StylesheetWindow::signalUpdateAppStyle);
        QSignalSpy chosen(&window, &StylesheetWindow::signalStyleToChoose);
        window.show();
        QCOMPARE(window.backup(), kShown);
        QCOMPARE(window.sheetText(), kShown);
        QVERIFY(!window.codeEditor()->isModified());

        window.setSheetText(kTried);
        window.slotTest();
        QCOMPARE(qApp->styleSheet(), kTried);
        QVERIFY(window.isVisible());
        window.slotReset();
        QCOMPARE(qApp->styleSheet(), kShown);
        QCOMPARE(window.sheetText(), kShown);
        QCOMPARE(updates.count(), 2);
        // only the tested sheet is the window's own
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toString(), QStringLiteral("Custom"));
        QVERIFY(fixture.dialogs.requests.isEmpty());
    }

    void testedSheetStaysAfterClose()
    {
        ToolWindowsFixture fixture;
        qApp->setStyleSheet(kShown);
        StylesheetWindow window(fixture.data.get(), nullptr);
        window.show();
        window.setSheetText(kTried);
        window.slotTest();
        fixture.dialogs.answerAll(QStringLiteral("Style sheet has been changed"), 1); // "No": not saved
        window.close();
        QCOMPARE(fixture.dialogs.requests.size(), 1);
        QCOMPARE(fixture.dialogs.requests.first().text,
                 QStringLiteral("Style sheet has been changed. Do you want to save it?"));
        QVERIFY(!window.isVisible());
        QCOMPARE(qApp->styleSheet(), kTried);
        QVERIFY(window.backup().isEmpty());

        // the next show starts from the sheet in force
        window.show();
        QCOMPARE(window.sheetText(), kTried);
    }

    void openedSheetIsAppliedAtOnce()
    {
        ToolWindowsFixture fixture;
        qApp->setStyleSheet(kShown);
        const QString file = fixture.tmp.filePath(QStringLiteral("mine.qss"));
        ToolWindowsFixture::write(file, kTried);
        StylesheetWindow window(fixture.data.get(), nullptr);
        QSignalSpy updates(&window, &StylesheetWindow::signalUpdateAppStyle);
        window.show();
        DialogAnswer chosen;
        chosen.paths = QStringList({file});
        fixture.dialogs.answers << chosen;
        window.slotOpen();
        QCOMPARE(fixture.dialogs.requests.first().kind, DialogRequest::OpenFileName);
        QCOMPARE(fixture.dialogs.requests.first().details, QStringLiteral("All (*)"));
        QCOMPARE(qApp->styleSheet(), kTried);
        QCOMPARE(updates.count(), 1);
        QVERIFY(!window.codeEditor()->isModified());

        // Apply tries the text and closes; an unmodified text asks nothing
        window.slotApply();
        QVERIFY(!window.isVisible());
        QCOMPARE(fixture.dialogs.requests.size(), 1);

        // a cancelled open changes nothing
        window.show();
        fixture.dialogs.answers << DialogAnswer(); // no path
        window.slotOpen();

        QCOMPARE(qApp->styleSheet(), kTried);
        QCOMPARE(updates.count(), 2);
    }
};

QTEST_MAIN(TestStylesheetWindow)
#include "tst_stylesheetWindow.moc"
