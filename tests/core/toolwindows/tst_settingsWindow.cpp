// The settings window with its three pages: tool paths, editor font and
// application settings (fonts, language, style); navigation and close
// questions.

#include "ToolWindowsFixture.h"

#include "config/CompilerData.h"
#include "locale/Locale.h"
#include "options/ToolOptionWidget.h"
#include "toolwindows/AllSettingsWindow.h"
#include "toolwindows/AppSettings.h"
#include "toolwindows/EditFontDialog.h"
#include "toolwindows/EditLanguage.h"
#include "toolwindows/EditStyle.h"
#include "toolwindows/EditorSettings.h"
#include "toolwindows/ToolsPreferencesWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Picks a family and a size in the dialog's lists, as the user does, and
// presses the dialog's own Apply.
void choose(EditFontDialog* dialog, const QString& family, int size)
{
    // The row is the family's position in offeredFamilies(), so that list and the view's model
    // must keep the same order. A family not offered gives -1, an invalid index that selects
    // nothing.
    dialog->familyList()->setCurrentIndex(
        dialog->familyList()->model()->index(dialog->offeredFamilies().indexOf(family), 0));
    dialog->sizeList()->setCurrentIndex(dialog->sizeList()->model()->index(size - EditFontDialog::FirstSize, 0));
    // Passes the choice to the page and closes the dialog. Nothing is stored until the page itself
    // is applied.
    dialog->accept();
}

// A scripted reply with only the result set. The number is the position of the button: with "Yes"
// and "No", 0 is Yes and 1 is No; with a third button, 2 is Cancel.
DialogAnswer answer(int result)
{
    DialogAnswer a;
    a.result = result;
    return a;
}

// The settings window over a main window, shown, with the editor tabs'
// listener that stores the editor font.
struct Settings {
    // Builds and shows both windows. The fixture is kept by reference and used by the listener
    // below, so it has to outlive this object.
    explicit Settings(ToolWindowsFixture& fixture) : fixture(fixture)
    {
        main.resize(900, 600);
        window = new AllSettingsWindow(fixture.data.get(), &main);
        EditFontDialog* editorFont = window->getEditCodeFontDialog();
        // Stores the editor font when the dialog reports accepted, which happens on the page's
        // commit and not on the dialog's own Apply. Without this listener no editorFont line would
        // reach the settings file in navigationKeepsAChangedPage().
        QObject::connect(editorFont, &QDialog::accepted, [&fixture, editorFont] {
            fixture.data->getUserData()->setEditorFont(editorFont->currentFont().toString());
        });
        main.show();
        window->show();
    }

    ToolWindowsFixture& fixture;
    QWidget main;
    AllSettingsWindow* window = nullptr;
};

} // namespace

// Covers the chain from a page's field to the stored value: a change marks the page, Apply or OK
// commits it to the program data and the settings file, and leaving or closing a changed page
// raises a question. Replies are queued in fixture.dialogs before the action, because the question
// comes up inside that call; requests then shows how often and what was asked.
class TestSettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    // Uses the tool page alone, without the settings window, and follows one path from the row to
    // the settings file and the compiler data.
    void toolPathApplyStoresTheVariable()
    {
        ToolWindowsFixture fixture;
        CompilerData* yosys = fixture.data->getCompilerDataByName(QStringLiteral("yosys"));
        QVERIFY(yosys);
        // Set before the page is built, as the row takes its text from the compiler data at that
        // point.
        yosys->exec_path = QStringLiteral("yosys");
        ToolsPreferencesWindow page(fixture.data.get(), nullptr);
        QCOMPARE(page.rows().size(), 1);
        QCOMPARE(page.rows().first()->getData(), QStringLiteral("yosys"));
        QVERIFY(!page.isChanged());

        page.rows().first()->setData(true, QStringLiteral("/usr/bin/yosys"));
        QVERIFY(page.isChanged());
        page.applyButton()->click();
        QVERIFY(fixture.dialogs.requests.isEmpty());
        QVERIFY(fixture.settingsText().contains(QStringLiteral("$compiler(yosys).exec_path=/usr/bin/yosys\n")));
        QCOMPARE(yosys->exec_path, QStringLiteral("/usr/bin/yosys"));
        // Applying makes the new path the one to compare with, so the page no longer counts as
        // changed.
        QVERIFY(!page.isChanged());

        // "Set to defaults" only changes the row; closing then asks
        page.slotSetToDefaults();
        QCOMPARE(page.rows().first()->getData(), yosys->default_path);
    }

    // The column asked tells whether storing the path raises a warning. An empty path and a bare
    // name found on PATH pass; a missing path, a folder and a file that cannot be run do not.
    void toolPathsThatRunNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("asked");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("bare name on PATH") << "yosys" << false;
        QTest::newRow("absolute executable") << "/usr/bin/yosys" << false;
        QTest::newRow("missing") << "/no/such" << true;
        QTest::newRow("folder") << "/usr/bin" << true;
        QTest::newRow("plain file") << sourcePath("/demo/configs/config.ini") << true;
    }

    // OK stores an accepted path and closes the window. For a doubtful path it asks first: No
    // leaves everything as it was with the window open, and Yes stores the path unchanged.
    void toolPathsThatRunNothing()
    {
        QFETCH(QString, path);
        QFETCH(bool, asked);
        ToolWindowsFixture fixture;
        Settings settings(fixture);
        settings.window->setIndex(AllSettingsWindow::ToolsPage);
        ToolsPreferencesWindow* page = settings.window->getToolsPreferencesWindow();
        CompilerData* yosys = fixture.data->getCompilerDataByName(QStringLiteral("yosys"));
        page->rows().first()->setData(true, path);
        // The check returns the paths that cannot be run, so a good path gives an empty list.
        QCOMPARE(page->checkPathsExists(), asked ? QStringList({path}) : QStringList());

        // Queued for every row of data; in the rows that ask nothing it is simply not used.
        fixture.dialogs.answers << answer(1); // "No" to storing it
        page->okButton()->click();
        if (!asked) {
            QVERIFY(fixture.dialogs.requests.isEmpty());
            QCOMPARE(yosys->exec_path, path);
            QVERIFY(!settings.window->isVisible());
            return;
        }
        QCOMPARE(fixture.dialogs.requests.size(), 1);
        QCOMPARE(fixture.dialogs.requests.first().title, QStringLiteral("Warning"));
        QCOMPARE(fixture.dialogs.requests.first().text,
                 QStringLiteral("File doesn't exist: <br><b>%1</b>.<br>Continue?").arg(path));
        QCOMPARE(fixture.dialogs.requests.first().buttons, QStringList({"Yes", "No"}));
        // The value from the demo configuration is still in place, and the settings file has no
        // line for it.
        QCOMPARE(yosys->exec_path, QStringLiteral("/usr/bin/yosys"));
        QVERIFY(!fixture.settingsText().contains(QStringLiteral("exec_path")));
        QVERIFY(settings.window->isVisible());

        // "Yes" stores the path as it is
        fixture.dialogs.answers << answer(0);
        page->applyButton()->click();
        QCOMPARE(yosys->exec_path, path);
        QVERIFY(fixture.settingsText().contains(QStringLiteral("$compiler(yosys).exec_path=")));
    }

    // Cancel and No differ in what happens to the row. Cancel keeps the window open with the
    // edited text, while No closes it and returns the row to the stored path.
    void toolPathCloseCancelled()
    {
        ToolWindowsFixture fixture;
        Settings settings(fixture);
        ToolsPreferencesWindow* page = settings.window->getToolsPreferencesWindow();
        QSignalSpy dontClose(page, &ToolsPreferencesWindow::dontClose);
        page->rows().first()->setData(true, QStringLiteral("yosys"));
        fixture.dialogs.answers << answer(2);
        settings.window->close();
        // The page sends dontClose once to tell the window around it that the close was called
        // off.
        QCOMPARE(dontClose.count(), 1);
        QVERIFY(settings.window->isVisible());
        QCOMPARE(page->rows().first()->getData(), QStringLiteral("yosys"));
        QCOMPARE(fixture.dialogs.requests.first().text,
                 QStringLiteral("Tool paths have been changed. \nSave the changes?"));

        // the next close asks again; "No" puts the stored path back
        fixture.dialogs.answers << answer(1);
        settings.window->close();
        QCOMPARE(fixture.dialogs.requests.size(), 2);
        QVERIFY(!settings.window->isVisible());
        QCOMPARE(page->rows().first()->getData(), QStringLiteral("/usr/bin/yosys"));
    }

    // Leaving a changed page asks whether to apply or undo. Either reply settles the change but
    // keeps the current page, so the user has to choose the other page again.
    void navigationKeepsAChangedPage()
    {
        ToolWindowsFixture fixture;
        Settings settings(fixture);
        AllSettingsWindow* window = settings.window;
        QCOMPARE(window->currentIndex(), 0);
        QVERIFY(!window->findChanged());

        // no change: another page at once
        window->navigationTree()->setCurrentItem(window->navigationTree()->topLevelItem(2));
        QCOMPARE(window->currentIndex(), 2);
        window->navigationTree()->setCurrentItem(window->navigationTree()->topLevelItem(0));
        QCOMPARE(window->currentIndex(), 0);
        QVERIFY(fixture.dialogs.requests.isEmpty());

        EditorSettings* editor = window->editorSettings();
        EditFontDialog* dialog = window->getEditCodeFontDialog();
        // The page shows size 17 at once, yet the settings file does not have it until the page is
        // applied.
        choose(dialog, QStringLiteral("DejaVu Serif"), 17); // shown on the page, stored nowhere
        QCOMPARE(editor->sizeField()->text(), QStringLiteral("17"));
        QVERIFY(editor->isChanged());
        QVERIFY(!fixture.settingsText().contains(QStringLiteral("DejaVu Serif,17")));
        QCOMPARE(window->findChanged(), editor);

        fixture.dialogs.answers << answer(0); // "Apply"
        window->navigationTree()->setCurrentItem(window->navigationTree()->topLevelItem(1));
        QCOMPARE(fixture.dialogs.requests.size(), 1);
        QCOMPARE(fixture.dialogs.requests.first().title, QStringLiteral("Warning"));
        QCOMPARE(fixture.dialogs.requests.first().text,
                 QStringLiteral("You have made changes that are not saved.\nApply or reject these changes."));
        QCOMPARE(fixture.dialogs.requests.first().buttons, QStringList({"Apply", "Cancel"}));
        // The change was applied, but the window stays on page 0; the selection in the tree only
        // raised the question.
        QCOMPARE(window->currentIndex(), 0);
        QVERIFY(fixture.settingsText().contains(QStringLiteral("editorFont=DejaVu Serif,17")));
        QVERIFY(!editor->isChanged());

        // "Cancel" undoes the page's change
        choose(dialog, QStringLiteral("DejaVu Sans"), 9);
        QCOMPARE(editor->sizeField()->text(), QStringLiteral("9"));
        fixture.dialogs.answers << answer(1);
        // Selecting an item that is already current sends no signal, so this step and the one at
        // the end rely on the tree having returned to item 0 after each question.
        window->navigationTree()->setCurrentItem(window->navigationTree()->topLevelItem(1));
        QCOMPARE(window->currentIndex(), 0);
        // Undo goes back to the last applied font, DejaVu Serif 17, not to the font the window was
        // opened with.
        QCOMPARE(editor->sizeField()->text(), QStringLiteral("17"));
        QCOMPARE(dialog->currentFont().pointSize(), 17);
        window->navigationTree()->setCurrentItem(window->navigationTree()->topLevelItem(1));
        QCOMPARE(window->currentIndex(), 1);
        // The last move found no pending change, so the count stays at the two earlier questions.
        QCOMPARE(fixture.dialogs.requests.size(), 2);
    }

    void closeRunsEveryPageAndOneCancelKeepsTheWindow()
    {
        ToolWindowsFixture fixture;
        Settings settings(fixture);
        AllSettingsWindow* window = settings.window;
        window->getToolsPreferencesWindow()->rows().first()->setData(true, QStringLiteral("yosys"));
        window->appSettings()->languageChooser()->languageBox()->setCurrentIndex(1);
        QVERIFY(window->appSettings()->isChanged());

        // The order matters: replies are taken in the order of the questions, tool paths first and
        // application settings second.
        fixture.dialogs.answers << answer(2) << answer(1); // tools: Cancel, application: No
        window->close();
        QCOMPARE(fixture.dialogs.requests.size(), 2);
        QVERIFY(window->isVisible());
        // The second page was asked although the first had already cancelled, and its No put the
        // language back. One Cancel is enough to keep the window open.
        QCOMPARE(window->appSettings()->languageChooser()->getCurrentLanguage(), 0);
        QCOMPARE(fixture.data->getLocale()->currentLanguage(), 0);

        fixture.dialogs.answers << answer(0); // tools: Yes
        window->close();
        // Only the tool page was still changed, so this close adds one question to the earlier
        // two.
        QCOMPARE(fixture.dialogs.requests.size(), 3);
        QVERIFY(!window->isVisible());
    }

    // An index of -1 keeps the current page and only moves the window. Placing it at (0, 0) first
    // makes the move visible in pos().
    void setIndexOnlyCentresForMinusOne()
    {
        ToolWindowsFixture fixture;
        Settings settings(fixture);
        settings.window->setIndex(2);
        QCOMPARE(settings.window->currentIndex(), 2);
        settings.window->move(0, 0);
        settings.window->setIndex(-1);
        QCOMPARE(settings.window->currentIndex(), 2);
        QVERIFY(settings.window->pos() != QPoint(0, 0));
    }

    void languageChoice()
    {
        ToolWindowsFixture fixture;
        Settings settings(fixture);
        AllSettingsWindow* window = settings.window;
        AppSettings* page = window->appSettings();
        // Counts requests to relabel the program, which should come only when the language really
        // changes.
        QSignalSpy relabel(window, &AllSettingsWindow::updateLocaleNeeded);
        QComboBox* languages = page->languageChooser()->languageBox();

        languages->setCurrentIndex(1);
        languages->setCurrentIndex(0);
        // Going to language 1 and back to 0 leaves the flag set, while isChanged() compares with
        // the language in use and finds no difference.
        QVERIFY(page->changedFlag());
        QVERIFY(!page->isChanged());

        // an unchanged language is not applied again
        page->accept();
        QCOMPARE(relabel.count(), 0);

        languages->setCurrentIndex(1);
        QVERIFY(page->isChanged());
        // OK applies the language, stores it, relabels the window's own texts and closes it.
        page->okButton()->click();
        QCOMPARE(relabel.count(), 1);
        QCOMPARE(fixture.data->getLocale()->currentLanguage(), 1);
        QVERIFY(fixture.settingsText().contains(QStringLiteral("language=rus\n")));
        QCOMPARE(window->windowTitle(), QString::fromUtf8("Настройки"));
        QCOMPARE(window->navigationTree()->topLevelItem(1)->text(0), QString::fromUtf8("Пути к инструментам"));
        QVERIFY(!window->isVisible());
    }

    void styleChoice()
    {
        ToolWindowsFixture fixture;
        Settings settings(fixture);
        AppSettings* page = settings.window->appSettings();
        QSignalSpy restyle(settings.window, &AllSettingsWindow::updateStyleNeeded);
        // The style sheet text is read beforehand, so it can be compared with what the application
        // has after Apply.
        const QString dark = QString::fromUtf8(fixture.data->getUserData()->readStyleData(QStringLiteral("Dark")));
        QVERIFY(!dark.isEmpty());
        // Makes sure that the dark sheet is not active yet; otherwise the comparison after Apply
        // would prove nothing.
        QVERIFY(qApp->styleSheet() != dark);

        page->styleChooser()->styleBox()->setCurrentText(QStringLiteral("Dark"));
        QVERIFY(page->isChanged());
        // Apply is the first button. Unlike OK it leaves the window open, with the page no longer
        // changed.
        page->buttonBox()->buttons().first()->click(); // Apply
        QCOMPARE(restyle.count(), 1);
        QCOMPARE(fixture.data->getUserData()->getApplicationStyle(), QStringLiteral("Dark"));
        QVERIFY(fixture.settingsText().contains(QStringLiteral("applicationStyle=Dark\n")));
        QCOMPARE(qApp->styleSheet(), dark);
        QVERIFY(settings.window->isVisible());
        QVERIFY(!page->isChanged());

        // applying the stored style again changes nothing
        page->accept();
        // The count is still 1: accepting a page whose style is already in use sends no second
        // request.
        QCOMPARE(restyle.count(), 1);
        fixture.data->getUserData()->setApplicationStyle(QStringLiteral("Fusion"));
    }
};

// The tests share one application object, created by this macro, so a style sheet set on qApp
// outlasts the fixture of a single test.
QTEST_MAIN(TestSettingsWindow)
#include "tst_settingsWindow.moc"
