// The font dialog: offered families, typing in the fields, its own Apply
// and Cancel, defaults and the page's commit.

#include "ToolWindowsFixture.h"

#include "toolwindows/EditFontDialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Each test works on a dialog without a parent over the demo installation. It sets a starting
// font, changes the choice through fields, lists or buttons, and compares three views of it: the
// selected list entries, the text in the fields and currentFont(). Families are looked up by
// prefix among those offered, so the tests need the DejaVu fonts.
class TestFontDialog : public QObject
{
    Q_OBJECT

private:
    // Returns the first match in list order, or an empty string. The comparison is case-sensitive,
    // and "DejaVu S" may give a Sans or a Serif family, whichever is listed first.
    static QString firstWithPrefix(const QStringList& families, const QString& prefix)
    {
        for (const QString& family : families) {
            if (family.startsWith(prefix))
                return family;
        }
        return QString();
    }

private slots:
    void offersOnlyCyrillicFamilies()
    {
        ToolWindowsFixture fixture;
        EditFontDialog dialog(fixture.data.get(), nullptr);
        const QStringList offered = dialog.offeredFamilies();
        // Also makes sure that the list has entries; the loop below would pass on an empty one.
        QVERIFY(!firstWithPrefix(offered, QStringLiteral("DejaVu Sans")).isEmpty());
        QFontDatabase database;
        for (const QString& family : offered)
            QVERIFY2(database.writingSystems(family).contains(QFontDatabase::Cyrillic), qPrintable(family));
        // a family of Latin and mathematical letters only
        const QString latinOnly = QStringLiteral("DejaVu Math TeX Gyre");
        if (!database.families().contains(latinOnly))
            QSKIP("DejaVu Math TeX Gyre (fonts-dejavu-extra) is not installed");
        QVERIFY(!database.writingSystems(latinOnly).contains(QFontDatabase::Cyrillic));
        QVERIFY(!offered.contains(latinOnly));
    }

    void typingInTheFields()
    {
        ToolWindowsFixture fixture;
        EditFontDialog dialog(fixture.data.get(), nullptr);
        const QString serif = firstWithPrefix(dialog.offeredFamilies(), QStringLiteral("DejaVu Serif"));
        QVERIFY(!serif.isEmpty());
        dialog.setCurrentFont(QFont(serif, 10));
        QCOMPARE(dialog.selectedFamily(), serif);
        QCOMPARE(dialog.familyField()->text(), serif);

        // other capitalisation selects nothing
        dialog.familyField()->clear();
        // keyClicks() sends single key presses, so the dialog reacts after every letter as it does
        // for a user. No prefix typed here matches a family, and the serif selection stays.
        QTest::keyClicks(dialog.familyField(), QStringLiteral("dejavu"));
        QCOMPARE(dialog.selectedFamily(), serif);

        dialog.familyField()->clear();
        QTest::keyClicks(dialog.familyField(), QStringLiteral("DejaVu S"));
        // Several families may start this way; the dialog is expected to take the first one
        // offered.
        const QString expected = firstWithPrefix(dialog.offeredFamilies(), QStringLiteral("DejaVu S"));
        QCOMPARE(dialog.selectedFamily(), expected);
        QCOMPARE(dialog.currentFont().family(), expected);

        // Created after the starting font is set, so it counts only what the out-of-range sizes
        // cause.
        QSignalSpy changes(&dialog, &EditFontDialog::currentFontChanged);
        // Sizes 5 and 73 lie outside the offered range. The field takes the text, but the
        // selection and the font stay at 10 and no change is signalled.
        for (const char* outside : {"5", "73"}) {
            dialog.sizeField()->setText(QString::fromLatin1(outside));
            QCOMPARE(dialog.selectedSize(), QStringLiteral("10"));
            QCOMPARE(dialog.currentFont().pointSize(), 10);
        }
        QCOMPARE(changes.count(), 0);
        dialog.sizeField()->clear();
        QTest::keyClicks(dialog.sizeField(), QStringLiteral("12"));
        QCOMPARE(dialog.selectedSize(), QStringLiteral("12"));
        QCOMPARE(dialog.currentFont().pointSize(), 12);
        // Rows begin at FirstSize, so a size's row is the size minus FirstSize.
        QCOMPARE(dialog.sizeList()->currentIndex().row(), 12 - EditFontDialog::FirstSize);
    }

    // Apply in the dialog only closes it and keeps the choice. The accepted and fontSelected
    // signals, on which a font is stored, wait until the page calls acceptByParent().
    void ownApplyHandsTheChoiceToThePage()
    {
        ToolWindowsFixture fixture;
        EditFontDialog dialog(fixture.data.get(), nullptr);
        const QString sans = firstWithPrefix(dialog.offeredFamilies(), QStringLiteral("DejaVu Sans"));
        dialog.setCurrentFont(QFont(sans, 11));
        QSignalSpy finished(&dialog, &QDialog::finished);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QSignalSpy selected(&dialog, &EditFontDialog::fontSelected);
        dialog.show();
        dialog.sizeList()->setCurrentIndex(dialog.sizeList()->model()->index(14 - EditFontDialog::FirstSize, 0));
        dialog.buttonBox()->buttons().first()->click();
        QCOMPARE(finished.count(), 1);
        // QDialog uses 1 for accepted and 0 for rejected. Closing with 2 sends finished alone, so
        // listeners to accepted do not act yet.
        QCOMPARE(finished.first().first().toInt(), 2);
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(selected.count(), 0);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.sizeField()->text(), QStringLiteral("14"));

        dialog.acceptByParent();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().value<QFont>().pointSize(), 14);
    }

    // Two ways back to the font given by setCurrentFont(): reject() after picking from the lists,
    // and rejectByParent() after typing in the fields.
    void cancelRestoresTheFieldsChoice()
    {
        ToolWindowsFixture fixture;
        EditFontDialog dialog(fixture.data.get(), nullptr);
        const QString sans = firstWithPrefix(dialog.offeredFamilies(), QStringLiteral("DejaVu Sans"));
        const QString serif = firstWithPrefix(dialog.offeredFamilies(), QStringLiteral("DejaVu Serif"));
        dialog.setCurrentFont(QFont(sans, 11));
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.familyList()->setCurrentIndex(
            dialog.familyList()->model()->index(dialog.offeredFamilies().indexOf(serif), 0));
        dialog.sizeList()->setCurrentIndex(dialog.sizeList()->model()->index(20 - EditFontDialog::FirstSize, 0));
        // Shows that the picks took effect, so the return to sans 11 below is a real change.
        QCOMPARE(dialog.currentFont().family(), serif);
        dialog.reject();
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(dialog.currentFont().family(), sans);
        QCOMPARE(dialog.currentFont().pointSize(), 11);

        // the page's undo puts back what it last confirmed
        dialog.familyField()->setText(serif);
        dialog.sizeField()->setText(QStringLiteral("20"));
        dialog.rejectByParent();
        QCOMPARE(dialog.familyField()->text(), sans);
        QCOMPARE(dialog.currentFont().pointSize(), 11);
    }

    void defaultsWithAFamilyNotOffered()
    {
        ToolWindowsFixture fixture;
        EditFontDialog dialog(fixture.data.get(), nullptr);
        const QString sans = firstWithPrefix(dialog.offeredFamilies(), QStringLiteral("DejaVu Sans"));
        dialog.setCurrentFont(QFont(sans, 12));
        // The button exists only once a default font has been set.
        QVERIFY(!dialog.setToDefaultsButton());
        dialog.setDefaultFont(QFont(QStringLiteral("Courier"), 10));
        QVERIFY(dialog.setToDefaultsButton());
        QVERIFY(!dialog.offeredFamilies().contains(QStringLiteral("Courier")));
        dialog.setToDefaultsButton()->click();
        // Courier is not in the list, so the selected family and its field stay at sans while the
        // size moves to 10. currentFont() nevertheless reports Courier, so the list and the font
        // differ here.
        QCOMPARE(dialog.selectedFamily(), sans);
        QCOMPARE(dialog.selectedSize(), QStringLiteral("10"));
        QCOMPARE(dialog.currentFont().family(), QStringLiteral("Courier"));
        QCOMPARE(dialog.familyField()->text(), sans);
    }
};

// Widgets need the application object that this macro's main function creates.
QTEST_MAIN(TestFontDialog)
#include "tst_fontDialog.moc"
