// Varlo's actions, menus and tool bars in both work modes, the view
// switches, language and font, driven on the offscreen platform.
#include "app/Placement_GUI.h"
#include "app/VarloActions.h"
#include "console/qtclconsole.h"
#include "programdata/ProgramData.h"
#include "programdata/UserData.h"
#include "scene/GraphicScene.h"
#include "sharedwindows/AboutWidget.h"
#include "sharedwindows/StylesheetWindow.h"
#include "view/GraphicView.h"
#include "varlopanels/CircuitTree.h"
#include "varlopanels/CircuitTreeDock.h"
#include "varlopanels/WiresDock.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QFontDialog>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "DialogTestSupport.h"
#include "version.h"

namespace {

// Menu entries as texts, "-" for a separator, "[title]" for a submenu.
QStringList entries(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions) {
        // The separator test comes first because a separator would otherwise fall through to its
        // own text. File, a separator and a submenu titled View give "File", "-", "[View]".
        if (a->isSeparator())
            out << "-";
        else if (a->menu())
            out << "[" + a->menu()->title() + "]";
        else
            out << a->text();
    }
    return out;
}

} // namespace

// All tests share one window, and Qt Test runs the slots in the order they are declared. State
// therefore carries over: a test that changes a mode, the language or a switch affects the ones
// after it, and the table of initial states has to stay ahead of the tests that trigger actions.
class ActionsTest : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and deleted in cleanupTestCase. The pointer to the actions below is
    // fetched from the window and is not deleted separately.
    Placement_GUI* window = nullptr;
    VarloActions* a = nullptr;
    // Exit codes collected over the whole run, not per test; quitCallsTheExit compares the
    // complete list.
    QList<int> exits;

    // Looks the action up by object name, which is independent of language. The result is null if
    // no action has that name, so callers check it before use.
    QAction* named(const QString& name) { return window->findChild<QAction*>(name); }

private slots:
    void initTestCase()
    {
        window = new Placement_GUI(nullptr);
        // The handler only records the code, so triggering Quit leaves the test process running
        // and the code can be compared afterwards.
        window->setExitHandler([this](int code) { exits << code; });
        window->show();
        // Later tests check isVisible() on docks, tool bars and dialogs, which needs the main
        // window to be really shown first.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        a = window->actions();
    }

    void cleanupTestCase() { delete window; }

    // Qt Test pairs this slot with actionTable by the _data suffix and runs actionTable once for
    // each row added here.
    void actionTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("check"); // -1 not checkable, 0 unchecked, 1 checked
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("icon");
        // The name serves both as the row's tag in the test output and as the object name to look
        // up. The values are streamed in the order of the addColumn calls, and their types must
        // match the columns.
        auto row = [](const char* name, const char* text, const char* keys, int check, bool enabled, bool icon) {
            QTest::newRow(name) << name << text << keys << check << enabled << icon;
        };
        // The states are those of the freshly opened window, before any test has triggered an
        // action. Several shortcuts are written in the order the action lists them, joined by "|",
        // so "Ctrl+S|Ctrl+E" also fixes which one comes first.
        row("File_OpenCircuit", "Open circuit", "Ctrl+O", -1, true, true);
        row("File_LoadLibrary", "Load library", "Ctrl+L", -1, false, true);
        row("File_LoadPlacement", "Load placement", "Ctrl+P", -1, false, true);
        row("File_LoadInout", "Load inout file", "", -1, false, true);
        row("File_ExportPlacement", "Export placement", "Ctrl+S|Ctrl+E", -1, false, true);
        row("File_ExportInout", "Export to inout file", "", -1, false, true);
        row("File_ExportMacro", "Export to macro file", "", -1, false, true);
        row("File_ExportIp", "Export to IP file", "", -1, false, true);
        row("File_Quit", "Quit", "Ctrl+Q", -1, true, true);
        row("Edit_Undo", "Undo", "Ctrl+Z", -1, false, true);
        row("Edit_Redo", "Redo", "Ctrl+Y|Ctrl+Shift+Z", -1, false, true);
        row("Edit_Cut", "Cut", "Ctrl+X", -1, false, true);
        row("Edit_Paste", "Paste", "Ctrl+V", -1, false, true);
        row("Edit_SelectAll", "Select All", "Ctrl+A", -1, false, true);
        row("Edit_AutoPlaceIo", "Automatic I/O placement", "", -1, false, true);
        row("Chip_OpenChipFromFile", "Open chip from file", "", -1, true, true);
        row("Chip_CurrentChipInfo", "Current chip info", "", -1, true, true);
        row("View_CellInfo", "Cell info", "Q", -1, false, true);
        row("View_ZoomIn", "Zoom In", "Ctrl++|Ctrl+=", -1, false, true);
        row("View_ZoomOut", "Zoom Out", "Ctrl+-", -1, false, true);
        row("View_ZoomOriginal", "Restore View", "F", -1, false, true);
        row("View_Visibility_CellsWithInstances", "Cells with instances", "", 1, false, false);
        row("View_Visibility_Chip", "Chip", "", 1, false, false);
        row("View_Visibility_Wires", "Wires", "", 1, false, false);
        row("View_Visibility_Legend", "Legend", "", 1, true, false);
        row("View_WiresPaintMode_DirectPaint", "Direct", "", 1, true, false);
        row("View_WiresPaintMode_CenteredPaint", "Centered", "", 0, true, false);
        row("View_InstanceWiresHighlightMode_ConnectedLines", "Connected lines", "", 1, true, false);
        row("View_InstanceWiresHighlightMode_FullWires", "Full wires", "", 0, true, false);
        row("View_DynamicSelectionByFrame", "Dynamic selection by frame", "", 0, true, false);
        row("View_Interface_WiresDock", "Wires list", "", 1, true, false);
        row("View_TakeScreenshot", "Take Screenshot", "Shift+S", -1, true, true);
        row("Preferences_ApplicationFont", "Application font", "", -1, true, true);
        row("Preferences_CustomStyle", "Custom style", "", 0, true, true);
        row("Preferences_Language_English", "English", "", 1, true, true);
        row("Preferences_WorkMode_Default", "Default", "", 1, true, false);
        row("Preferences_WorkMode_PinPlanner", "Floor Planner", "", 0, true, false);
        row("Help_AboutProgram", "About", "", -1, true, true);
        row("Context_Unmap", "Unmap instance", "Del|Backspace", -1, false, true);
        row("Context_Group", "Group", "", -1, true, false);
        row("Context_Focus", "Focus", "", -1, true, true);
    }

    void actionTable()
    {
        QFETCH(QString, name);
        QAction* action = named(name);
        // A failed check returns from the slot, so a missing action fails its own row and is not
        // dereferenced below.
        QVERIFY2(action, qPrintable(name));
        QTEST(action->text(), "text");
        QStringList keys;
        // toString() gives the portable form of a key by default, so the expected texts do not
        // depend on the platform's way of showing keys.
        for (const QKeySequence& key : action->shortcuts())
            keys << key.toString();
        QTEST(keys.join("|"), "keys");
        QFETCH(int, check);
        // The check column holds two facts: -1 expects a plain action, while 0 and 1 both expect a
        // checkable one. The state itself is compared only for those last two.
        QCOMPARE(action->isCheckable(), check >= 0);
        if (check >= 0)
            QCOMPARE(action->isChecked(), check == 1);
        QTEST(action->isEnabled(), "enabled");
        QTEST(!action->icon().isNull(), "icon");
    }

    void menusInOrder()
    {
        // Whole lists are compared, so a moved, added or dropped entry fails as well as a renamed
        // one. actions() also returns hidden entries, which is why the File menu shows "Load inout
        // file" although that action is not visible in the default work mode.
        QCOMPARE(entries(window->menuBar()->actions()),
                 (QStringList{"[File]", "[Edit]", "[View]", "[Chip]", "[Work mode]", "[Window]", "[Help]"}));
        QCOMPARE(entries(a->fileMenu->actions()),
                 (QStringList{"Open circuit", "Load library", "Load placement", "-", "Load inout file",
                              "Load macro file", "Load IP file", "-", "Export placement", "Export to inout file",
                              "Export to macro file", "Export to IP file", "-", "Quit"}));
        QCOMPARE(entries(a->editMenu->actions()), (QStringList{"Undo", "Redo", "Cut", "Paste", "Unmap instance",
                                                                "Select All", "Automatic I/O placement"}));
        QCOMPARE(entries(a->viewMenu->actions()),
                 (QStringList{"Cell info", "-", "Zoom In", "Zoom Out", "Restore View", "-", "[Visibility]", "-",
                              "[Wires paint mode]", "[Instance wires highlight mode]", "-",
                              "Highlight hovered wires", "Paint wires of dragging objects", "-", "[Interface]",
                              "Take Screenshot"}));
        QCOMPARE(entries(a->interfaceMenu->actions()),
                 (QStringList{"Circuit View", "Wires list", "Console", "-", "File Toolbar", "Chip Toolbar",
                              "Edit Toolbar", "View Toolbar"}));
        QCOMPARE(entries(a->styleMenu->actions()),
                 (QStringList{"Fusion", "Light", "Dark", "Dark Neon", "-", "Custom style"}));
        QCOMPARE(entries(a->helpMenu->actions()),
                 (QStringList{"User manual", "Cells Library Guide", "-", "About", "About Qt"}));
        // The demo configuration's families, each a submenu.
        const QStringList chipEntries = entries(a->chipMenu->actions());
        QVERIFY(chipEntries.first().startsWith("["));
        // The number of families in front depends on the configuration, so only the last five
        // entries are compared. With 8 entries, mid(3) returns those at indexes 3 to 7.
        QCOMPARE(chipEntries.mid(chipEntries.size() - 5),
                 (QStringList{"-", "Open chip from file", "-", "Current chip info", "Cells Library Guide"}));
        // Visibility needs its own check, since the lists above include hidden actions too.
        QVERIFY(!a->libraryReference->isVisible());

        QStringList bars;
        // The names are compared in the order findChildren returns them, so the expected list also
        // depends on the order of the tool bars among the window's children.
        for (QToolBar* bar : window->findChildren<QToolBar*>())
            bars << bar->objectName();
        QCOMPARE(bars, (QStringList{"FileToolBar", "EditToolBar", "ChipToolBar", "ViewToolBar"}));
        QCOMPARE(entries(a->editToolBar->actions()), entries(a->editMenu->actions()));
    }

    // Two actions with the same shortcut make it ambiguous in Qt, and then neither is triggered.
    // Each key is stored with its action's text, so a failure names both claimants. Hidden and
    // disabled actions are counted as well.
    void everyKeyHasOneOwner()
    {
        QMap<QString, QString> owners;
        for (QAction* action : window->findChildren<QAction*>()) {
            for (const QKeySequence& key : action->shortcuts()) {
                // Only single chords are allowed. A sequence such as "Ctrl+K, Ctrl+C" would have a
                // different text from "Ctrl+K" and so pass the duplicate check below despite
                // sharing its first chord.
                QCOMPARE(key.count(), 1);
                const QString k = key.toString();
                QVERIFY2(!owners.contains(k), qPrintable(k + " of " + owners.value(k) + " and " + action->text()));
                owners.insert(k, action->text());
            }
        }
        // A QShortcut object would own a key without appearing in the map above, so the window
        // must have none.
        QCOMPARE(window->findChildren<QShortcut*>().size(), 0);
    }

    // trigger() toggles a checkable action as a click does. The test relies on Direct, Connected
    // lines and hover highlighting being on at the start, and it leaves them on again at the end.
    void pairedSwitches()
    {
        // Unchecking Direct keeps it on; Centered takes over only when checked.
        a->directPaint->trigger();
        QVERIFY(a->directPaint->isChecked());
        QCOMPARE(window->scene()->wirePaintMode, int(DirectPaint));
        a->centeredPaint->trigger();
        QVERIFY(a->centeredPaint->isChecked() && !a->directPaint->isChecked());
        QCOMPARE(window->scene()->wirePaintMode, int(CenteredPaint));
        a->directPaint->trigger();
        QVERIFY(!a->centeredPaint->isChecked());
        // Unchecking Full wires selects Connected lines.
        a->fullWires->trigger();
        QCOMPARE(window->scene()->instanceWiresMode, int(FullWires));
        QVERIFY(!a->connectedLines->isChecked());
        // Here the second trigger does switch the mode back, unlike with Direct above: Full wires
        // acts as an on/off switch whose off state is Connected lines.
        a->fullWires->trigger();
        QCOMPARE(window->scene()->instanceWiresMode, int(ConnectedLines));
        QVERIFY(a->connectedLines->isChecked());
        a->highlightHoveredWires->trigger();
        QVERIFY(!window->scene()->highlightHoveredWires);
        // Switches the highlighting on again for the tests that follow.
        a->highlightHoveredWires->trigger();
    }

    void interfaceMenuFollowsClosedDocks()
    {
        window->consoleDock()->close();
        a->editToolBar->hide();
        // The menu is not really opened, so its signal is emitted by hand. The check marks are
        // read only after it, as a user would see them on opening the menu.
        emit a->interfaceMenu->aboutToShow();
        QVERIFY(!a->consoleDock->isChecked());
        QVERIFY(!a->editToolBarAction->isChecked());
        QVERIFY(a->fileToolBarAction->isChecked());
        // Both actions are unchecked by now, so triggering them checks them and brings the dock
        // and the tool bar back for later tests.
        a->consoleDock->trigger();
        a->editToolBarAction->trigger();
        QVERIFY(window->consoleDock()->isVisible());
        QVERIFY(a->editToolBar->isVisible());
    }

    void workModes()
    {
        a->workModePinPlanner->trigger();
        QCOMPARE(window->programData()->getWorkMode(), ProgramData::PIN_PLANNER_MODE);
        // The two export actions trade their texts with the mode, so the member's name does not
        // tell which text it shows.
        QCOMPARE(a->exportPlacement->text(), QString("Export to inout file"));
        QCOMPARE(a->exportInout->text(), QString("Export placement"));
        QVERIFY(!a->loadPlacement->isVisible());
        QVERIFY(a->loadInout->isVisible() && a->loadMacro->isVisible() && a->loadIp->isVisible());
        // isHidden() asks about the widget's own state, while isVisible() would also be false
        // merely because a parent is not shown.
        QVERIFY(a->chipToolBar->isHidden());
        QVERIFY(!a->openChipFromFile->isVisible());
        QVERIFY(window->wiresDock()->isHidden());
        QVERIFY(!a->wiresDock->isChecked() && !a->wiresDock->isEnabled());
        QVERIFY(a->workModePinPlanner->isChecked() && !a->workModeDefault->isChecked());
        QTreeWidgetItem* header = window->circuitDock()->tree()->headerItem();
        QCOMPARE(header->text(0), QString("Name"));
        QCOMPARE(header->text(4), QString("Cell"));
        QVERIFY(!window->circuitDock()->tree()->isColumnHidden(4));
        // No circuit is loaded in this test, and the switch of mode must leave every action in
        // this list disabled.
        for (QAction* action : window->fileActionList())
            QVERIFY(!action->isEnabled());

        // The current mode's action unchecks and nothing else changes.
        a->workModePinPlanner->trigger();
        // The click has toggled the checked action off and the mode handling does not check it
        // again, so both actions are unchecked while the mode stays as it was.
        QVERIFY(!a->workModePinPlanner->isChecked() && !a->workModeDefault->isChecked());
        QCOMPARE(window->programData()->getWorkMode(), ProgramData::PIN_PLANNER_MODE);

        // Starting from that state, a real change of mode must bring the two check marks back in
        // line with it.
        a->workModeDefault->trigger();
        QCOMPARE(window->programData()->getWorkMode(), ProgramData::DEFAULT_MODE);
        QCOMPARE(a->exportPlacement->text(), QString("Export placement"));
        QVERIFY(a->loadPlacement->isVisible() && !a->loadInout->isVisible());
        QVERIFY(!window->wiresDock()->isHidden());
        QVERIFY(a->workModeDefault->isChecked() && !a->workModePinPlanner->isChecked());
        QCOMPARE(window->circuitDock()->tree()->headerItem()->text(0), QString("Circuit"));
        // Column 1 is hidden in this mode, whereas the Pin Planner part above expects column 4 to
        // be shown.
        QVERIFY(window->circuitDock()->tree()->isColumnHidden(1));
    }

    void languageRelabels()
    {
        a->russian->trigger();
        QCOMPARE(a->fileMenu->title(), QString::fromUtf8("Файл"));
        QCOMPARE(a->customStyle->text(), QString::fromUtf8("Пользовательский стиль"));
        QCOMPARE(window->wiresDock()->windowTitle(), QString::fromUtf8("Список цепей"));
        // The file is read as soon as the trigger returns, so the language has to be written at
        // the switch and not only when the program exits.
        QFile settings(window->programData()->getUserSettingsFilePath());
        QVERIFY(settings.fileName().endsWith("user_settings_p.cfg"));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains("language=rus"));
        // Later tests compare English texts, so the language is set back here.
        a->english->trigger();
        QCOMPARE(a->fileMenu->title(), QString("File"));
        QCOMPARE(a->customStyle->text(), QString("Custom style"));
        QCOMPARE(a->fileToolBar->windowTitle(), QString("File Toolbar"));
    }

    void fontCancelRestoresStoredFont()
    {
        // Taken before the dialog opens, because changing the font in the dialog already changes
        // the application's font.
        const QFont stored = window->programData()->getUserData()->getApplicationFont();
        // The trigger must return while the dialog is still open, otherwise the lines below could
        // not drive it.
        a->applicationFont->trigger();
        QFontDialog* dialog = window->fontDialog();
        QVERIFY(dialog->isVisible());
        QFont other("Courier", 23);
        dialog->setCurrentFont(other);
        // Compared with the font the dialog ended up with rather than with 23, since the requested
        // family or size may not be available. The new size is in force before the dialog is
        // accepted.
        QCOMPARE(QApplication::font().pointSize(), dialog->currentFont().pointSize());
        dialog->reject();
        QCOMPARE(QApplication::font().toString(), stored.toString());
    }

    void styleFromStyleWindow()
    {
        QStringList checked;
        for (QAction* action : a->styleActions)
            if (action->isChecked())
                checked << action->text();
        // Neither name is the text of a style action: the menu's entry reads "Custom style", not
        // "Custom". Unknown names must leave the check marks as they were.
        window->slotStyleToChoose("Custom");
        window->slotStyleToChoose("No such style");
        QStringList after;
        for (QAction* action : a->styleActions)
            if (action->isChecked())
                after << action->text();
        QCOMPARE(after, checked);
    }

    void aboutShowsVarlosOwnBox()
    {
        // The search runs anew on each call, so the result follows boxes being opened and closed.
        // Only direct children of the window are taken.
        auto boxes = [this] { return window->findChildren<AboutWidget*>(QString(), Qt::FindDirectChildrenOnly); };
        const int before = boxes().size();
        a->aboutProgram->trigger();
        a->aboutProgram->trigger();
        // Each trigger opens a further box instead of raising the one already there. Counting from
        // the earlier number keeps the check independent of boxes that already exist.
        QCOMPARE(boxes().size(), before + 2);
        // Relies on the newest box being the last among the window's children.
        AboutWidget* box = boxes().last();
        QVERIFY(box->isVisible());
        QCOMPARE(box->findChild<QLabel*>("AboutNameLabel")->text(), QString("Varlo"));
        // the built-in data carries the version the program prints
        QCOMPARE(box->findChild<QPushButton*>("AboutVersionLabel")->text(), QString(VARLO_VERSION));
        QVERIFY(!box->findChild<QLabel*>("AboutIconLabel")->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(box->findChild<QLabel*>("AboutDescriptionLabel")->text().startsWith("The placement editor"));
        QVERIFY(box->toolButtonList().isEmpty());

        a->russian->trigger();
        // A new box is opened after the change of language, and its description is expected in
        // Russian while the version stays the same.
        a->aboutProgram->trigger();
        AboutWidget* russian = boxes().last();
        QCOMPARE(russian->findChild<QPushButton*>("AboutVersionLabel")->text(), QString(VARLO_VERSION));
        QVERIFY(russian->findChild<QLabel*>("AboutDescriptionLabel")->text().startsWith(QString::fromUtf8("Редактор")));
        a->english->trigger();

        // The guard turns null when the box is destroyed. Destruction may wait for the event loop,
        // so QTRY_VERIFY keeps processing events until it happens or the time runs out; box must
        // not be used after that.
        QPointer<AboutWidget> guard(box);
        box->close();
        QTRY_VERIFY(guard.isNull());
        for (AboutWidget* other : boxes())
            other->close();
    }

    void customStyleOpensTheStyleWindow()
    {
        ScriptedDialogs dialogs;
        dialogs.answerAll("Style sheet has been changed", 1); // "No": the edited sheet is not saved
        const QString sheetBefore = qApp->styleSheet();
        // The stored style is kept apart from the check marks. Opening the style window and
        // applying a sheet there move the mark to "Custom style" but must leave this value alone.
        const QString storedBefore = window->programData()->getUserData()->getApplicationStyle();
        auto checkedStyles = [this] {
            QStringList out;
            for (QAction* action : a->styleActions)
                if (action->isChecked())
                    out << action->text();
            return out;
        };

        a->customStyle->trigger();
        StylesheetWindow* styles = window->stylesheetWindow();
        QVERIFY(styles && styles->isVisible());
        // The window starts with the sheet in force, and opening it must not alter that sheet.
        QCOMPARE(styles->sheetText(), sheetBefore);
        QCOMPARE(qApp->styleSheet(), sheetBefore);
        QCOMPARE(checkedStyles(), QStringList{"Custom style"});
        QCOMPARE(window->programData()->getUserData()->getApplicationStyle(), storedBefore);

        // the window's own sheet comes into force; no style action is chosen for it
        const QString mine = QStringLiteral("QMenuBar { color: red; }");
        styles->setSheetText(mine);
        // Applying also closes the window, and the text reaches the application unchanged.
        styles->slotApply();
        QVERIFY(!styles->isVisible());
        QCOMPARE(qApp->styleSheet(), mine);
        QCOMPARE(checkedStyles(), QStringList{"Custom style"});
        QCOMPARE(window->programData()->getUserData()->getApplicationStyle(), storedBefore);

        // a stored style replaces it again
        a->styleActions.first()->trigger();
        QVERIFY(qApp->styleSheet() != mine);
        QCOMPARE(checkedStyles(), QStringList{a->styleActions.first()->text()});
        // The style is stored under the action's text, so picking a style from the menu changes
        // the stored value, which the custom sheet did not.
        QCOMPARE(window->programData()->getUserData()->getApplicationStyle(), a->styleActions.first()->text());
    }

    void quitCallsTheExit()
    {
        a->quit->trigger();
        // The list covers the whole run, so this also fails if an earlier test reached the exit
        // handler. One trigger must give exactly one code, 0.
        QCOMPARE(exits, QList<int>{0});
    }
};

// Supplies main() with a QApplication, which the widgets need. As the Q_OBJECT class is defined in
// a .cpp file, its generated moc code has to be included after it.
QTEST_MAIN(ActionsTest)
#include "tst_actions.moc"
