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
#include <QApplication>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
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

QPushButton* buttonWithText(QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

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
        QWidget* start = shownWindow("StartWidget");
        QTreeWidget* tree = start ? start->findChild<QTreeWidget*>() : nullptr;
        QPushButton* open = start ? buttonWithText(start, QStringLiteral("Open selected project")) : nullptr;
        if (!tree || !open || tree->topLevelItemCount() < 1)
            return;
        const QRect row = tree->visualItemRect(tree->topLevelItem(0));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        if (!open->isEnabled())
            return;
        stage = Opening;
        say(QStringLiteral("open-clicked"));
        // The click opens the project, whose question runs its own loop:
        // this timer goes on inside it.
        QTimer::singleShot(0, open, [open] { QTest::mouseClick(open, Qt::LeftButton); });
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
        return key.compare(QLatin1String("terrantdriver"), Qt::CaseInsensitive) == 0
                   ? new StartPageDriver(specification)
                   : nullptr;
    }
};

#include "StartPageDriver.moc"
