// The run settings window on the demo installation and a copy of the demo
// project: pages, argument lists and preview, apply, Cancel, the closing
// question, and what reaches the project file.

#include "config/KelProjectChip.h"
#include "config/ToolOption.h"
#include "options/RunSettingsWindow.h"
#include "options/ToolOptionWidget.h"

#include "../project/ProjectFixture.h"
#include "DialogTestSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Rows without an option record are skipped, so a signature finds option rows alone. The result is
// null when no row has the signature; most callers use it unchecked and rely on the demo having
// that option.
ToolOptionWidget* optionRow(QWidget* window, const QString& signature)
{
    for (ToolOptionWidget* row : window->findChildren<ToolOptionWidget*>()) {
        if (row->getToolOption() && row->getToolOption()->signature == signature)
            return row;
    }
    return nullptr;
}

// The list row (no option record) whose entries include `entry`.
ToolOptionWidget* listRow(QWidget* window, const QString& entry)
{
    for (ToolOptionWidget* row : window->findChildren<ToolOptionWidget*>()) {
        auto* combo = qobject_cast<QComboBox*>(row->editor());
        // findText() compares the whole entry by default, so "LUT" does not match a longer entry
        // that merely contains it. The cast gives null for rows whose editor is no combo box.
        if (!row->getToolOption() && combo && combo->findText(entry) >= 0)
            return row;
    }
    return nullptr;
}

// The window has more than one kind of text field, and being writable is what tells this one
// apart. The first writable field is returned.
QTextEdit* additionalField(QWidget* window)
{
    for (QTextEdit* edit : window->findChildren<QTextEdit*>()) {
        if (!edit->isReadOnly())
            return edit;
    }
    return nullptr;
}

QPushButton* button(QWidget* window, const QString& text)
{
    for (QPushButton* b : window->findChildren<QPushButton*>(QStringLiteral("RunSettingsButton"))) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

// Each test builds its own window on the data of a fresh fixture, edits rows through the helpers
// above, and then compares the argument lists, the recorded dialogs and the project file. Tests
// about saving open a second fixture on the same path, so that values can come back from the file
// alone.
class RunSettingsWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void demoListsAndPreview();
    void okStoresIntoProjectFileAndReloads();
    void aDefaultTheRowFilledInIsNoProjectLine();
    void setToDefaultsThenCancelChangesNothing();
    void additionalOptionsRoundTrip();
    void closingQuestionNoRestoresCorner();
    void emptyArgumentRefusesOk();
    void pagesFollowConfiguration();
    void showDisablesParentUntilClose();
    void firstShowFitsEveryRow();

private:
    // Loads the demo copy into the fixture's model.
    void load();
    // The file is read again on each call, so two results can be compared to see whether something
    // was saved in between.
    QString file() const { return ProjectFixture::read(projectPath); }

    std::unique_ptr<ProjectFixture> fx;
    // Stands in for the user: answers queued here are given to the questions the window asks, and
    // each question is recorded in requests.
    std::unique_ptr<ScriptedDialogs> dialogs;
    QString projectPath;
};

// Qt Test calls this before each test function. The order matters: the fixture makes the project
// copy, and load() needs both the fixture and the path.
void RunSettingsWindowTest::init()
{
    fx = std::make_unique<ProjectFixture>();
    dialogs = std::make_unique<ScriptedDialogs>();
    projectPath = fx->demoCopy();
    load();
}

void RunSettingsWindowTest::cleanup()
{
    dialogs.reset();
    fx.reset();
}

void RunSettingsWindowTest::load()
{
    // A failed comparison leaves only load(), but as this runs inside init(), Qt Test then skips
    // the test function instead of running it without a project.
    QCOMPARE(fx->project()->load(projectPath), 0);
}

void RunSettingsWindowTest::demoListsAndPreview()
{
    RunSettingsWindow window(fx->data.get(), nullptr);
    // Hand-derived from the demo: two core flows and flow LIB give "-lib";
    // yosys has no core option; corner typ_V1.2_T25 has the signature "typ";
    // the project switches -top on with its top module; -seed is off.
    QCOMPARE(window.toStringList(), QStringList({"-lib", "typ", "-top", "top"}));
    // No option has gen_script_option set at this point, so the second list starts empty.
    QCOMPARE(window.toGenScriptStringList(), QStringList());
    // The demo's Tesmor stand-in; the top file top.v is in "hdl", so the
    // netlist is <top>.<result_suffix>.v.
    QCOMPARE(window.callStringText(),
             QStringLiteral("tesmor k1c100.tcl -i top.yosys.v -lib typ -top top"));

    optionRow(&window, "-top")->setData(true, "top");
    optionRow(&window, "-seed")->setData(true, "9");
    // For a list row the false state does not suppress the argument: choosing "LUT" still turns
    // "-lib" into "-lut".
    listRow(&window, "LUT")->setData(false, "LUT");
    additionalField(&window)->setPlainText("w \"x y\" z");
    // The additional text is split at blanks, but a quoted part stays one item. This list keeps
    // the quotation marks and the user list below drops them, so the same item is "x y" with marks
    // here and without them there.
    QCOMPARE(window.toStringList(), QStringList({"-lut", "typ", "-top", "top", "-seed", "9", "w", "\"x y\"", "z"}));
    QCOMPARE(window.toUserStringList(), QStringList({"-lut", "typ", "-top", "top", "-seed", "9", "w", "x y", "z"}));
    QCOMPARE(window.callStringText(),
             QStringLiteral("tesmor k1c100.tcl -i top.yosys.v -lut typ -top top -seed 9 w \"x y\" z"));

    // The flag moves an option from one list to the other rather than copying it: "-seed 9" leaves
    // toStringList() and appears in toGenScriptStringList().
    optionRow(&window, "-seed")->getToolOption()->gen_script_option = "1";
    QCOMPARE(window.toStringList(), QStringList({"-lut", "typ", "-top", "top", "w", "\"x y\"", "z"}));
    QCOMPARE(window.toGenScriptStringList(), QStringList({"-seed", "9"}));
}

void RunSettingsWindowTest::okStoresIntoProjectFileAndReloads()
{
    RunSettingsWindow window(fx->data.get(), nullptr);
    window.show();
    optionRow(&window, "-top")->setData(true, "top");
    optionRow(&window, "-seed")->setData(true, "9");
    listRow(&window, "LUT")->setData(false, "LUT");
    listRow(&window, "ff_V1.32_Tm40")->setData(false, "ff_V1.32_Tm40");
    // Taken before OK, to be compared at the end with the lists of a window built from the saved
    // file.
    const QStringList lists = window.toStringList();
    window.slotOk();
    QVERIFY(!window.isVisible());
    QVERIFY(dialogs->requests.isEmpty());

    const QString text = file();
    // The line breaks on both sides make the search match a whole line, not a part of a longer key
    // or value.
    QVERIFY2(text.contains("\nflow=LUT\n"), qPrintable(text));
    // The file stores the corner by its name, while the argument lists use its signature, "cold"
    // for this corner.
    QVERIFY(text.contains("\npvt=ff_V1.32_Tm40\n"));
    // An option is stored under the place it was declared in: -seed belongs to the project section
    // and -top to the general options, hence the two prefixes.
    QVERIFY(text.contains("\n$project.kel_project.option(-seed).value = 9\n"));
    QVERIFY(text.contains("\n$project.kel_project.option(-seed).state = 1\n"));
    QVERIFY(text.contains("\n$config.general_option(-top).value = top\n"));

    // A new program reading the saved project shows the same rows.
    ProjectFixture other;
    QCOMPARE(other.project()->load(projectPath), 0);
    RunSettingsWindow again(other.data.get(), nullptr);
    QCOMPARE(again.toStringList(), QStringList({"-lut", "cold", "-top", "top", "-seed", "9"}));
    // ... and rebuilding keeps it.
    again.reinitWindow();
    // reinitWindow() builds the rows anew from the data, so values that lived just in the old
    // widgets would be lost here.
    QCOMPARE(again.toStringList(), lists);
}

void RunSettingsWindowTest::aDefaultTheRowFilledInIsNoProjectLine()
{
    // The demo's -seed has no configured value, only default_value 1: the
    // row shows 1, and the option switched on by its button runs with 1 but
    // writes only its state.
    RunSettingsWindow window(fx->data.get(), nullptr);
    window.show();
    ToolOptionWidget* seed = optionRow(&window, "-seed");
    QVERIFY(seed);
    // The value is in the option record although nobody entered it: building the row wrote the
    // default into it. Saving therefore has to tell a filled-in default from a user's value.
    QCOMPARE(seed->getToolOption()->value, QStringLiteral("1"));
    auto* onOff = seed->findChild<QPushButton*>(QStringLiteral("OptionSwitch"));
    QVERIFY(onOff);
    // The click takes the same way as a user's, through the switch button, and changes the state
    // without touching the value.
    QTest::mouseClick(onOff, Qt::LeftButton);
    // Joining the list checks that the value directly follows its signature.
    QVERIFY(window.toStringList().join(' ').contains("-seed 1"));
    QPushButton* ok = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>(QStringLiteral("RunSettingsButton")))
        if (button->text() == QStringLiteral("OK"))
            ok = button;
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    const QString text = file();
    QVERIFY2(text.contains("\n$project.kel_project.option(-seed).state = 1\n"), qPrintable(text));
    QVERIFY2(!text.contains("option(-seed).value"), qPrintable(text));

    // A new program reading the project runs -seed with the default again.
    ProjectFixture other;
    QCOMPARE(other.project()->load(projectPath), 0);
    RunSettingsWindow again(other.data.get(), nullptr);
    QVERIFY(again.toStringList().join(' ').contains("-seed 1"));
}

void RunSettingsWindowTest::setToDefaultsThenCancelChangesNothing()
{
    RunSettingsWindow window(fx->data.get(), nullptr);
    optionRow(&window, "-top")->setData(true, "top");
    optionRow(&window, "-seed")->setData(true, "9");
    additionalField(&window)->setPlainText("-x 1");
    // Saving first makes the stored values differ from the configured defaults, so Cancel has to
    // return to "9" and "-x 1" and not to the defaults.
    window.slotOk();
    const QString saved = file();
    QTest::qWait(1100); // a second save would carry a new time stamp

    window.show();
    const QStringList lists = window.toStringList();
    const QStringList user = window.toUserStringList();
    const QString preview = window.callStringText();
    window.slotSetToDefaults();
    // Without a real change here the comparisons after Cancel would prove nothing.
    QVERIFY(window.toStringList() != lists);
    QCOMPARE(additionalField(&window)->toPlainText(), QString());
    window.slotCancel();
    QVERIFY(!window.isVisible());
    QCOMPARE(window.toStringList(), lists);
    QCOMPARE(window.toUserStringList(), user);
    QCOMPARE(window.callStringText(), preview);
    QCOMPARE(optionRow(&window, "-seed")->getToolOption()->value, QStringLiteral("9"));
    QCOMPARE(optionRow(&window, "-seed")->getToolOption()->state, QStringLiteral("1"));
    QCOMPARE(additionalField(&window)->toPlainText(), QStringLiteral("-x 1"));
    // An equal text, time stamp included, shows that Cancel did not write the file at all.
    QCOMPARE(file(), saved);
    QVERIFY(dialogs->requests.isEmpty());
}

void RunSettingsWindowTest::additionalOptionsRoundTrip()
{
    // Line breaks, "=" and "$" in the additional options reach the file and
    // come back exactly; none of them becomes a key or a variable line.
    const QString typed = QStringLiteral("-D WIDTH=8 -x\n$config.general_option(-top).value = evil\nflow=LUT\n-y \"a  b\"");
    {
        // The inner scope destroys this window before the project is read back.
        RunSettingsWindow window(fx->data.get(), nullptr);
        optionRow(&window, "-top")->setData(true, "top");
        additionalField(&window)->setPlainText(typed);
        // mid(4) skips "-lib", "typ", "-top" and "top". The rest shows that line breaks separate
        // items like blanks do, that "=" standing alone is its own item, and that two blanks
        // within quotation marks survive.
        QCOMPARE(window.toStringList().mid(4),
                 QStringList({"-D", "WIDTH=8", "-x", "$config.general_option(-top).value", "=", "evil", "flow=LUT",
                              "-y", "\"a  b\""}));
        window.slotOk();
    }
    ProjectFixture other;
    QCOMPARE(other.project()->load(projectPath), 0);
    QCOMPARE(other.project()->additionalRunOptions, typed);
    // The typed line "flow=LUT" would have changed the flow if it had been read as a key of the
    // project file.
    QCOMPARE(other.project()->flow, LIB);
    RunSettingsWindow again(other.data.get(), nullptr);
    QCOMPARE(optionRow(&again, "-top")->getToolOption()->value, QStringLiteral("top"));
    QCOMPARE(additionalField(&again)->toPlainText(), typed);
}

void RunSettingsWindowTest::closingQuestionNoRestoresCorner()
{
    QWidget parent;
    RunSettingsWindow window(fx->data.get(), &parent);
    parent.show();
    window.show();
    listRow(&window, "ff_V1.32_Tm40")->setData(false, "ff_V1.32_Tm40");
    // An edit shows in the lists at once, before it is accepted, which is why No has to undo it.
    QVERIFY(window.toStringList().contains("cold"));

    // The number is the position in the button list checked below: 0 is Yes, 1 is No and 2 is
    // Cancel.
    dialogs->answers << DialogAnswer{2}; // Cancel: stays open
    // close() returns false when the window refuses the close event.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    dialogs->answers << DialogAnswer{1}; // No: back to the shown values
    QVERIFY(window.close());
    QCOMPARE(dialogs->requests.size(), 2);
    QCOMPARE(dialogs->requests.at(0).text, QStringLiteral("Tool paths have been changed. \nSave the changes?"));
    QCOMPARE(dialogs->requests.at(0).buttons, QStringList({"Yes", "No", "Cancel"}));
    QVERIFY(window.toStringList().contains("typ"));
    QVERIFY(!window.toStringList().contains("cold"));
    // The parent is disabled while the window is shown, so this way of closing must enable it
    // again, just as slotCancel() does.
    QVERIFY(parent.isEnabled());

    // Closing without changes asks nothing.
    window.show();
    QVERIFY(window.close());
    QCOMPARE(dialogs->requests.size(), 2);
}

void RunSettingsWindowTest::emptyArgumentRefusesOk()
{
    RunSettingsWindow window(fx->data.get(), nullptr);
    const QString before = file();
    window.show();
    listRow(&window, "LUT")->setData(false, "LUT");
    optionRow(&window, "-top")->setData(true, QString());
    dialogs->answers << DialogAnswer{}; // OK to the refusal
    window.slotOk();

    QVERIFY(window.isVisible());
    QCOMPARE(dialogs->requests.size(), 1);
    QCOMPARE(dialogs->requests.first().text,
             QStringLiteral("Some options have empty arguments. Fill argument fields first."));
    // The flow was changed to "LUT" in its row along with the empty -top, yet the project keeps
    // LIB. The check for empty arguments comes before anything is stored, so a refusal leaves no
    // half-saved settings.
    QCOMPARE(fx->project()->flow, LIB);
    QCOMPARE(file(), before);
    window.slotCancel();
}

void RunSettingsWindowTest::pagesFollowConfiguration()
{
    RunSettingsWindow window(fx->data.get(), nullptr);
    window.updateLocale();
    auto* tree = window.findChild<QTreeWidget*>();
    auto* stack = window.findChild<QStackedWidget*>();
    QStringList items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        items << tree->topLevelItem(i)->text(0);
    QCOMPARE(items, QStringList({"Logic synthesis", "Timing", "Other options"}));
    QStringList pages;
    for (int i = 0; i < stack->count(); ++i)
        pages << static_cast<QGroupBox*>(stack->widget(i))->title();
    // Tree entries and stack pages belong together by position, so both must list the same titles
    // in the same order.
    QCOMPARE(pages, items);
    QCOMPARE(window.windowTitle(), QStringLiteral("Run settings"));
    tree->setCurrentItem(tree->topLevelItem(2));
    QCOMPARE(stack->currentIndex(), 2);
    // The search is limited to the page now shown, which proves that selecting the entry brought
    // up the page with this row.
    QVERIFY(optionRow(stack->currentWidget(), "-seed"));

    // An option the chip excludes has no row; its page goes with it.
    fx->project()->kelProjectChip->excludedOptionsList << "-seed";
    window.reinitWindow();
    QVERIFY(!optionRow(&window, "-seed"));
    // The stack and the tree are looked up again because the rebuild may have replaced them, and
    // the old pointers must not be used after it.
    stack = window.findChild<QStackedWidget*>();
    tree = window.findChild<QTreeWidget*>();
    QCOMPARE(stack->count(), 2);
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(window.toStringList(), QStringList({"-lib", "typ", "-top", "top"}));
    fx->project()->kelProjectChip->excludedOptionsList.clear();
}

void RunSettingsWindowTest::showDisablesParentUntilClose()
{
    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    RunSettingsWindow window(fx->data.get(), &parent);
    window.show();
    QVERIFY(!parent.isEnabled());
    // In Qt, disabling a widget also disables its child widgets, but not children that are windows
    // of their own. The settings window therefore stays usable under a disabled parent.
    QVERIFY(window.isEnabled());
    QVERIFY(window.width() > 0);
    QCOMPARE(window.findChild<QStackedWidget*>()->currentIndex(), 0);
    window.slotCancel();
    QVERIFY(parent.isEnabled());
}

void RunSettingsWindowTest::firstShowFitsEveryRow()
{
    // The window opens at its minimum width, computed from the rows: on
    // every page each row has at least the width it asks for.
    QFile sheet(sourcePath("/resources/RC/styles/Fusion.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    // The style sheet must be in place before the window is built, since paddings and fonts change
    // the widths the rows ask for.
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    QWidget parent;
    parent.resize(300, 600);
    parent.show();
    RunSettingsWindow window(fx->data.get(), &parent);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* stack = window.findChild<QStackedWidget*>();
    QVERIFY(stack->count() > 1);
    for (int page = 0; page < stack->count(); ++page) {
        stack->setCurrentIndex(page);
        // A page gets its final geometry once it is the current one and the pending layout events
        // have run. Measuring earlier would read stale widths.
        QCoreApplication::processEvents();
        const QList<ToolOptionWidget*> rows = stack->widget(page)->findChildren<ToolOptionWidget*>();
        // An empty page would pass the inner loop without checking anything.
        QVERIFY(!rows.isEmpty());
        for (const ToolOptionWidget* row : rows) {
            // Inside the page's scroll area, nothing cut off at the right.
            QWidget* area = row->parentWidget();
            while (area && !qobject_cast<QScrollArea*>(area))
                area = area->parentWidget();
            QVERIFY(area);
            QWidget* viewport = static_cast<QScrollArea*>(area)->viewport();
            // The row's right edge is converted to viewport coordinates: a row starting at 10 and
            // 300 wide ends at 310, which fits a viewport of 310 or more.
            const int right = row->mapTo(viewport, QPoint(row->width(), 0)).x();
            QVERIFY2(row->width() >= row->sizeHint().width() && right <= viewport->width(),
                     qPrintable(QStringLiteral("page %1: a row %2 wide asks for %3, ends at %4 of %5 (window %6)")
                                    .arg(page).arg(row->width()).arg(row->sizeHint().width()).arg(right)
                                    .arg(viewport->width()).arg(window.width())));
        }
    }
    window.slotCancel();
    // The style sheet belongs to the whole application and would otherwise stay on for later
    // windows.
    qApp->setStyleSheet(QString());
}

QTEST_MAIN(RunSettingsWindowTest)
#include "tst_runSettingsWindow.moc"
