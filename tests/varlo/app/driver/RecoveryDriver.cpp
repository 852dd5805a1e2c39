// A Qt generic plugin that drives the real varlo program as a user would:
// loaded through QT_QPA_GENERIC_PLUGINS=varlorecovery, it waits until the
// main window shows a circuit and is enabled, then does each line of the
// environment variable VARLO_RECOVERY_STEPS in turn: "@autoplace" clicks
// Edit > Automatic I/O placement in the menu bar, any other line is typed
// into the Tcl console and run (Return). It prints on standard output,
// for the test:
//   typed              every step is done
//   other-box: <text>  a box was shown (the test fails on it)
// and then waits for the test to kill it.
#include <QApplication>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.simplified().toUtf8().constData());
    std::fflush(stdout);
}

QWidget* shownWindow(const char* className)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->inherits(className))
            return window;
    return nullptr;
}

// Clicks the action whose text (without its shortcut) is `text` in the
// menu of the menu bar that holds it; false when none does.
bool clickInMenus(QMainWindow* window, const QString& text)
{
    QMenuBar* bar = window->menuBar();
    for (QAction* menu : bar->actions()) {
        if (!menu->menu())
            continue;
        for (QAction* action : menu->menu()->actions()) {
            if (action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) != text)
                continue;
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu).center());
            QTest::mouseClick(menu->menu(), Qt::LeftButton, Qt::NoModifier,
                              menu->menu()->actionGeometry(action).center());
            return true;
        }
    }
    return false;
}

class RecoveryDriver : public QObject
{
public:
    RecoveryDriver()
        : steps(QString::fromUtf8(qgetenv("VARLO_RECOVERY_STEPS")).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    {
        connect(&poll, &QTimer::timeout, this, [this] { step(); });
        poll.start(100);
        // The test kills the program; never left running should it die.
        QTimer::singleShot(180000, [] { std::_Exit(3); });
    }

private:
    void step()
    {
        lookAtBoxes();
        if (done)
            return;
        auto* window = qobject_cast<QMainWindow*>(shownWindow("Placement_GUI"));
        // The title names the circuit once it is open.
        if (!window || !window->isEnabled() || window->windowTitle() == QLatin1String("Varlo")
            || QApplication::activeModalWidget())
            return;
        QWidget* console = nullptr;
        for (QWidget* child : window->findChildren<QWidget*>())
            if (child->inherits("QtclConsole"))
                console = child;
        if (!console)
            return;
        done = true;
        for (const QString& line : steps) {
            if (line == QLatin1String("@autoplace")) {
                if (!clickInMenus(window, QStringLiteral("Automatic I/O placement")))
                    say(QStringLiteral("other-box: no automatic placement in the menus"));
                continue;
            }
            console->setFocus();
            QTest::keyClicks(console, line);
            QTest::keyClick(console, Qt::Key_Return);
        }
        say(QStringLiteral("typed"));
    }

    void lookAtBoxes()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // The loading dialog comes and goes with every load.
        if (!modal || !modal->isVisible() || modal == seen || modal->inherits("MovieWidget"))
            return;
        seen = modal;
        auto* box = qobject_cast<QMessageBox*>(modal);
        say(QStringLiteral("other-box: ") + (box ? box->text() : modal->windowTitle()));
    }

    const QStringList steps;
    bool done = false;
    QTimer poll;
    QPointer<QWidget> seen;
};

} // namespace

class VarloDriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")

public:
    QObject* create(const QString& key, const QString&) override
    {
        return key.compare(QLatin1String("varlorecovery"), Qt::CaseInsensitive) == 0 ? new RecoveryDriver : nullptr;
    }
};

#include "RecoveryDriver.moc"
