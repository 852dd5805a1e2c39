// The reporters: problems of the model become the message boxes of the UI
// (through the dialog seam), or lines on stderr without a UI.
#include "ui/MessageBoxReporter.h"

#include "DialogTestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <QtTest>

// Follows a Problem through a reporter and back. Its fields must arrive in the right kind of box,
// and the box's result must return as an index into the problem's buttons, whatever codes that box
// uses itself.
class ReportersTest : public QObject
{
    Q_OBJECT

private slots:
    void plainProblemIsAMessageBox_data();
    void plainProblemIsAMessageBox();
    void detailedProblemIsADetailedBox_data();
    void detailedProblemIsADetailedBox();
    void stderrReporterTakesTheFirstAnswer();
    void closingGivesTheEscapeAnswer_data();
    void closingGivesTheEscapeAnswer();
};

void ReportersTest::plainProblemIsAMessageBox_data()
{
    // The enums travel as int, so they need no metatype registration to serve as test columns.
    QTest::addColumn<int>("severity");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("answer");

    QTest::newRow("information") << int(Problem::Information) << int(QMessageBox::Information)
                                 << QStringList{"OK"} << 0;
    QTest::newRow("warning") << int(Problem::Warning) << int(QMessageBox::Warning) << QStringList{"OK"} << 0;
    // A plain box already answers with the button index, so the scripted 1 stands for "No" and
    // must come back as 1.
    QTest::newRow("critical, two") << int(Problem::Critical) << int(QMessageBox::Critical)
                                   << QStringList{"Yes", "No"} << 1;
    QTest::newRow("question, three") << int(Problem::Question) << int(QMessageBox::Question)
                                     << QStringList{"Save", "Discard", "Cancel"} << 2;
}

void ReportersTest::plainProblemIsAMessageBox()
{
    QFETCH(int, severity);
    QFETCH(int, icon);
    QFETCH(QStringList, buttons);
    QFETCH(int, answer);

    ScriptedDialogs dialogs;
    dialogs.answers << DialogAnswer{answer, {}, true};
    MessageBoxReporter reporter;
    // The empty details text is what selects the plain box. The label "More" then has no use and
    // must not show up among the buttons.
    const Problem problem{Problem::Severity(severity), "Head", "Body", QString(), buttons, "More"};
    QCOMPARE(reporter.report(problem), answer);
    QCOMPARE(dialogs.requests.size(), 1);
    const DialogRequest& r = dialogs.requests[0];
    QCOMPARE(r.kind, DialogRequest::MessageBox);
    QCOMPARE(r.icon, icon);
    QCOMPARE(r.title, QString("Head"));
    QCOMPARE(r.text, QString("Body"));
    QCOMPARE(r.buttons, buttons);
}

void ReportersTest::detailedProblemIsADetailedBox_data()
{
    // DetailedMessageBox::exec(): 1 first button, 0 second or closed, 2 third.
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("execResult");
    QTest::addColumn<int>("answer");

    // The codes are turned into indexes: 1 becomes 0, 0 becomes 1 and 2 stays 2. With a single
    // button there is no index 1, so 0 also becomes 0.
    QTest::newRow("ok") << QStringList{"OK"} << 1 << 0;
    QTest::newRow("ok: closed") << QStringList{"OK"} << 0 << 0;
    QTest::newRow("yes/no: yes") << QStringList{"Yes", "No"} << 1 << 0;
    QTest::newRow("yes/no: no") << QStringList{"Yes", "No"} << 0 << 1;
    QTest::newRow("three: yes") << QStringList{"Yes", "No", "Cancel"} << 1 << 0;
    QTest::newRow("three: no") << QStringList{"Yes", "No", "Cancel"} << 0 << 1;
    QTest::newRow("three: cancel") << QStringList{"Yes", "No", "Cancel"} << 2 << 2;
}

void ReportersTest::detailedProblemIsADetailedBox()
{
    QFETCH(QStringList, buttons);
    QFETCH(int, execResult);
    QFETCH(int, answer);

    ScriptedDialogs dialogs;
    dialogs.answers << DialogAnswer{execResult, {}, true};
    MessageBoxReporter reporter;
    // The same kind of problem as in the plain test, but with details text, which selects the
    // detailed box.
    const Problem problem{Problem::Warning, "Head", "Body", "a.v:\n/p/a.v\n\n", buttons, "Show details"};
    QCOMPARE(reporter.report(problem), answer);
    QCOMPARE(dialogs.requests.size(), 1);
    const DialogRequest& r = dialogs.requests[0];
    QCOMPARE(r.kind, DialogRequest::DetailedMessageBox);
    QCOMPARE(r.icon, int(QMessageBox::Warning));
    QCOMPARE(r.title, QString("Head"));
    QCOMPARE(r.text, QString("Body"));
    QCOMPARE(r.details, QString("a.v:\n/p/a.v\n\n"));
    QVERIFY(r.buttons.startsWith(buttons.first()));
}

void ReportersTest::stderrReporterTakesTheFirstAnswer()
{
    StderrReporter reporter;
    // No dialog is scripted or played here: without a UI a question is answered at once with its
    // first button.
    QCOMPARE(reporter.report({Problem::Question, "Head", "Body", "Details", {"Yes", "No"}, "More"}), 0);
}

void ReportersTest::closingGivesTheEscapeAnswer_data()
{
    QTest::addColumn<bool>("details");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("escape");
    // Two kinds of box, three ways to close and two escape buttons make twelve rows, named like
    // "plain, Escape, escape 0".
    for (const bool details : {false, true}) {
        const char* kind = details ? "detailed, " : "plain, ";
        for (const char* how : {"Escape", "close", "window closed"})
            for (const int escape : {0, 1})
                QTest::newRow(qPrintable(QString("%1%2, escape %3").arg(kind, how).arg(escape)))
                    << details << QString(how) << escape;
    }
}

void ReportersTest::closingGivesTheEscapeAnswer()
{
    QFETCH(bool, details);
    QFETCH(QString, how);
    QFETCH(int, escape);
    RealDialogs real;
    QTimer timer;
    timer.setInterval(10);
    bool closed = false;
    connect(&timer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // Waits until the box is really shown, since windowHandle() below needs the native window
        // to exist.
        if (!box || !box->isVisible())
            return;
        // Stopped first, because processEvents() below could deliver another tick while this one
        // is still running.
        timer.stop();
        if (how == "Escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else if (how == "close")
            box->close();
        else
            box->windowHandle()->close();
        // Lets pending close events take effect before looking, so that `closed` tells whether
        // this action alone got rid of the box.
        QCoreApplication::processEvents();
        closed = !box->isVisible();
    });
    timer.start();
    Problem problem{Problem::Question, "Head", "Body", details ? "a\nb" : QString(), {"Don't copy", "Keep"}, "More"};
    // Escape button 0 is the telling case for the detailed box. A result of 0 from exec() normally
    // reads as the second button, index 1, yet closing must give 0 here.
    problem.escapeButton = escape;
    QCOMPARE(MessageBoxReporter().report(problem), escape);
    // A matching answer is not enough: the box must also have gone away through the action that
    // was tried.
    QVERIFY(closed);
}

QTEST_MAIN(ReportersTest)
#include "tst_reporters.moc"
