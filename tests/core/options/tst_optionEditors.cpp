// The completer combo boxes and the option editors, driven with key clicks.

#include "config/ToolOption.h"
#include "options/CheckableComboBoxWithCompleter.h"
#include "options/ComboBoxWithCompleter.h"
#include "options/LineEditOptionWidget.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// completionModel() holds just the rows that match the completer's current prefix, so the result
// depends on what was typed before the call.
QStringList offered(QCompleter* completer)
{
    QStringList out;
    QAbstractItemModel* model = completer->completionModel();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 0).data().toString();
    return out;
}

// This reads the completer's source model, which ignores the prefix, so it shows which entries
// remain on offer at all.
QStringList allOffered(QCompleter* completer)
{
    QStringList out;
    for (int row = 0; row < completer->model()->rowCount(); ++row)
        out << completer->model()->index(row, 0).data().toString();
    return out;
}

QCompleter* completerOf(QComboBox* box)
{
    return box->completer();
}

} // namespace

// The key click tests show and activate their box first, because popups and focus depend on an
// active window. Other tests drive the widgets through their setters and need no window.
class OptionEditors : public QObject
{
    Q_OBJECT

private slots:
    void typingChecksNamedEntries();
    void checkingRewritesTextWithOneEmission();
    void completionOfTheLastWord();
    void plainCompleterOffersSubstrings();
    void lineEditMarking();
};

void OptionEditors::typingChecksNamedEntries()
{
    CheckableComboBoxWithCompleter box;
    box.addItems({"a", "b", "c"});
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    box.setFocus();
    QTest::keyClicks(&box, "a, c");
    if (completerOf(&box)->popup()->isVisible())
        completerOf(&box)->popup()->hide();
    QCOMPARE(box.currentText(), QStringLiteral("a, c"));
    QCOMPARE(box.getChecked(), QStringList({"a", "c"}));
    // Checked entries leave the completer's source model: with "a" and "c" checked, "b" is what
    // remains.
    QCOMPARE(allOffered(completerOf(&box)), QStringList({"b"}));

    // words naming no entry stay in the text and check nothing
    box.setValue("x; y");
    QCOMPARE(box.currentText(), QStringLiteral("x; y"));
    QVERIFY(box.getChecked().isEmpty());
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(allOffered(completerOf(&box)), QStringList({"a", "b", "c"}));
}

void OptionEditors::checkingRewritesTextWithOneEmission()
{
    CheckableComboBoxWithCompleter box;
    box.addItems({"a", "b", "c"});
    box.setValue("a, c");
    // The spy is attached after setValue(), so the emission from the initial text is not counted.
    QSignalSpy spy(&box, &QComboBox::editTextChanged);
    auto* model = qobject_cast<QStandardItemModel*>(static_cast<QComboBox&>(box).model());
    QVERIFY(model);
    model->item(1)->setCheckState(Qt::Checked);
    // Checking "b" rebuilds the text from the checked entries in list order, joined by spaces, so
    // the typed comma is gone.
    QCOMPARE(box.currentText(), QStringLiteral("a b c"));
    QCOMPARE(box.getChecked(), QStringList({"a", "b", "c"}));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("a b c"));

    spy.clear();
    box.setValue("c");
    // Going from three checked entries to "c" unchecks two of them, yet listeners must see one
    // text change and no intermediate text.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(box.getChecked(), QStringList({"c"}));
    QCOMPARE(allOffered(completerOf(&box)), QStringList({"a", "b"}));
}

void OptionEditors::completionOfTheLastWord()
{
    CheckableComboBoxWithCompleter box;
    box.addItems({"clk_main", "rst", "sys_clk"});
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    box.setFocus();
    QTest::keyClicks(&box, "rst,");
    // After the comma the last word is empty, so there is no prefix to complete and no popup may
    // open.
    QVERIFY(!completerOf(&box)->popup()->isVisible());
    QVERIFY(completerOf(&box)->completionPrefix().isEmpty());

    QTest::keyClicks(&box, "clk");
    QAbstractItemView* popup = completerOf(&box)->popup();
    QTRY_VERIFY(popup->isVisible());
    // Matching is by substring: "clk" finds "sys_clk" as well as "clk_main".
    QCOMPARE(offered(completerOf(&box)), QStringList({"clk_main", "sys_clk"}));
    // Down from no current row goes to the first row, past the last leaves none
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QCOMPARE(popup->currentIndex().data().toString(), QStringLiteral("sys_clk"));
    QTest::keyClick(popup, Qt::Key_Return);
    QVERIFY(!popup->isVisible());
    // Accepting a completion replaces the last word and leaves everything up to the separator as
    // typed: "rst,clk" becomes "rst,sys_clk".
    QCOMPARE(box.currentText(), QStringLiteral("rst,sys_clk"));
    QCOMPARE(box.getChecked(), QStringList({"rst", "sys_clk"}));
}

void OptionEditors::plainCompleterOffersSubstrings()
{
    ComboBoxWithCompleter box;
    box.setItems({"SB_LUT4", "SB_CARRY", "LUT"});
    box.clearEditText();
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    box.setFocus();
    QTest::keyClicks(&box, "LUT");
    QCOMPARE(offered(completerOf(&box)), QStringList({"SB_LUT4", "LUT"}));
    QTest::keyClick(&box, Qt::Key_Escape);
    QTest::keyClicks(&box, "X");
    QTest::keyClick(&box, Qt::Key_Return);
    // Return on a text that names no entry must not insert it, so the three items stay.
    QCOMPARE(box.count(), 3);
}

void OptionEditors::lineEditMarking()
{
    ToolOption option;
    option.state = "1";
    LineEditOptionWidget edit(nullptr, &option);
    QVERIFY(edit.property("isEmptyAndEnabled").toBool());
    QVERIFY(edit.property("isEmptyOrDisabled").toBool());
    edit.setText("x");
    edit.slotUpdateStyle();
    QVERIFY(!edit.property("isEmptyAndEnabled").toBool());
    QVERIFY(!edit.property("isEmptyOrDisabled").toBool());
    edit.clear();
    option.state = "0";
    edit.slotUpdateStyle();
    // An empty field whose option has state "0" is not marked, whatever the property's name
    // suggests. The mark needs state "1" and an empty text together.
    QVERIFY(!edit.property("isEmptyOrDisabled").toBool());
}

QTEST_MAIN(OptionEditors)
#include "tst_optionEditors.moc"
