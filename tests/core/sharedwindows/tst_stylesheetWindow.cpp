// The style-sheet window: Test, Reset, Apply, Open and the questions before
// unsaved text goes.

#include "ToolWindowsFixture.h"

#include "editor/SCodeEditor.h"
#include "sharedwindows/StylesheetWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kShown = QStringLiteral("QWidget { color: red; }");
const QString kTried = QStringLiteral("QPushButton { color: blue; }");
const QString kSaveQuestion = QStringLiteral("Style sheet has been changed. Do you want to save it?");

QPushButton* buttonOf(const StylesheetWindow& window, const QString& text)
{
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

void typeAtEnd(SCodeEditor* editor, const QString& text)
{
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
}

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

    // Minimized and restored, by its state as a window manager's buttons
    // set it: the typed text and its modified mark stay, so the close asks;
    // shown again after the close, the window takes the sheet in force.
    void minimizeAndRestoreKeepTheEdits()
    {
        ToolWindowsFixture fixture;
        qApp->setStyleSheet(kShown);
        StylesheetWindow window(fixture.data.get(), nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        typeAtEnd(window.codeEditor(), QStringLiteral(" /* mine */"));
        const QString mine = kShown + QStringLiteral(" /* mine */");
        for (int round = 0; round < 2; ++round) {
            window.showMinimized();
            QVERIFY(window.isMinimized());
            window.showNormal();
            QVERIFY(!window.isMinimized());
            QCOMPARE(window.sheetText(), mine);
            QVERIFY(window.codeEditor()->isModified());
        }
        QCOMPARE(window.backup(), kShown);

        fixture.dialogs.answers << DialogAnswer{1};   // No: not saved
        window.close();
        QCOMPARE(fixture.dialogs.messageTexts(), QStringList{kSaveQuestion});
        QVERIFY(!window.isVisible());
        qApp->setStyleSheet(kTried);
        window.show();
        QCOMPARE(window.sheetText(), kTried);
        QVERIFY(!window.codeEditor()->isModified());
    }

    // Open over unsaved text asks as the close does: Escape (Cancel) keeps
    // the text, No opens the file over it, Yes whose save is cancelled
    // opens nothing. Escape to the close question keeps the window open.
    void openAndCloseAskAboutUnsavedText()
    {
        ToolWindowsFixture fixture;
        qApp->setStyleSheet(kShown);
        const QString file = fixture.tmp.filePath(QStringLiteral("mine.qss"));
        ToolWindowsFixture::write(file, kTried);
        StylesheetWindow window(fixture.data.get(), nullptr);
        window.show();
        QPushButton* open = buttonOf(window, QStringLiteral("Open"));
        QVERIFY(open);
        typeAtEnd(window.codeEditor(), QStringLiteral(" /* mine */"));
        const QString mine = kShown + QStringLiteral(" /* mine */");
        QCOMPARE(window.sheetText(), mine);
        DialogAnswer chosen;
        chosen.paths = QStringList({file});

        fixture.dialogs.pressEscape();
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(fixture.dialogs.requests.size(), 1);
        QCOMPARE(fixture.dialogs.requests.first().text, kSaveQuestion);
        QCOMPARE(fixture.dialogs.requests.first().buttons, QStringList({"Yes", "No", "Cancel"}));
        QCOMPARE(window.sheetText(), mine);
        QVERIFY(window.codeEditor()->isModified());
        QCOMPARE(qApp->styleSheet(), kShown);

        fixture.dialogs.answers << DialogAnswer{1} << chosen;
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(window.sheetText(), kTried);
        QVERIFY(!window.codeEditor()->isModified());
        QCOMPARE(qApp->styleSheet(), kTried);

        typeAtEnd(window.codeEditor(), QStringLiteral(" /* again */"));
        fixture.dialogs.requests.clear();
        fixture.dialogs.answers << DialogAnswer{0} << DialogAnswer(); // Yes, the save dialog cancelled
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(fixture.dialogs.requests.size(), 2);
        QCOMPARE(fixture.dialogs.requests.at(1).kind, DialogRequest::SaveFileName);
        QCOMPARE(window.sheetText(), kTried + QStringLiteral(" /* again */"));
        QCOMPARE(ToolWindowsFixture::read(file), kTried);

        fixture.dialogs.pressEscape();
        window.close();
        QVERIFY(window.isVisible());
        QVERIFY(window.codeEditor()->isModified());
        fixture.dialogs.answers << DialogAnswer{1};
        window.close();
        QVERIFY(!window.isVisible());
        QCOMPARE(ToolWindowsFixture::read(file), kTried);
    }

    // Yes to saving on close, then Cancel in the save dialog, keeps the
    // window open with its edits. Saving over the opened file after another
    // program changed it asks first: Cancel keeps both and the window,
    // Reload shows the disk, Save over it writes and closes.
    void closeKeepsTheEditsUnlessWritten()
    {
        ToolWindowsFixture fixture;
        const QString file = fixture.tmp.filePath(QStringLiteral("mine.qss"));
        ToolWindowsFixture::write(file, kTried);
        StylesheetWindow window(fixture.data.get(), nullptr);
        window.show();
        QPushButton* open = buttonOf(window, QStringLiteral("Open"));
        QVERIFY(open);
        DialogAnswer chosen;
        chosen.paths = QStringList({file});
        fixture.dialogs.answers << chosen;
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(window.sheetText(), kTried);
        SCodeEditor* editor = window.codeEditor();
        const auto type = [editor](const QString& text) { typeAtEnd(editor, text); };
        type(QStringLiteral(" /* mine */"));
        const QString mine = kTried + QStringLiteral(" /* mine */");
        QCOMPARE(window.sheetText(), mine);
        QVERIFY(editor->isModified());

        DialogAnswer yes;
        yes.result = 0;
        fixture.dialogs.answers << yes << DialogAnswer(); // the save dialog cancelled
        window.close();
        QVERIFY(window.isVisible());
        QCOMPARE(window.sheetText(), mine);
        QVERIFY(editor->isModified());
        QCOMPARE(ToolWindowsFixture::read(file), kTried);

        const QString theirs = kTried + QStringLiteral("\nQLabel { color: green; }\n");
        ToolWindowsFixture::write(file, theirs);
        const QString diskQuestion =
            QStringLiteral("The file has been changed on disk since it was read:<br><b>%1</b>").arg(file);
        const auto closeOnto = [&](int answer) {
            fixture.dialogs.requests.clear();
            fixture.dialogs.answers << yes << chosen << DialogAnswer();
            fixture.dialogs.answers.last().result = answer;
            window.close();
            QCOMPARE(fixture.dialogs.requests.size(), 3);
            QCOMPARE(fixture.dialogs.requests.at(0).text, kSaveQuestion);
            QCOMPARE(fixture.dialogs.requests.at(1).kind, DialogRequest::SaveFileName);
            QVERIFY2(fixture.dialogs.requests.at(2).text.startsWith(diskQuestion),
                     qPrintable(fixture.dialogs.requests.at(2).text));
            QCOMPARE(fixture.dialogs.requests.at(2).buttons, QStringList({"Save over it", "Reload", "Cancel"}));
            QCOMPARE(fixture.dialogs.requests.at(2).escapeButton, 2);
        };
        closeOnto(2); // Cancel
        QVERIFY(window.isVisible());
        QCOMPARE(window.sheetText(), mine);
        QCOMPARE(ToolWindowsFixture::read(file), theirs);

        closeOnto(1); // Reload
        QVERIFY(window.isVisible());
        QCOMPARE(window.sheetText(), theirs);
        QVERIFY(!editor->isModified());

        // The disk read again is what the next save is checked against.
        type(QStringLiteral(" /* again */"));
        fixture.dialogs.requests.clear();
        fixture.dialogs.answers << yes << chosen;
        window.close();
        QCOMPARE(fixture.dialogs.requests.size(), 2);
        QVERIFY(!window.isVisible());
        QCOMPARE(ToolWindowsFixture::read(file), theirs + QStringLiteral(" /* again */"));

        // Shown again (the sheet in force), edited, the file changed on disk
        // again: Save over it writes the edits and closes.
        window.show();
        type(QStringLiteral(" /* third */"));
        const QString edited = window.sheetText();
        ToolWindowsFixture::write(file, kShown);
        closeOnto(0);
        QVERIFY(!window.isVisible());
        QCOMPARE(ToolWindowsFixture::read(file), edited);
    }
};

QTEST_MAIN(TestStylesheetWindow)
#include "tst_stylesheetWindow.moc"
