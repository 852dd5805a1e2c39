// The plugin's console driver (QT_QPA_GENERIC_PLUGINS=terrantconsole), for
// Terrant and Varlo: once the main window is up (Terrant: the first project
// of the start page opened, and an unnamed editor tab given a typed line),
// types each line of $CONSOLE_COMMAND into the Tcl console and presses
// Return; when the commands are over it prints
//   thread: main=<1 when Qt's main thread runs the window, not the
//           process's first thread> stack-mb=<that thread's stack>
//   longest: <characters of the console's longest line>
//   last: <the console's last line with text but the prompt>
//   tab: modified=<0|1> kept=<0|1>   (Terrant: the typed line still there)
//   done
// and ends the process (status 0); a box shown on the way ends it at once
// (status 4) after "other-box: <text>".
#include "DriverSupport.h"

#include <QAction>
#include <QClipboard>
#include <QTabWidget>
#include <QComboBox>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTextEdit>
#include <QThread>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

QObject* makeConsoleDriver();

namespace {

using driver::say;
using driver::shownWindow;

const char typedLine[] = "// typed before the command";

long stackMegabytes()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return -1;
    size_t bytes = 0;
    pthread_attr_getstacksize(&attributes, &bytes);
    pthread_attr_destroy(&attributes);
    return long(bytes >> 20);
}

class ConsoleDriver : public QObject
{
public:
    ConsoleDriver()
    {
        connect(&poll, &QTimer::timeout, this, [this] { step(); });
        poll.start(100);
        // The script kills the program; never left running should it die.
        QTimer::singleShot(240000, [] { std::_Exit(3); });
    }

private:
    void step()
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            if (modal->isVisible() && modal != seen && !modal->inherits("MovieWidget")) {
                seen = modal;
                auto* box = qobject_cast<QMessageBox*>(modal);
                say(QStringLiteral("other-box: ") + (box ? box->text() : modal->windowTitle()));
                std::_Exit(4);
            }
        if (shownWindow("StartWidget") || shownWindow("QSplashScreen")) {
            if (!opened)
                opened = driver::openFirstProject();
            return;
        }
        QWidget* window = shownWindow("ZK_GUI");
        terrant = window != nullptr;
        if (!window)
            window = shownWindow("Placement_GUI");
        // Varlo's window is disabled while it loads.
        if (!window || !window->isEnabled())
            return;
        poll.stop();
        QTimer::singleShot(0, this, [this, window] { run(window); });
    }

    QWidget* editor(QWidget* window) const
    {
        for (QWidget* candidate : window->findChildren<QWidget*>())
            if (candidate->inherits("SCodeEditor") && candidate->isVisible()
                && candidate->parentWidget() && !candidate->parentWidget()->inherits("ConsoleWidget"))
                return candidate;
        return nullptr;
    }

    void run(QWidget* window)
    {
        QWidget* tab = nullptr;
        if (terrant) {
            // File > New file: an unnamed tab, given a typed line.
            for (QAction* action : window->findChildren<QAction*>())
                if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+N")))
                    action->trigger();
            tab = editor(window);
            if (tab) {
                tab->setFocus();
                QTest::keyClicks(tab, QLatin1String(typedLine));
            }
            // The console panel shows the Tcl console.
            for (QComboBox* choice : window->findChildren<QComboBox*>())
                if (choice->parentWidget() && choice->parentWidget()->inherits("ConsoleWidget"))
                    choice->setCurrentIndex(choice->count() - 1);
        }
        QTextEdit* console = nullptr;
        for (QTextEdit* candidate : window->findChildren<QTextEdit*>())
            if (candidate->inherits("QtclConsole"))
                console = candidate;
        if (!console) {
            say(QStringLiteral("no-console"));
            return;
        }
        const bool mainThread = QThread::currentThread() == qApp->thread() && ::syscall(SYS_gettid) != ::getpid();
        say(QStringLiteral("thread: main=%1 stack-mb=%2").arg(int(mainThread)).arg(stackMegabytes()));
        for (const QString& command : qEnvironmentVariable("CONSOLE_COMMAND").split(QLatin1Char('\n'))) {
            console->setFocus();
            QTest::keyClicks(console, command);
            QTest::keyClick(console, Qt::Key_Return);
        }

        const QStringList lines = console->toPlainText().split(QLatin1Char('\n'));
        int longest = 0;
        QString last;
        for (const QString& line : lines) {
            longest = qMax(longest, line.size());
            if (!line.trimmed().isEmpty() && line.trimmed() != QLatin1String(">>>"))
                last = line;
        }
        say(QStringLiteral("longest: %1").arg(longest));
        say(QStringLiteral("last: ") + last.left(200));
        if (terrant) {
            // The tab's title marks it modified; its text comes through the
            // clipboard, as a user would copy it.
            QWidget* kept = editor(window);
            QTabWidget* tabs = nullptr;
            for (QTabWidget* candidate : window->findChildren<QTabWidget*>())
                if (candidate->inherits("MainTabWidget"))
                    tabs = candidate;
            const bool modified = tabs && tabs->tabText(tabs->currentIndex()).startsWith(QLatin1Char('*'));
            QApplication::clipboard()->clear();
            if (kept) {
                kept->setFocus();
                QTest::keyClick(kept, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(kept, Qt::Key_C, Qt::ControlModifier);
            }
            say(QStringLiteral("tab: modified=%1 kept=%2")
                    .arg(int(kept && kept == tab && modified))
                    .arg(int(QApplication::clipboard()->text().contains(QLatin1String(typedLine)))));
        }
        say(QStringLiteral("done"));
        std::_Exit(0);
    }

    QTimer poll;
    bool opened = false;
    bool terrant = false;
    QPointer<QWidget> seen;
};

} // namespace

QObject* makeConsoleDriver()
{
    return new ConsoleDriver();
}
