// The find and replace bar alone (its signals, keys, rows and flags) and
// docked in the editor tabs (wrap, case, Enter and Shift+Enter in a file).
#include "EditorTabsFixture.h"

#include "editortabs/FindAndReplaceWidget.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Selection of the current editor as "start-end".
QString selection(SCodeEditor* editor)
{
    return QStringLiteral("%1-%2").arg(editor->selectionStart()).arg(editor->selectionEnd());
}

QPushButton* buttonWithTip(QWidget* bar, const QString& tip)
{
    for (QPushButton* b : bar->findChildren<QPushButton*>())
        if (b->toolTip() == tip)
            return b;
    return nullptr;
}

} // namespace

class TstFindBar : public QObject
{
    Q_OBJECT

private slots:
    void signalsKeysAndRows()
    {
        FindAndReplaceWidget bar(nullptr, nullptr);
        QVERIFY(bar.isHidden());
        QVERIFY(bar.isCaseSensitive());
        QVERIFY(!bar.isRegExp());
        QCOMPARE(bar.windowTitle(), QStringLiteral("Find"));
        QCOMPARE(bar.searchField()->placeholderText(), QStringLiteral("..."));
        QSignalSpy find(&bar, &FindAndReplaceWidget::signalFind);
        QSignalSpy next(&bar, &FindAndReplaceWidget::signalFindNext);
        QSignalSpy prev(&bar, &FindAndReplaceWidget::signalFindPrev);
        QSignalSpy replace(&bar, &FindAndReplaceWidget::signalReplace);
        QSignalSpy replaceAll(&bar, &FindAndReplaceWidget::signalReplaceAll);
        QSignalSpy closed(&bar, &FindAndReplaceWidget::signalClosed);

        // The text put in by the opening searches nothing; typing does.
        bar.showWindow(QStringLiteral("wire"), true);
        QVERIFY(!bar.isShowFlagSet());
        QCOMPARE(find.count(), 0);
        QTest::keyClick(bar.searchField(), Qt::Key_S);
        QCOMPARE(find.count(), 1);
        QCOMPARE(find.last(), (QList<QVariant>{"wires", true, false}));

        // Opened with the text it already holds: the flag stays, so the
        // first edit is still silent and the next searches.
        bar.showWindow(QStringLiteral("wires"), true);
        QVERIFY(bar.isShowFlagSet());
        QTest::keyClick(bar.searchField(), Qt::Key_Backspace);
        QCOMPARE(find.count(), 1);
        QTest::keyClick(bar.searchField(), Qt::Key_Backspace);
        QCOMPARE(find.count(), 2);
        QCOMPARE(find.last().first().toString(), QStringLiteral("wir"));

        // Enter searches forward, Shift+Enter backward; the field keeps the key.
        QTest::keyClick(bar.searchField(), Qt::Key_Return);
        QTest::keyClick(bar.searchField(), Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(bar.searchField(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(next.count(), 2);
        QCOMPARE(prev.count(), 1);
        QCOMPARE(prev.last(), (QList<QVariant>{"wir", true, false}));
        QTest::keyClick(bar.replaceField(), Qt::Key_Return);
        QTest::keyClick(bar.replaceField(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(next.count(), 2);
        QCOMPARE(prev.count(), 1);

        // Find hides the replace row; Find and Replace shows it.
        QList<QWidget*> row1{bar.replaceField(), buttonWithTip(&bar, "Replace"), buttonWithTip(&bar, "Replace all")};
        for (QLabel* label : bar.findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Replace:"))
                row1 << label;
        QCOMPARE(row1.size(), 4);
        for (QWidget* w : row1)
            QVERIFY(w->isHidden());
        bar.showWindow(QString(), false);
        for (QWidget* w : row1)
            QVERIFY(!w->isHidden());

        // The switches change nothing until the next search; then they count.
        QPushButton* caseButton = buttonWithTip(&bar, "Case sensitive");
        QPushButton* regexButton = buttonWithTip(&bar, "Regular expression");
        QVERIFY(caseButton->isChecked());
        QVERIFY(!regexButton->isChecked());
        const int searches = find.count() + next.count() + prev.count();
        caseButton->click();
        regexButton->click();
        QCOMPARE(find.count() + next.count() + prev.count(), searches);
        bar.searchField()->setText(QStringLiteral("a+"));
        bar.replaceField()->setText(QStringLiteral("b"));
        buttonWithTip(&bar, "Replace")->click();
        buttonWithTip(&bar, "Replace all")->click();
        buttonWithTip(&bar, "Next")->click();
        buttonWithTip(&bar, "Previous")->click();
        QCOMPARE(replace.last(), (QList<QVariant>{"a+", "b", false, true}));
        QCOMPARE(replaceAll.last(), (QList<QVariant>{"a+", "b", false, true}));
        QCOMPARE(next.last(), (QList<QVariant>{"a+", false, true}));
        QCOMPARE(prev.last(), (QList<QVariant>{"a+", false, true}));

        buttonWithTip(&bar, "Close")->click();
        QCOMPARE(closed.count(), 1);
        QVERIFY(bar.isHidden());
    }

    void searchesTheCurrentEditor()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        const QString file = f.src("find.v");
        ProjectFixture::write(file, QStringLiteral("wire a; WIRE b; wire c;\n"));
        f.tabs->openFileInTab(file, false, -1, 0);
        f.tabs->show();
        SCodeEditor* editor = f.tabs->getCurrentEditor();
        FindAndReplaceWidget* bar = f.tabs->getFindWidget();

        // The bar opens below the editor with the selected word, searching nothing.
        editor->setSel(0, 4);
        f.tabs->aFind->trigger();
        QCOMPARE(bar->parentWidget(), f.tabs->getPage(0));
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->searchField()->text(), QStringLiteral("wire"));
        QCOMPARE(selection(editor), QStringLiteral("0-4"));

        // Case-sensitive Enter skips WIRE and wraps to the first match.
        QTest::keyClick(bar->searchField(), Qt::Key_Return);
        QCOMPARE(selection(editor), QStringLiteral("16-20"));
        QTest::keyClick(bar->searchField(), Qt::Key_Return);
        QCOMPARE(selection(editor), QStringLiteral("0-4"));
        // Shift+Enter goes back, wrapping to the last one.
        QTest::keyClick(bar->searchField(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(selection(editor), QStringLiteral("16-20"));
        // Any case finds WIRE.
        buttonWithTip(bar, "Case sensitive")->click();
        QTest::keyClick(bar->searchField(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(selection(editor), QStringLiteral("8-12"));

        // Replace all from the replace row.
        f.tabs->aFindAndReplace->trigger();
        bar->replaceField()->setText(QStringLiteral("reg"));
        buttonWithTip(bar, "Replace all")->click();
        QCOMPARE(editor->text(), QStringLiteral("reg a; reg b; reg c;\n"));
        QCOMPARE(f.titles(), QStringList{"*find.v"});
        buttonWithTip(bar, "Case sensitive")->click();

        // Changing tabs closes the bar and takes it out of the page.
        f.tabs->openFileInTab(f.src("top.v"), false, -1, 0);
        QVERIFY(bar->isHidden());
        QCOMPARE(bar->parentWidget(), f.tabs.get());
        QCOMPARE(f.tabs->getPage(0)->getLayout()->indexOf(bar), -1);
        // Closing a tab while the bar is shown keeps the bar alive.
        f.tabs->aFind->trigger();
        QCOMPARE(bar->parentWidget(), f.tabs->getPage(1));
        QCOMPARE(f.tabs->closeTab(1, true), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bar->parentWidget(), f.tabs.get());
        QVERIFY(bar->isHidden());
    }
};

QTEST_MAIN(TstFindBar)
#include "tst_findBar.moc"
