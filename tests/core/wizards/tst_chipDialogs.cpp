// The chip selector and the chip dialog, driven offscreen.
#include "WizardFixture.h"

#include "config/KelProjectChip.h"
#include "wizards/ChipSelectWindow.h"
#include "wizards/ChipSettingsWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

// Drives the chip selector and the chip dialog through their own widgets, with a fresh
// WizardFixture as the project data for each test. Message boxes are answered by ScriptedDialogs:
// an answer has to be set up before the action that raises the box, and each box is recorded in
// requests for the checks. The effects are read from three places: the trees, the chipChanged
// signal and the chip_name stored in the project. Where a call blocks in a modal run, a zero timer
// is queued first to press the button from inside it.
class ChipDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void familiesAndChips();
    void setChipSelectsFamilyAndRow();
    void unknownChipLeavesNoSelection();
    void familyOverTwoCoresAndLooseFamilyMatch();
    void okAsksAndApplies();
    void okWithoutChipIsDisabled();
    void cancelRestoresTheProjectChipExactly();
    void staticDialogReturnsChoiceOrNothing();
    void escapeIsCancelAndTheListStays_data();
    void escapeIsCancelAndTheListStays();
};

void ChipDialogsTest::familiesAndChips()
{
    WizardFixture f;
    ChipSelectWindow selector(f.data.get());
    QTreeWidget* families = selector.familyTree();
    QCOMPARE(families->topLevelItemCount(), 1);
    QTreeWidgetItem* all = families->topLevelItem(0);
    QCOMPARE(all->text(0), QStringLiteral("All"));
    QStringList names;
    // The list comparison includes the order, so the families have to appear as K1, C, X and not
    // sorted by name.
    for (int i = 0; i < all->childCount(); ++i)
        names << all->child(i)->text(0);
    QCOMPARE(names, QStringList({"K1", "C", "X"}));
    // "All" lists every chip, the first one current and selected.
    QCOMPARE(families->currentItem(), all);
    // Five chips are expected in all; the tests use K1C100, C100, C200, X10 and X100 by name.
    QCOMPARE(selector.chipTree()->topLevelItemCount(), 5);
    QCOMPARE(selector.getCurrentChip(), QStringLiteral("K1C100"));
    // Columns are addressed by number here, so a column inserted before the sixth breaks these two
    // checks.
    QCOMPARE(selector.chipTree()->headerItem()->text(5), QStringLiteral("Voltage"));
    QCOMPARE(selector.chipTree()->headerItem()->text(6), QStringLiteral("Current"));
    QCOMPARE(selector.chipTree()->objectName(), QStringLiteral("ChipWindow"));
}

void ChipDialogsTest::setChipSelectsFamilyAndRow()
{
    WizardFixture f;
    ChipSelectWindow selector(f.data.get());
    QSignalSpy changed(&selector, &ChipSelectWindow::chipChanged);
    // One call has to move both trees: the family changes to C and the row to C200.
    selector.setChip(QStringLiteral("C200"));
    QCOMPARE(selector.familyTree()->currentItem()->text(0), QStringLiteral("C"));
    QCOMPARE(selector.getCurrentChip(), QStringLiteral("C200"));
    QCOMPARE(selector.getCurrentFamily(), QStringLiteral("C"));
    // The number of signals is left open, since changing family and row may emit several. Only the
    // last one must carry the final pair, family first and chip second.
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("C"));
    QCOMPARE(changed.last().at(1).toString(), QStringLiteral("C200"));
    // While "All" is chosen the family is that of the chosen row.
    selector.familyTree()->setCurrentItem(selector.familyTree()->topLevelItem(0));
    // Row 3 exists only because "All" was made current just before: family C alone has two rows.
    // In the full list row 3 is X10, so the family must come out as X although the tree stands on
    // "All".
    selector.chipTree()->setCurrentItem(selector.chipTree()->topLevelItem(3));
    QCOMPARE(selector.getCurrentFamily(), QStringLiteral("X"));
    // Empty names change nothing.
    selector.setChip(QString());
    // Neither empty name may clear the selection or raise a box, so X10 from the step above must
    // still be current.
    selector.setFamily(QString());
    QCOMPARE(selector.getCurrentChip(), QStringLiteral("X10"));
}

void ChipDialogsTest::unknownChipLeavesNoSelection()
{
    WizardFixture f;
    ScriptedDialogs dialogs;
    ChipSelectWindow selector(f.data.get());
    // Starts from a valid chip, so that the failed lookup has a row to clear and a family to keep.
    selector.setChip(QStringLiteral("C200"));
    dialogs.answers << DialogAnswer(); // OK
    // The error box opens inside this call, which is why its answer is queued beforehand.
    selector.setChip(QStringLiteral("NOPE"));

    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests.first().title, QStringLiteral("Error"));
    QCOMPARE(dialogs.requests.first().text, QStringLiteral("Chip <b>NOPE</b> not found."));
    QCOMPARE(dialogs.requests.first().buttons, QStringList{"OK"});
    // An unknown name drops the old row instead of keeping C200, while the family tree stays on C.
    QCOMPARE(selector.getCurrentChip(), QString());
    QCOMPARE(selector.familyTree()->currentItem()->text(0), QStringLiteral("C"));
}

void ChipDialogsTest::familyOverTwoCoresAndLooseFamilyMatch()
{
    WizardFixture f;
    ChipSelectWindow selector(f.data.get());
    // Each row is read as name/core from columns 0 and 2. Family C gives C100/K1 and C200/K2, so
    // filtering by family must not stop at the first core.
    selector.setFamily(QStringLiteral("C"));
    QStringList rows;
    for (int i = 0; i < selector.chipTree()->topLevelItemCount(); ++i)
        rows << selector.chipTree()->topLevelItem(i)->text(0) + QLatin1Char('/') + selector.chipTree()->topLevelItem(i)->text(2);
    QCOMPARE(rows, QStringList({"C100/K1", "C200/K2"}));
    // "x" matches "X" only (the comparison ignores case); "l" matches "All".
    selector.setFamily(QStringLiteral("x"));
    QCOMPARE(selector.familyTree()->currentItem()->text(0), QStringLiteral("X"));
    // Part of a name is enough for a match. None of K1, C and X contains an l, which leaves the
    // root item.
    selector.setFamily(QStringLiteral("l"));
    QCOMPARE(selector.familyTree()->currentItem()->text(0), QStringLiteral("All"));
}

void ChipDialogsTest::okAsksAndApplies()
{
    WizardFixture f;
    QWidget parent;
    // The first argument is 1 for the main window's dialog, where OK writes the chip into the
    // project. With 0 the project is left alone, as cancelRestoresTheProjectChipExactly() shows.
    ChipSettingsWindow dialog(1, f.data.get(), &parent);
    QSignalSpy changed(&dialog, &ChipSettingsWindow::chipChanged);
    dialog.setFamily(QStringLiteral("C"));
    dialog.setChip(QStringLiteral("C100"));
    dialog.show();
    // Showing the dialog disables its parent; hiding it must enable the parent again, which is
    // checked after the accepted OK.
    QVERIFY(!parent.isEnabled());
    {
        // A ScriptedDialogs per block starts with an empty request list, so the size of 1 counts
        // this click alone.
        ScriptedDialogs dialogs;
        // The number is the index into the box's buttons: 0 is Cancel and 1 is Continue, in the
        // order checked below.
        dialogs.answers << DialogAnswer{0}; // Cancel
        dialog.okButton()->click();
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests.first().buttons, QStringList({"Cancel", "Continue"}));
        QCOMPARE(dialogs.requests.first().text,
                 QStringLiteral("After changing the chip the run settings will be reset to defaults. Continue?"));
    }
    // A refused question must have no effect at all: no signal, the old chip in the project and
    // the dialog still open for another choice.
    QVERIFY(changed.isEmpty());
    QCOMPARE(f.project()->getKelProjectChipData()->chip_name, QStringLiteral("K1C100"));
    QVERIFY(dialog.isVisible());
    {
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{1}; // Continue
        dialog.okButton()->click();
    }
    // Exactly one signal for one accepted OK; the refused click before it added none.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toString(), QStringLiteral("C"));
    QCOMPARE(changed.first().at(1).toString(), QStringLiteral("C100"));
    QCOMPARE(f.project()->getKelProjectChipData()->chip_name, QStringLiteral("C100"));
    QVERIFY(!dialog.isVisible());
    QVERIFY(parent.isEnabled());

    // For a new project the question is skipped once.
    dialog.setForNewProject(true);
    dialog.show();
    dialog.setChip(QStringLiteral("C200"));
    {
        ScriptedDialogs dialogs;
        // No answer is queued, because no question may come up here.
        dialog.okButton()->click();
        QVERIFY(dialogs.requests.isEmpty());
    }
    // The spy counts over the whole test: one signal from Continue and one from the new-project
    // OK.
    QCOMPARE(changed.size(), 2);
    dialog.show();
    {
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{0}; // Cancel
        // The new-project flag was used up by the previous OK, so the same dialog asks again
        // without anyone resetting it.
        dialog.okButton()->click();
        QCOMPARE(dialogs.requests.size(), 1);
    }
}

void ChipDialogsTest::okWithoutChipIsDisabled()
{
    WizardFixture f;
    ScriptedDialogs dialogs;
    dialogs.answerAll(QStringLiteral("Chip <b>NOPE</b> not found."), 0); // OK
    ChipSettingsWindow dialog(1, f.data.get());
    // The dialog opens with a valid chip, so OK is enabled until the failed setChip() below clears
    // the row.
    QVERIFY(dialog.okButton()->isEnabled());
    dialog.setChip(QStringLiteral("NOPE"));
    QVERIFY(!dialog.okButton()->isEnabled());
    // click() does nothing on a disabled button, so the slot is called directly. It has to check
    // for the missing chip itself and leave K1C100 in the project.
    dialog.slotOk();
    QCOMPARE(f.project()->getKelProjectChipData()->chip_name, QStringLiteral("K1C100"));
    // A valid chip enables OK again, so the disabled state lasts only as long as no row is chosen.
    dialog.setChip(QStringLiteral("X10"));
    QVERIFY(dialog.okButton()->isEnabled());
}

void ChipDialogsTest::cancelRestoresTheProjectChipExactly()
{
    WizardFixture f;
    ScriptedDialogs dialogs;
    dialogs.answerAll(QStringLiteral("After changing the chip the run settings will be reset"), 1); // Continue
    // Set before the dialog is built, so that Cancel has a chip other than the fixture's K1C100 to
    // return to. X100 differs from X10 only in its last character, so the whole name has to match.
    f.project()->setChip(QStringLiteral("X100"));
    ChipSettingsWindow dialog(1, f.data.get());
    dialog.setChip(QStringLiteral("C200"));
    dialog.cancelButton()->click();
    QCOMPARE(dialog.selector()->getCurrentChip(), QStringLiteral("X100"));

    // Without the main window Cancel goes back to the remembered chip.
    ChipSettingsWindow plain(0, f.data.get());
    plain.setChip(QStringLiteral("C100"));
    plain.show();
    // With 0 as first argument OK only remembers C100 in the dialog. The last check proves it: the
    // project still holds X100.
    plain.okButton()->click();
    plain.show();
    plain.setChip(QStringLiteral("X10"));
    plain.cancelButton()->click();
    // Cancel drops X10 and returns to C100 from the last OK, not to the project's X100.
    QCOMPARE(plain.selector()->getCurrentChip(), QStringLiteral("C100"));
    QCOMPARE(f.project()->getKelProjectChipData()->chip_name, QStringLiteral("X100"));
}

void ChipDialogsTest::staticDialogReturnsChoiceOrNothing()
{
    WizardFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(ChipSettingsWindow::chipSettings == nullptr || ChipSettingsWindow::chipSettings);
    QWidget parent;
    ChipSettingsWindow dialog(1, f.data.get(), &parent);
    // The constructor stores the dialog in the static pointer. showChipSettingsDialog() takes no
    // object and works on that one, so a dialog must exist before it is called.
    QCOMPARE(ChipSettingsWindow::chipSettings, &dialog);
    QSignalSpy changed(&dialog, &ChipSettingsWindow::chipChanged);

    // The click is queued before the blocking call and runs in that call's event loop. Placed
    // after the call it would never be reached, and the test would hang.
    QTimer::singleShot(0, [&] { dialog.cancelButton()->click(); });
    QCOMPARE(ChipSettingsWindow::showChipSettingsDialog(), QString());
    // The parent must be the same again after the modal run.
    QCOMPARE(dialog.parentWidget(), &parent);
    // Escape in the chip table ends the run as Cancel does.
    QTimer::singleShot(0, [&] {
        // X10 is chosen before Escape, so the empty result shows that a choice made in the run is
        // dropped.
        dialog.setChip(QStringLiteral("X10"));
        QTest::keyClick(dialog.selector()->chipTree(), Qt::Key_Escape);
    });
    QCOMPARE(dialog.chooseChip(), QString());
    QVERIFY(!dialog.isVisible());

    // Choosing a replacement chip for a project being opened: no question,
    // the open project keeps its chip, the asking project applies the answer.
    const QString openChip = f.project()->getKelProjectChipData()->chip_name;
    QTimer::singleShot(0, [&] {
        dialog.setChip(QStringLiteral("X10"));
        dialog.okButton()->click();
    });
    QCOMPARE(ChipSettingsWindow::showChipSettingsDialog(), QStringLiteral("X10"));
    QVERIFY(dialogs.requests.isEmpty());
    QCOMPARE(dialog.parentWidget(), &parent);

    QTimer::singleShot(0, [&] {
        dialog.setChip(QStringLiteral("X10"));
        dialog.okButton()->click();
    });
    // The member call must behave as the static one does: it returns the chosen name and leaves
    // applying it to the caller.
    QCOMPARE(dialog.chooseChip(), QStringLiteral("X10"));
    // The spy has been listening through all four runs, so neither the cancelled nor the accepted
    // ones may emit chipChanged.
    QVERIFY(changed.isEmpty());
    QVERIFY(dialogs.requests.isEmpty());
    QCOMPARE(f.project()->getKelProjectChipData()->chip_name, openChip);
}

// Each row pairs the dialog's first constructor argument with the widget that gets the Escape key,
// because a tree and a button may handle that key differently.
void ChipDialogsTest::escapeIsCancelAndTheListStays_data()
{
    QTest::addColumn<int>("isForGui");
    QTest::addColumn<QString>("focus");
    QTest::newRow("main window's, chip table") << 1 << "chips";
    QTest::newRow("main window's, family tree") << 1 << "families";
    QTest::newRow("main window's, OK button") << 1 << "ok";
    QTest::newRow("plain, chip table") << 0 << "chips";
}

// Escape closes the whole dialog as Cancel does (the chosen row goes back,
// the parent is enabled, nothing is applied); at the next opening the
// family tree and the chip table are there again, OK and Cancel enabled.
void ChipDialogsTest::escapeIsCancelAndTheListStays()
{
    QFETCH(int, isForGui);
    QFETCH(QString, focus);
    WizardFixture f;
    ScriptedDialogs dialogs;   // nothing may ask
    QWidget parent;
    parent.resize(1000, 600);
    parent.show();
    ChipSettingsWindow dialog(isForGui, f.data.get(), &parent);
    QSignalSpy changed(&dialog, &ChipSettingsWindow::chipChanged);
    ChipSelectWindow* selector = dialog.selector();
    // The second pass begins with what the first Escape left behind, so the checks at the top of
    // the loop also prove that the lists came back and K1C100 is current again.
    for (int opening = 0; opening < 2; ++opening) {
        dialog.show();
        // The clicks below use item positions, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!parent.isEnabled());
        QVERIFY(selector->isVisible());
        QVERIFY(selector->familyTree()->isVisible());
        QVERIFY(selector->chipTree()->isVisible());
        QVERIFY(selector->chipTree()->topLevelItemCount() > 0);
        QCOMPARE(selector->getCurrentChip(), QStringLiteral("K1C100"));
        QVERIFY(dialog.okButton()->isEnabled());
        QVERIFY(dialog.cancelButton()->isEnabled());

        // "All", another row clicked, then Escape where the focus is.
        QTreeWidgetItem* all = selector->familyTree()->topLevelItem(0);
        // An item view takes mouse events on its viewport, and visualItemRect() is in viewport
        // coordinates.
        QTest::mouseClick(selector->familyTree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          selector->familyTree()->visualItemRect(all).center());
        QCOMPARE(selector->chipTree()->topLevelItemCount(), 5);
        // Exact matching keeps X100 out. value(0) gives null when nothing is found, so the next
        // line fails the test instead of crashing it.
        QTreeWidgetItem* row = selector->chipTree()->findItems(QStringLiteral("X10"), Qt::MatchExactly).value(0);
        QVERIFY(row);
        QTest::mouseClick(selector->chipTree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          selector->chipTree()->visualItemRect(row).center());
        QCOMPARE(selector->getCurrentChip(), QStringLiteral("X10"));
        // The casts give all branches one pointer type, as the conditional operator needs. Any
        // text other than "chips" and "families", here "ok", picks the OK button.
        QWidget* target = focus == QLatin1String("chips")      ? static_cast<QWidget*>(selector->chipTree())
                          : focus == QLatin1String("families") ? static_cast<QWidget*>(selector->familyTree())
                                                               : static_cast<QWidget*>(dialog.okButton());
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(parent.isEnabled());
        // X10 was current just before the key, so K1C100 can only come from the restore on Escape.
        QCOMPARE(selector->getCurrentChip(), QStringLiteral("K1C100"));
    }
    QVERIFY(changed.isEmpty());
    QCOMPARE(f.project()->getKelProjectChipData()->chip_name, QStringLiteral("K1C100"));
    QVERIFY(dialogs.requests.isEmpty());
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it;
// otherwise the meta-object is missing at link time.
QTEST_MAIN(ChipDialogsTest)
#include "tst_chipDialogs.moc"
