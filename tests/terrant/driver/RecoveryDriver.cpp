// The plugin's recovery driver (QT_QPA_GENERIC_PLUGINS=terrantrecovery:<mode>):
// it opens the first project of the start page and, once the main window
// shows it, leaves unsaved work in the document windows as a user does:
//   tabs  clicks each of the first two editor tabs and types a line at the
//         end of its text ("// typed in <file name>"), makes a new tab
//         through File > New File and types "typed in a new tab", then
//         opens Tools > Settings, its Application page, "Custom style",
//         and types "/* typed in the style sheet */" at the end of the sheet
//   sdc   opens Tools > SDC editor and removes the clock row (Delete)
// then prints "typed" and waits for the script to kill it. Any box on the
// way is printed as "other-box: <text>" (the test fails on it).
#include "DriverSupport.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <cstdlib>

QObject* makeRecoveryDriver(const QString& specification);

namespace {

using driver::say;

// Clicks `action` in the menu of the main window's menu bar that holds it.
bool clickInMenus(QMainWindow* gui, QAction* action)
{
    QMenuBar* bar = gui->menuBar();
    for (QAction* menu : bar->actions()) {
        if (!menu->menu() || !menu->menu()->actions().contains(action))
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu).center());
        QTest::mouseClick(menu->menu(), Qt::LeftButton, Qt::NoModifier, menu->menu()->actionGeometry(action).center());
        return true;
    }
    return false;
}

QAction* actionWithText(QMainWindow* gui, const QString& text)
{
    for (QAction* menu : gui->menuBar()->actions())
        if (menu->menu())
            for (QAction* action : menu->menu()->actions())
                if (action->text().section(QLatin1Char('\t'), 0, 0) == text)
                    return action;
    return nullptr;
}

// Types `text` at the end of a code editor, after a click into it; a line
// break is the Return key.
void typeAtEnd(QWidget* editor, const QString& text)
{
    QWidget* view = editor->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"));
    QTest::mouseClick(view ? view : editor, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, lines.at(i));
    }
}

QWidget* editorOf(QWidget* page)
{
    for (QWidget* child : page->findChildren<QWidget*>())
        if (child->inherits("SCodeEditor"))
            return child;
    return nullptr;
}

class RecoveryDriver : public QObject
{
public:
    explicit RecoveryDriver(const QString& mode) : mode(mode)
    {
        connect(&poll, &QTimer::timeout, this, [this] { step(); });
        poll.start(100);
        // The script kills the program; never left running should it die.
        QTimer::singleShot(240000, [] { std::_Exit(3); });
    }

private:
    QTabWidget* tabs() const
    {
        for (QTabWidget* candidate : gui->findChildren<QTabWidget*>())
            if (candidate->inherits("MainTabWidget"))
                return candidate;
        return nullptr;
    }

    void step()
    {
        lookAtBoxes();
        switch (stage) {
        case Start:
            if (driver::openFirstProject())
                stage = Opening;
            break;
        case Opening:
            gui = qobject_cast<QMainWindow*>(driver::shownWindow("ZK_GUI"));
            if (!gui || !gui->isEnabled() || !tabs() || tabs()->count() < 2)
                break;
            stage = mode == QLatin1String("sdc") ? OpeningSdc : TypingTabs;
            break;
        case TypingTabs:
            for (int i = 0; i < 2; ++i) {
                QTabBar* bar = tabs()->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
                const QString name = tabs()->tabText(i).remove(QLatin1Char('*'));
                typeAtEnd(editorOf(tabs()->widget(i)), QStringLiteral("\n// typed in ") + name);
            }
            if (!clickInMenus(gui, actionWithText(gui, QStringLiteral("New File"))))
                say(QStringLiteral("other-box: no New File in the menus"));
            stage = TypingNewTab;
            break;
        case TypingNewTab:
            if (tabs()->count() < 3)
                break;
            typeAtEnd(editorOf(tabs()->widget(2)), QStringLiteral("typed in a new tab"));
            QTimer::singleShot(0, gui, [this] { clickInMenus(gui, gui->findChild<QAction*>(QStringLiteral("aAllSettings"))); });
            stage = OpeningSettings;
            break;
        case OpeningSettings: {
            QWidget* settings = driver::shownWindow("AllSettingsWindow");
            auto* navigation = settings ? settings->findChild<QTreeWidget*>() : nullptr;
            if (!navigation || navigation->topLevelItemCount() < 3)
                break;
            const QRect row = navigation->visualItemRect(navigation->topLevelItem(2));
            QTest::mouseClick(navigation->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
            QPushButton* custom = driver::buttonWithText(settings, QStringLiteral("Custom style"));
            if (!custom || !custom->isVisible())
                break;
            QTest::mouseClick(custom, Qt::LeftButton);
            stage = TypingSheet;
            break;
        }
        case TypingSheet: {
            QWidget* sheet = driver::shownWindow("StylesheetWindow");
            if (!sheet)
                break;
            typeAtEnd(editorOf(sheet), QStringLiteral("\n/* typed in the style sheet */"));
            say(QStringLiteral("typed"));
            stage = Waiting;
            break;
        }
        case OpeningSdc:
            QTimer::singleShot(0, gui, [this] { clickInMenus(gui, gui->findChild<QAction*>(QStringLiteral("aSdc"))); });
            stage = TypingSdc;
            break;
        case TypingSdc: {
            QWidget* sdc = driver::shownWindow("SdcEditor");
            QTableWidget* rows = nullptr;
            if (sdc)
                for (QTableWidget* table : sdc->findChildren<QTableWidget*>())
                    if (table->isVisible() && table->rowCount() > 0)
                        rows = table;
            if (!rows)
                break;
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->visualItemRect(rows->item(0, 0)).center());
            QTest::keyClick(rows, Qt::Key_Delete);
            say(QStringLiteral("typed"));
            stage = Waiting;
            break;
        }
        case Waiting:
            break;
        }
    }

    void lookAtBoxes()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == seen || modal->inherits("AllSettingsWindow"))
            return;
        seen = modal;
        auto* box = qobject_cast<QMessageBox*>(modal);
        say(QStringLiteral("other-box: ") + (box ? box->text() : modal->windowTitle()));
    }

    enum Stage { Start, Opening, TypingTabs, TypingNewTab, OpeningSettings, TypingSheet, OpeningSdc, TypingSdc, Waiting };
    const QString mode;
    Stage stage = Start;
    QTimer poll;
    QPointer<QMainWindow> gui;
    QPointer<QWidget> seen;
};

} // namespace

QObject* makeRecoveryDriver(const QString& specification)
{
    return new RecoveryDriver(specification);
}
