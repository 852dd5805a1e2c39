// A Qt generic plugin that drives the real terrant program as a user would:
// loaded through QT_QPA_GENERIC_PLUGINS=terrantdriver:<answer>, it selects
// the first project of the start page, clicks "Open selected project",
// and answers the question about files outside the project folder with
// <answer> ("keep", "dontcopy", or "none" to leave it open). It prints
// each step on standard output for the test script:
//   open-clicked            right before the click
//   asked: <text>           the question, as shown
//   other-box: <text>       any other box (the script fails on it)
//   main-window             the main window is shown
// Loaded as terrantrun:<mode> it runs the flow instead (RunDriver.cpp), as
// terranthierarchy it reads the hierarchy panel (HierarchyDriver.cpp), as
// terrantconsole it types a command into the Tcl console of Terrant or
// Varlo (ConsoleDriver.cpp).
#include "DriverSupport.h"

#include <QGenericPlugin>
#include <QMessageBox>
#include <QPointer>

#include <cstdlib>

QObject* makeRunDriver(const QString& specification);
QObject* makeHierarchyDriver();
QObject* makeConsoleDriver();
QObject* makeRecoveryDriver(const QString& specification);

namespace {

using driver::buttonWithText;
using driver::say;
using driver::shownWindow;

class StartPageDriver : public QObject
{
public:
    explicit StartPageDriver(const QString& answer)
        : answer(answer)
    {
        connect(&poll, &QTimer::timeout, this, [this] { step(); });
        poll.start(100);
        // The script kills the program; never left running should it die.
        QTimer::singleShot(180000, [] { std::_Exit(3); });
    }

private:
    void step()
    {
        if (stage == Start) {
            openSelected();
            return;
        }
        lookAtBoxes();
        if (shownWindow("ZK_GUI")) {
            say(QStringLiteral("main-window"));
            poll.stop();
        }
    }

    void openSelected()
    {
        if (driver::openFirstProject())
            stage = Opening;
    }

    void lookAtBoxes()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == seen)
            return;
        seen = modal;
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            say(QStringLiteral("other-box: ") + modal->windowTitle());
            return;
        }
        if (stage != Opening || !box->text().contains(QStringLiteral("outside its folder"))) {
            say(QStringLiteral("other-box: ") + box->text());
            return;
        }
        say(QStringLiteral("asked: ") + box->text());
        const QString label = answer == QLatin1String("keep")       ? QStringLiteral("Keep backup copies")
                              : answer == QLatin1String("dontcopy") ? QStringLiteral("Don't copy")
                                                                    : QString();
        if (label.isEmpty())
            return;   // left unanswered
        QPushButton* button = buttonWithText(box, label);
        if (!button) {
            say(QStringLiteral("other-box: no button ") + label);
            return;
        }
        stage = Answered;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    enum Stage { Start, Opening, Answered };
    const QString answer;
    Stage stage = Start;
    QTimer poll;
    QPointer<QWidget> seen;
};

} // namespace

class StartPageDriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")

public:
    QObject* create(const QString& key, const QString& specification) override
    {
        if (key.compare(QLatin1String("terrantrun"), Qt::CaseInsensitive) == 0)
            return makeRunDriver(specification);
        if (key.compare(QLatin1String("terranthierarchy"), Qt::CaseInsensitive) == 0)
            return makeHierarchyDriver();
        if (key.compare(QLatin1String("terrantconsole"), Qt::CaseInsensitive) == 0)
            return makeConsoleDriver();
        if (key.compare(QLatin1String("terrantrecovery"), Qt::CaseInsensitive) == 0)
            return makeRecoveryDriver(specification);
        return key.compare(QLatin1String("terrantdriver"), Qt::CaseInsensitive) == 0
                   ? new StartPageDriver(specification)
                   : nullptr;
    }
};

#include "StartPageDriver.moc"
