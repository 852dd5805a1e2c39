// The window registry: stand-ins and their replacement, refused entries,
// families, menu order; the window set made from it: menus, tool bars,
// texts in both languages, the project hooks in order, run disabling.
#include "locale/Locale.h"
#include "workspace/WindowContext.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WindowSet.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QtTest>

namespace {

// An entry whose window is a plain widget named after the entry; `log`
// receives what the hooks were asked to do.
WindowEntry entry(const QString& id, WindowMenu menu, int position, QStringList* log = nullptr)
{
    WindowEntry e;
    e.id = id;
    e.menu = menu;
    e.position = position;
    // The language shows in the text itself, so a test can tell whether an action was renamed. The
    // id is captured by value because the function outlives this call.
    e.text = [id](const Locale& texts) { return texts.currentLanguage() == 1 ? id + QStringLiteral(" ru") : id; };
    e.create = [id](const WindowContext& context) -> QWidget* {
        // The Qt::Window flag keeps it a separate top-level window even though the parent owns it.
        auto* window = new QWidget(context.parent, Qt::Window);
        // The hooks below get only the widget, so its object name is what identifies the entry in
        // the log.
        window->setObjectName(id);
        return window;
    };
    // Without a log the four hooks stay empty. With one, the lambdas keep the bare pointer, so the
    // list must live as long as the hooks can be called.
    if (log) {
        e.updateLocale = [log](QWidget* w) { *log << QStringLiteral("locale ") + w->objectName(); };
        e.resetForProject = [log](QWidget* w) { *log << QStringLiteral("reset ") + w->objectName(); };
        e.applyProject = [log](QWidget* w, bool created) {
            *log << QStringLiteral("apply %1 %2").arg(w->objectName()).arg(created);
        };
        e.projectClosing = [log](QWidget* w) { *log << QStringLiteral("closing ") + w->objectName(); };
    }
    return e;
}

QStringList texts(const QList<QAction*>& actions)
{
    QStringList out;
    // A separator becomes "---", so one list comparison checks both the order and the grouping of
    // a menu.
    for (const QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return out;
}

QStringList ids(const QList<WindowEntry>& entries)
{
    QStringList out;
    for (const WindowEntry& e : entries)
        out << e.id;
    return out;
}

} // namespace

// Each slot builds its own registry, so no entry carries over from one test to the next.
class WindowRegistryTest : public QObject
{
    Q_OBJECT

private slots:
    void registrationRules()
    {
        WindowRegistry registry;
        WindowEntry standIn = entry("aSdc", WindowMenu::Tools, 30);
        standIn.standIn = true;
        QVERIFY(registry.add(standIn));
        WindowEntry real = entry("aSdc", WindowMenu::Tools, 30);
        real.text = [](const Locale&) { return QStringLiteral("real"); };
        QVERIFY(registry.add(real));            // takes the stand-in's place
        QVERIFY(!registry.add(real));           // a second real one is refused
        QVERIFY(!registry.add(standIn));        // a stand-in after the real one too
        QVERIFY(registry.add(entry("aRun", WindowMenu::Run, 0)));
        QVERIFY(registry.add(entry("aFirst", WindowMenu::Tools, 10)));
        // Shares menu and position with aSdc, so only the order of registration can place it
        // second.
        QVERIFY(registry.add(entry("aSame", WindowMenu::Tools, 30)));
        WindowEntry nameless = entry(QString(), WindowMenu::Tools, 0);
        // An empty id is refused, as is an entry without a create function below.
        QVERIFY(!registry.add(nameless));
        WindowEntry noFactory = entry("aNone", WindowMenu::Tools, 0);
        noFactory.create = nullptr;
        QVERIFY(!registry.add(noFactory));
        // A family is a function that yields entries when the list is asked for; this one ignores
        // its argument, so a null model will do.
        registry.addFamily([](ProgramData*) {
            // The aSdc here repeats a registered id at position 0; if it were kept, it would come
            // before aFirst.
            return QList<WindowEntry>{entry("aTool0", WindowMenu::Tools, 200), entry("aSdc", WindowMenu::Tools, 0),
                                      entry("aTool1", WindowMenu::Tools, 201)};
        });

        const QList<WindowEntry> all = registry.entries(nullptr);
        // Menu, then position, then registration order; the family's clash is dropped.
        QCOMPARE(ids(all), (QStringList{"aRun", "aFirst", "aSdc", "aSame", "aTool0", "aTool1"}));
        QCOMPARE(all.at(2).text(Locale()), QString("real"));
        QVERIFY(registry.contains("aSdc"));
        // Only entries added directly are found by contains; those of a family appear in entries()
        // alone.
        QVERIFY(!registry.contains("aTool0"));
    }

    void windowSetFollowsLanguageProjectAndRuns()
    {
        // Declared before the window set, so it is destroyed after it and the hooks' pointer stays
        // valid.
        QStringList log;
        WindowRegistry registry;
        WindowEntry settings = entry("aSettings", WindowMenu::Tools, 0, &log);
        WindowEntry wizard = entry("aWizard", WindowMenu::Tools, 100, &log);
        wizard.separatorBefore = true;
        wizard.onToolBar = true;
        WindowEntry sim = entry("aSim", WindowMenu::Tools, 110, &log);
        sim.onToolBar = true;
        sim.disabledDuringRun = true;
        WindowEntry run = entry("aRunSettings", WindowMenu::Run, 10, &log);
        run.shortcuts = {QKeySequence("Ctrl+T"), QKeySequence("F4")};
        run.shortcutsInText = true;
        run.disabledDuringRun = true;
        int opened = 0;
        // The hook only counts, which lets the end of the test show that it runs in place of
        // showing the window.
        run.open = [&opened](QWidget*) { ++opened; };
        // Added out of order on purpose for the check: the menu must follow the positions 0, 100,
        // 110, not the order of the calls.
        for (const WindowEntry& e : {sim, run, wizard, settings})
            QVERIFY(registry.add(e));

        QWidget main;
        WindowContext context;
        // The windows and actions get this widget as parent, as checked below; it is declared
        // before the set and so outlives it.
        context.parent = &main;
        WindowSet set(registry, context);
        QCOMPARE(set.items().size(), 4);
        QCOMPARE(set.window("aSim")->parentWidget(), &main);
        QCOMPARE(set.action("aSim")->parent(), &main);
        QCOMPARE(set.action("aSim")->objectName(), QString("aSim"));

        Locale locale;
        set.updateLocale(locale);
        QMenu tools;
        set.addToMenu(&tools, WindowMenu::Tools);
        // The separator comes from aWizard's flag, and the Run entry is absent because the menu is
        // filled for Tools only.
        QCOMPARE(texts(tools.actions()), (QStringList{"aSettings", "---", "aWizard", "aSim"}));
        QToolBar bar;
        set.addToToolBar(&bar, WindowMenu::Tools);
        // The tool bar takes only entries that ask for it, and aWizard's separator does not appear
        // there.
        QCOMPARE(texts(bar.actions()), (QStringList{"aWizard", "aSim"}));
        // The shortcuts follow a tab, which Qt menus show as the shortcut column; both also remain
        // real shortcuts of the action.
        QCOMPARE(set.action("aRunSettings")->text(), QString("aRunSettings\tCtrl+T, F4"));
        QCOMPARE(set.action("aRunSettings")->shortcuts().size(), 2);

        log.clear();
        locale.setLanguage(1);
        set.updateLocale(locale);
        // The bar is not filled again after the switch: it holds the set's own actions, so
        // renaming them is enough.
        QCOMPARE(texts(bar.actions()), (QStringList{"aWizard ru", "aSim ru"}));
        // One locale line for each of the four windows; the log was cleared because the first
        // updateLocale had filled it too.
        QCOMPARE(log.size(), 4);
        QVERIFY(log.contains("locale aSim"));

        log.clear();
        set.resetForProject();
        // The flag is handed on to each hook as its second argument and appears as 1 in the log.
        set.applyProject(true);
        set.projectClosing();
        QCOMPARE(log.mid(0, 4).filter("reset ").size(), 4);   // every reset before any apply
        QCOMPARE(log.mid(4, 4).filter("apply ").size(), 4);
        QVERIFY(log.contains("apply aWizard 1"));
        QCOMPARE(log.mid(8).filter("closing ").size(), 4);

        // Only entries with disabledDuringRun react: aSim and aRunSettings go grey while aWizard
        // stays usable.
        set.setRunEnabled(false);
        QVERIFY(!set.action("aSim")->isEnabled());
        QVERIFY(!set.action("aRunSettings")->isEnabled());
        QVERIFY(set.action("aWizard")->isEnabled());
        set.setRunEnabled(true);
        QVERIFY(set.action("aSim")->isEnabled());

        set.action("aRunSettings")->trigger();
        QCOMPARE(opened, 1);
        // The entry has an open hook, so triggering calls that and leaves the window hidden.
        QVERIFY(!set.window("aRunSettings")->isVisible());
        set.action("aWizard")->trigger();   // without an open hook: shown
        QVERIFY(set.window("aWizard")->isVisible());
    }

    // A command whose text an earlier one of its menu has reads with its
    // qualifier, in both languages; other menus and unqualified commands
    // keep their texts.
    void equalTextsReadDifferently()
    {
        WindowRegistry registry;
        auto named = [](const QString& id, WindowMenu menu, int position, const QString& text) {
            WindowEntry e = entry(id, menu, position);
            // Replaces the text made by the helper above, so that two different ids can share one
            // text.
            e.text = [text](const Locale& texts) { return texts.currentLanguage() == 1 ? text + " ru" : text; };
            return e;
        };
        QVERIFY(registry.add(named("aIcarus", WindowMenu::Tools, 110, "Icarus Verilog")));
        // Same text but another menu: it must neither gain a qualifier nor cause one in Tools.
        QVERIFY(registry.add(named("aOther", WindowMenu::Run, 10, "Icarus Verilog")));
        // The helper lambda is captured by copy, since the family function is called later, when
        // the set reads the registry.
        registry.addFamily([named](ProgramData*) {
            WindowEntry tool = named("aTool0", WindowMenu::Tools, 200, "Icarus Verilog");
            tool.qualifier = "iverilog";
            tool.onToolBar = true;
            WindowEntry plain = named("aTool1", WindowMenu::Tools, 201, "GTKWave");
            // Has a qualifier, but no earlier command of its menu reads the same, so its text
            // stays plain.
            plain.qualifier = "gtkwave";
            return QList<WindowEntry>{tool, plain};
        });
        QWidget main;
        WindowContext context;
        context.parent = &main;
        WindowSet set(registry, context);
        Locale locale;
        set.updateLocale(locale);
        QMenu tools;
        set.addToMenu(&tools, WindowMenu::Tools);
        QCOMPARE(texts(tools.actions()), (QStringList{"Icarus Verilog", "Icarus Verilog (iverilog)", "GTKWave"}));
        QCOMPARE(set.action("aOther")->text(), QString("Icarus Verilog"));
        locale.setLanguage(1);
        set.updateLocale(locale);
        // The qualifier is added after the translated text, so the comparison of texts has to be
        // made anew for each language.
        QCOMPARE(texts(tools.actions()),
                 (QStringList{"Icarus Verilog ru", "Icarus Verilog ru (iverilog)", "GTKWave ru"}));
    }

    void panelGoesIntoADock()
    {
        WindowRegistry registry;
        WindowEntry panel = entry("aChecks", WindowMenu::View, 10);
        // An entry with a dock area gets a dock around its window instead of standing alone.
        panel.dockArea = Qt::RightDockWidgetArea;
        QVERIFY(registry.add(panel));
        QMainWindow main;
        WindowContext context;
        context.parent = &main;
        WindowSet set(registry, context);
        // Has to come before the dock is read, since this call puts it into the main window.
        set.addDocks(&main);
        QDockWidget* dock = set.items().first().dock;
        QVERIFY(dock);
        QCOMPARE(dock->widget(), set.window("aChecks"));
        QCOMPARE(main.dockWidgetArea(dock), Qt::RightDockWidgetArea);
        Locale locale;
        locale.setLanguage(1);
        set.updateLocale(locale);
        QCOMPARE(dock->windowTitle(), QString("aChecks ru"));
        // A dock counts as visible only once its main window is shown, so the checks below need
        // this.
        main.show();
        QVERIFY(dock->isVisible());
        QAction* toggle = set.action("aChecks");
        // The action of a docked entry is a toggle that follows the panel's visibility, not a
        // command that opens a window.
        QVERIFY(toggle->isCheckable());
        toggle->trigger();   // the View toggle hides and shows the panel
        QVERIFY(!dock->isVisible());
        toggle->trigger();
        QVERIFY(dock->isVisible());
    }
};

QTEST_MAIN(WindowRegistryTest)
#include "tst_windowRegistry.moc"
