// The console panel: which output lines are copied out, the log file, the
// views and filter buttons, the Tcl query commands; the message list: kinds,
// locations, the filter and the open request.
#include "../project/ProjectFixture.h"
#include "DialogTestSupport.h"

#include "console/qtclconsole.h"
#include "consolepanel/ConsoleWidget.h"
#include "consolepanel/ErrorsWidget.h"
#include "consolepanel/MessageItem.h"
#include "editor/SCodeEditor.h"
#include "foundation/commandsHandler.h"
#include "programdata/QueryCommandsHost.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// A plain holder for the project data: the pointer is not owned, and text sent for printing is
// collected in a list.
class Host : public QueryCommandsHost
{
public:
    ProgramData* data = nullptr;
    QStringList printed;
    ProgramData* getProgramData() const override { return data; }
    void slotPrintToConsole(QString text) override { printed << text; }
};

QString tclVar(const char* name)
{
    // Tcl gives null for a variable that is not set, which becomes an empty string here. The
    // returned text belongs to the interpreter, so it is copied at once.
    const char* v = Tcl_GetVar(CommandsHandler::getInstance()->tclInterp(), name, TCL_GLOBAL_ONLY);
    return v ? QString::fromUtf8(v) : QString();
}

} // namespace

// One panel serves the whole run, and Qt Test calls the slots in declared order, with init before
// each test. What init does not reset, such as filters, language or the project folder, has to be
// put back by the test that changed it.
class ConsolePanelTest : public QObject
{
    Q_OBJECT

    ProjectFixture f;
    Host host;
    // A test queues an answer before the step that opens a message box, then reads from requests
    // what was shown.
    ScriptedDialogs dialogs;
    // Members are destroyed in reverse order, so the panel goes before the fixture whose data it
    // points to.
    std::unique_ptr<ConsoleWidget> panel;

private slots:
    void initTestCase();
    void init();
    void selectedLines();
    void lineEndsAndLog();
    void clearEmptiesEverything();
    void viewsAndFilterButtons();
    void tclQueryCommands();
    void messageKindsAndLocations();
    void messageFilterAndAnalysis();
    void unwritableLogIsReported();
    void textsFitANarrowPanel();
};

void ConsolePanelTest::initTestCase()
{
    f.project()->setChip("K1C100");
    f.project()->projectName = "demo";
    f.project()->workingDirectory = f.path("proj");
    // The folder has to exist before a test saves the log: the file is named after the project and
    // lies in the working directory, here proj/demo.log.
    QDir().mkpath(f.project()->workingDirectory);
    host.data = f.data.get();
    // The global keeps a bare pointer to a member, so it is good only while this test object
    // lives.
    zk_gui = &host;
    panel = std::make_unique<ConsoleWidget>(f.data.get(), nullptr);
    panel->updateLocale();
    // isVisible() is true only when the parents are shown too, so the view checks need the panel
    // on screen.
    panel->show();
}

void ConsolePanelTest::init()
{
    panel->slotSwitchToWindow(ConsoleWidget::StdOut);
    panel->clearAll();
    // Cleared last, so that a box raised by the two calls above would not count towards the test's
    // own requests.
    dialogs.requests.clear();
}

void ConsolePanelTest::selectedLines()
{
    // Case does not matter and plurals count, but the word has to stand alone.
    const QStringList selected = {"Starting place", "OK", "process stopped", "ERROR: x", "Fatal: y", "3 errors",
                                  "Warning: z", "wrn", "Info: a", "notes", "NOTES", "fatals here"};
    // Near misses: the same words in brackets, after a hyphen or inside a longer word, as in
    // "terror" and "errorless", reach the output only.
    const QStringList outputOnly = {"synthesis -- [STARTING]", "place -- [OK]", "run -- [STOPPED]",
                                    "-error-limit=5", "terror", "errorless", "warnings]", "plain text"};
    QSignalSpy spy(panel.get(), &ConsoleWidget::signalErrorMessage);
    // The selected lines go first, so the full output can be compared with the two lists joined in
    // this order.
    for (const QString& line : selected + outputOnly)
        panel->printText(line);
    QStringList got;
    for (const QList<QVariant>& args : spy)
        got << args.at(0).toString();
    QCOMPARE(got, selected);
    // Lines are given without an end and stored with one, the last line included, hence the extra
    // newline after the join.
    QCOMPARE(QString::fromUtf8(panel->getErrorsAndWarnings()), selected.join('\n') + '\n');
    QCOMPARE(QString::fromUtf8(panel->getOutput()), (selected + outputOnly).join('\n') + '\n');
    QCOMPARE(panel->outputErrors()->topLevelItemCount(), selected.size());

    // Without printing to the list the text still gets the line.
    panel->setPrintingToErrorsList(false);
    panel->printText("Warning: again");
    panel->setPrintingToErrorsList(true);
    // Still 12: with the list switched off the signal is not sent either, though the collected
    // text grows.
    QCOMPARE(spy.size(), selected.size());
    QVERIFY(panel->getErrorsAndWarnings().endsWith("Warning: again\n"));
}

void ConsolePanelTest::lineEndsAndLog()
{
    QSignalSpy spy(panel.get(), &ConsoleWidget::signalErrorMessage);
    // One call may carry several lines. The text is split for the signal, which gets "Warning: b"
    // without its carriage return, while the output keeps the line ends as they came.
    panel->printText("a\r\nWarning: b\r\n");
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("Warning: b"));
    panel->printText("no end");
    // A missing newline is added after "no end", but text that already ends in one gets no second.
    QCOMPARE(QString::fromUtf8(panel->getOutput()), QString("a\r\nWarning: b\r\nno end\n"));
    panel->saveLog();
    QCOMPARE(ProjectFixture::read(f.path("proj/demo.log")), QString("a\r\nWarning: b\r\nno end\n"));
    QCOMPARE(panel->output()->text(), QString("a\r\nWarning: b\r\nno end\n"));
}

void ConsolePanelTest::clearEmptiesEverything()
{
    panel->printText("Error: e\nWarning: w");
    panel->saveLog();
    QVERIFY(QFileInfo(f.path("proj/demo.log")).size() > 0);
    // The button counts are brought up to date when a message list is shown, so the view is
    // switched before they are read.
    panel->slotSwitchToWindow(ConsoleWidget::OutErr);
    QCOMPARE(panel->errorFilterButton()->text(), QString("(1)"));
    QVERIFY(panel->clearButton()->isEnabled());
    panel->clearButton()->click();
    // Clearing empties the log on disk as well. A new QFileInfo is made for each check because one
    // object caches the size it has read.
    QCOMPARE(QFileInfo(f.path("proj/demo.log")).size(), 0);
    QCOMPARE(panel->outputErrors()->topLevelItemCount(), 0);
    QVERIFY(panel->getOutput().isEmpty() && panel->getErrorsAndWarnings().isEmpty());
    for (QPushButton* b : {panel->infoFilterButton(), panel->warningFilterButton(), panel->errorFilterButton()})
        QCOMPARE(b->text(), QString("(0)"));
    // The Tcl console is not left blank: it ends with a prompt, ready for input.
    QVERIFY(panel->tclConsole()->toPlainText().endsWith(panel->tclConsole()->getPrompt()));
    panel->setClearButtonEnabled(false);
    QVERIFY(!panel->clearButton()->isEnabled());
    panel->setClearButtonEnabled(true);
}

void ConsolePanelTest::viewsAndFilterButtons()
{
    QVERIFY(panel->output()->isVisible());
    QVERIFY(!panel->errorFilterButton()->isVisible());
    panel->printText("Warning: one");
    QCOMPARE(panel->warningFilterButton()->text(), QString("(0)"));   // hidden: not updated
    panel->slotSwitchToWindow(ConsoleWidget::OutErr);
    QVERIFY(panel->outputErrors()->isVisible() && !panel->output()->isVisible());
    QVERIFY(panel->errorFilterButton()->isVisible());
    QCOMPARE(panel->warningFilterButton()->text(), QString("(1)"));
    panel->slotSwitchToWindow(ConsoleWidget::TclConsole);
    QVERIFY(panel->tclConsole()->isVisible() && !panel->errorFilterButton()->isVisible());

    // Analysis results: none keep the view, some switch to the analysis list.
    emit panel->signalAddLinterErrors({});
    // An empty result must not pull the user away from the view in use.
    QCOMPARE(panel->currentIndex(), int(ConsoleWidget::TclConsole));
    LinterMessage m;
    m.type = Error;
    emit panel->signalAddLinterErrors({m});
    QCOMPARE(panel->currentIndex(), int(ConsoleWidget::Analyze));
    // The counts follow the list on show. The other list holds one warning and no error at this
    // point, so this 1 comes from the analysis.
    QCOMPARE(panel->errorFilterButton()->text(), QString("(1)"));

    QSignalSpy mask(panel.get(), &ConsoleWidget::signalFilterChanged);
    panel->infoFilterButton()->click();
    // With the three buttons down the mask is 15. Releasing information takes off 3 and leaves 12,
    // that is 4 for warnings and 8 for errors.
    QCOMPARE(mask.last().at(0).toInt(), 12);
    panel->warningFilterButton()->click();
    panel->errorFilterButton()->click();
    QCOMPARE(mask.last().at(0).toInt(), 0);
    // The mask goes to both lists, whichever of them is on show.
    QCOMPARE(panel->codeAnalysis()->filterMode(), 0);
    QCOMPARE(panel->outputErrors()->filterMode(), 0);
    // A second click on each button brings the mask back to 15 for the tests that follow.
    for (QPushButton* b : {panel->infoFilterButton(), panel->warningFilterButton(), panel->errorFilterButton()})
        b->click();
    QCOMPARE(mask.last().at(0).toInt(), 15);
}

void ConsolePanelTest::tclQueryCommands()
{
    for (const char* name : {"zk_get_cells", "zk_get_cells_by_group", "zk_get_cell_pin_names", "zk_get_cell_pin_dirs",
                             "zk_get_project_dir", "zk_get_project_name", "zk_add_cells_liberty", "zk_get_pvt_name",
                             "zk_get_pvt_names", "zk_get_pvt_volt", "zk_get_pvt_volts", "zk_get_pvt_temp",
                             "zk_get_pvt_temps"}) {
        // The result is passed through a global variable that tclVar reads from the
        // CommandsHandler interpreter, so this also shows that the panel runs its commands there.
        // An unknown command would give 0.
        panel->interpCommand(QStringLiteral("set ::found [llength [info commands %1]]").arg(name));
        QCOMPARE(tclVar("::found"), QString("1"));
    }
    panel->interpCommand("set ::pn [zk_get_project_name]");
    QCOMPARE(tclVar("::pn"), QString("demo"));
    panel->interpCommand("set ::pd [zk_get_project_dir]");
    QCOMPARE(tclVar("::pd"), f.path("proj"));
}

void ConsolePanelTest::messageKindsAndLocations()
{
    const QString dir = f.path("proj");
    // The files have to exist for a place to be resolved: main.v is found by its bare name in the
    // project folder, top.v by its full path outside it.
    ProjectFixture::write(dir + "/main.v", "module main; endmodule\n");
    ProjectFixture::write(f.path("x/top.v"), "module top; endmodule\n");
    ErrorsWidget* list = panel->outputErrors();
    QSignalSpy open(list, &ErrorsWidget::signalOpenError);
    QSignalSpy forwarded(panel.get(), &ConsoleWidget::signalOpenError);

    list->slotAddMessage("main.v:12:5: error: syntax error");
    list->slotAddMessage("Warning: " + f.path("x/top.v") + ":7 port not connected");
    list->slotAddMessage("ERROR: nowhere.v:3: missing");
    list->slotAddMessage("fatal: stop");
    list->slotAddMessage("wrn");
    list->slotAddMessage("informational text");
    list->slotAddMessage("");
    // Seven calls give six items, since an empty message adds none. A failed check also returns
    // here, before a missing item could be dereferenced below.
    QCOMPARE(list->topLevelItemCount(), 6);
    auto item = [list](int i) { return static_cast<MessageItem*>(list->topLevelItem(i)); };
    QCOMPARE(item(0)->messageType(), Error);
    QCOMPARE(item(0)->text(0), QString("main.v"));
    QCOMPARE(item(0)->toolTip(0), dir + "/main.v");
    QCOMPARE(item(0)->text(1), QString("12"));
    QCOMPARE(item(0)->text(2), QString("5"));
    QCOMPARE(item(1)->messageType(), Warning);
    // A place the tool did not give is left empty.
    QCOMPARE(item(1)->text(1), QString("7"));
    QCOMPARE(item(1)->text(2), QString());
    QCOMPARE(item(2)->text(0), QString());
    QCOMPARE(item(2)->text(1), QString());
    QCOMPARE(item(2)->text(2), QString());
    QCOMPARE(item(3)->messageType(), Error);
    QCOMPARE(item(4)->messageType(), Warning);
    QCOMPARE(item(5)->messageType(), Default);
    // Errors are items 0, 2 and 3, with "fatal" counted among them. The Default item counts as
    // information.
    QCOMPARE(list->errorsCount(), 3);
    QCOMPARE(list->warningsCount(), 2);
    QCOMPARE(list->infosCount(), 1);

    emit list->itemDoubleClicked(item(0), 0);
    emit list->itemDoubleClicked(item(1), 3);
    emit list->itemDoubleClicked(item(2), 0);
    QCOMPARE(open.size(), 3);
    // The list shows places counted from 1, the request counts from 0: 12:5 becomes 11 and 4. The
    // column that was clicked makes no difference.
    QCOMPARE(open.at(0), QList<QVariant>({dir + "/main.v", 11, 4}));
    QCOMPARE(open.at(1), QList<QVariant>({f.path("x/top.v"), 6, 0}));
    // Without a place the request is still sent, with an empty path and line -1. A missing column
    // alone gives 0, as for item 1.
    QCOMPARE(open.at(2), QList<QVariant>({QString(), -1, 0}));
    QCOMPARE(forwarded.size(), 3);
}

void ConsolePanelTest::messageFilterAndAnalysis()
{
    ErrorsWidget* list = panel->codeAnalysis();
    LinterMessage info;
    info.type = Information;
    LinterMessage warning;
    warning.type = Warning;
    LinterMessage error;
    error.type = Error;
    // Set before the messages are added, to show that new items obey the filter already in force.
    // The value 4 lets only warnings through.
    list->slotSetFilter(4);
    list->slotAddLinterMessages({info, warning, error});
    auto hidden = [list] {
        QList<bool> h;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            h << list->topLevelItem(i)->isHidden();
        return h;
    };
    QCOMPARE(hidden(), QList<bool>({true, false, true}));
    list->slotSetFilter(0);
    // Changing the filter also hides items that are already in the list.
    QCOMPARE(hidden(), QList<bool>({true, true, true}));
    list->slotSetFilter(15);

    // Only information: the analysis still reports no errors found.
    emit panel->signalAnalysisStarted();
    QCOMPARE(list->topLevelItemCount(), 0);
    list->slotAddLinterMessage(info);
    dialogs.answers << DialogAnswer{}; // OK to the box below
    emit panel->signalAnalysisFinished();
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests.at(0).text, QString("The analysis finished. No errors found."));
    // Setting replaces the list where adding extends it, so the information message goes and one
    // warning is left. No further box opens, since that belongs to the end of an analysis.
    list->slotSetLinterMessages({warning});
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(list->topLevelItemCount(), 1);
}

void ConsolePanelTest::unwritableLogIsReported()
{
    const QString saved = f.project()->workingDirectory;
    f.project()->workingDirectory = f.path("missing/folder");
    panel->printText("text");
    dialogs.answers << DialogAnswer{}; // OK to "Can't open file"
    panel->saveLog();
    // Put back before the checks, because a failing check leaves the function at once and later
    // tests would keep the missing folder.
    f.project()->workingDirectory = saved;
    QCOMPARE(dialogs.requests.size(), 1);
    QVERIFY(dialogs.requests.at(0).text.startsWith("Can't open file: <br><b>" + f.path("missing/folder/demo.log")));
    QCOMPARE(QString::fromUtf8(panel->getOutput()), QString("text\n"));
}

// The room the combo box gives its text beside the icon.
static int textRoom(const QComboBox* combo)
{
    // initFrom copies only what any widget has, such as the rectangle, font and state, so the
    // combo box fields are filled in by hand before the style is asked.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.currentText = combo->currentText();
    option.currentIcon = combo->itemIcon(combo->currentIndex());
    option.iconSize = combo->iconSize();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // An icon takes its own width and a gap of 4 pixels: a field of 120 with a 16 pixel icon
    // leaves 100 for text.
    return field.width() - (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4);
}

void ConsolePanelTest::textsFitANarrowPanel()
{
    // A narrow dock: the view names and a long message are still shown whole.
    panel->resize(260, 200);
    auto* combo = panel->findChild<QComboBox*>();
    QVERIFY(combo);
    combo->setFocus();
    // init left the panel on the first view, so one key press moves to the next entry, and the
    // panel has to follow the combo box.
    QTest::keyClick(combo, Qt::Key_Down);   // "Errors and Warnings"
    QCOMPARE(panel->currentIndex(), int(ConsoleWidget::OutErr));
    for (int language : {0, 1}) {
        f.data->setCurrentLanguage(language);
        panel->updateLocale();
        // Lets pending layout work finish, so the sizes measured below belong to the new texts.
        QCoreApplication::processEvents();
        const int needed = combo->fontMetrics().horizontalAdvance(combo->currentText());
        QVERIFY2(textRoom(combo) >= needed, qPrintable(QStringLiteral("%1: %2 of %3 pixels")
                                                           .arg(combo->currentText()).arg(textRoom(combo)).arg(needed)));
    }
    f.data->setCurrentLanguage(0);
    panel->updateLocale();

    const QString message = "Error: " + QString("a long explanation of what went wrong ").repeated(8);
    panel->printText(message);
    ErrorsWidget* list = panel->outputErrors();
    QCoreApplication::processEvents();
    QCOMPARE(list->topLevelItem(0)->text(3), message);
    // The message column grows past the 260 pixel panel instead of cutting the text, so the rest
    // has to be reachable by scrolling.
    QVERIFY(list->header()->sectionSize(3) > list->fontMetrics().horizontalAdvance(message));
    QVERIFY(list->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(list->topLevelItem(0)->toolTip(3), message);
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(ConsolePanelTest)
#include "tst_consolePanel.moc"
