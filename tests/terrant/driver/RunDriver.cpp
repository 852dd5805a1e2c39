// The plugin's run driver (QT_QPA_GENERIC_PLUGINS=terrantrun:<mode>): it
// opens the first project of the start page, clicks Run on the tool bar
// once the main window can run, waits until the stand-in tool of the run
// has made "$STANDIN_DIR/ready" and the script "$STANDIN_DIR/go" (it has
// looked at the run), then, by <mode>:
//   stop    clicks Stop; once Run is enabled again, it tells whether the
//           log ($STANDIN_LOG) held the STOPPED report then; waits for
//           "$STANDIN_DIR/again" (the script has seen the report and
//           checked the run), clicks Run, and once the stand-in is ready
//           again, Stop; waits for "$STANDIN_DIR/quit", then quits through
//           the File menu
//   close   closes the main window, answering its question Yes
//   quit    quits through the File menu, answering its question Yes
//   killed  (the script kills the run's guard) answers the run's error
//           box, and once Run is enabled again, waits for
//           "$STANDIN_DIR/quit", then quits through the File menu
// It prints each step on standard output with the enabled states of Run
// and Stop:
//   main-window run=<0|1> stop=<0|1>
//   running run=.. stop=..          the stand-in is ready
//   stop-clicked run=.. stop=..
//   run-back reports=<n> run=.. stop=..   Run enabled again; n STOPPED
//                                   lines were in the log then
//   running-again run=.. stop=..    the stand-in is ready again
//   stop-clicked-again run=.. stop=..
//   quitting run=.. stop=..         the quit file is there
//   asked: <text>                   the question about the running process
//   error-box: <text>               the run's error box (killed), answered
//   other-box: <text>               any other box (the script fails on it)
#include "DriverSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>

namespace {

using driver::say;

class RunDriver : public QObject
{
public:
    explicit RunDriver(const QString& mode) : mode(mode), folder(QString::fromLocal8Bit(qgetenv("STANDIN_DIR")))
    {
        connect(&poll, &QTimer::timeout, this, [this] { step(); });
        poll.start(100);
        // The script kills the program; never left running should it die.
        QTimer::singleShot(240000, [] { std::_Exit(3); });
    }

private:
    QAction* action(const char* name) const { return gui ? gui->findChild<QAction*>(QLatin1String(name)) : nullptr; }

    QString states() const
    {
        return QStringLiteral("run=%1 stop=%2").arg(int(action("aRun")->isEnabled())).arg(int(action("aStop")->isEnabled()));
    }

    // Clicks the tool bar's button of `name` (a button with a menu on its
    // part without the arrow).
    void clickToolButton(const char* name)
    {
        QAction* a = action(name);
        for (QToolBar* bar : gui->findChildren<QToolBar*>()) {
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
                QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() / 4, button->height() / 2));
                return;
            }
        }
        say(QStringLiteral("other-box: no tool button for ") + QLatin1String(name));
    }

    // File > Quit, from the event loop (the close asks in a loop of its own).
    void quitThroughTheMenu()
    {
        QTimer::singleShot(0, gui, [this] {
            QMenuBar* bar = gui->menuBar();
            QAction* quit = action("aQuit");
            for (QAction* menu : bar->actions()) {
                if (!menu->menu() || !menu->menu()->actions().contains(quit))
                    continue;
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu).center());
                QTest::mouseClick(menu->menu(), Qt::LeftButton, Qt::NoModifier,
                                  menu->menu()->actionGeometry(quit).center());
                return;
            }
            say(QStringLiteral("other-box: no Quit in the menus"));
        });
    }

    bool exists(const char* name) const { return QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(name)); }

    // The STOPPED reports in the log.
    int reportsInTheLog() const
    {
        QFile log(QString::fromLocal8Bit(qgetenv("STANDIN_LOG")));
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("Synthesis -- [STOPPED]")) : 0;
    }

    // Says once when Run is enabled again, as it happens.
    void watchRun()
    {
        QAction* run = action("aRun");
        runWatch = connect(run, &QAction::changed, this, [this, run] {
            if (!run->isEnabled())
                return;
            disconnect(runWatch);
            say(QStringLiteral("run-back reports=%1 ").arg(reportsInTheLog()) + states());
        });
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
            if (!gui || !action("aRun")->isEnabled())
                break;
            say(QStringLiteral("main-window ") + states());
            stage = Running;
            clickToolButton("aRun");
            break;
        case Running:
            if (!exists("ready"))
                break;
            say(QStringLiteral("running ") + states());
            stage = Looked;
            if (mode == QLatin1String("killed")) {
                watchRun();
                stage = Ending;
            }
            break;
        case Looked:
            if (!exists("go"))
                break;
            stage = Ending;
            if (mode == QLatin1String("stop")) {
                stage = Stopped;
                watchRun();
                clickToolButton("aStop");
                say(QStringLiteral("stop-clicked ") + states());
            } else if (mode == QLatin1String("close")) {
                QTimer::singleShot(0, gui, [this] { gui->close(); });
            } else {
                quitThroughTheMenu();
            }
            break;
        case Stopped:
            if (!exists("again") || !action("aRun")->isEnabled())
                break;
            stage = RunningAgain;
            clickToolButton("aRun");
            break;
        case RunningAgain:
            if (!exists("ready"))
                break;
            say(QStringLiteral("running-again ") + states());
            stage = Ending;
            clickToolButton("aStop");
            say(QStringLiteral("stop-clicked-again ") + states());
            break;
        case Ending:
            if ((mode != QLatin1String("stop") && mode != QLatin1String("killed")) || !exists("quit"))
                break;
            say(QStringLiteral("quitting ") + states());
            stage = Quitting;
            quitThroughTheMenu();
            break;
        case Quitting:
            break;
        }
    }

    void lookAtBoxes()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == seen)
            return;
        seen = modal;
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box && mode == QLatin1String("killed") && stage == Ending
            && box->text().startsWith(QStringLiteral("Error while executing Synthesis"))) {
            if (QPushButton* ok = driver::buttonWithText(box, QStringLiteral("OK"))) {
                say(QStringLiteral("error-box: ") + box->text());
                QTest::mouseClick(ok, Qt::LeftButton);
                return;
            }
        }
        QPushButton* yes = box ? driver::buttonWithText(box, QStringLiteral("Yes")) : nullptr;
        if (!box || !yes || stage != Ending || mode == QLatin1String("stop")
            || !box->text().contains(QStringLiteral("Do you want to stop it?"))) {
            say(QStringLiteral("other-box: ") + (box ? box->text() : modal->windowTitle()));
            return;
        }
        say(QStringLiteral("asked: ") + box->text());
        QTest::mouseClick(yes, Qt::LeftButton);
    }

    enum Stage { Start, Opening, Running, Looked, Stopped, RunningAgain, Ending, Quitting };
    const QString mode;
    const QString folder;
    Stage stage = Start;
    QTimer poll;
    QPointer<QMainWindow> gui;
    QPointer<QWidget> seen;
    QMetaObject::Connection runWatch;
};

} // namespace

QObject* makeRunDriver(const QString& specification)
{
    return new RunDriver(specification);
}
