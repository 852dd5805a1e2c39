// Linked into every test program that links QtWidgets (terrant_add_test):
// no window test can wait on a dialog that nothing answers.
//  - From the start of the application the dialog seam has an answerer that
//    fails the running test with the request's title and text and answers
//    as a closed box or a cancelled file dialog. ScriptedDialogs answers
//    from its script over it and fails the same way on a request its
//    script does not answer; RealDialogs lifts it for a test that drives
//    the real boxes.
//  - A modal dialog that runs its own event loop (exec()) and is still open
//    with no input reaching it for `unansweredDialogMs` fails the running
//    test with its title and text and is closed (rejected).
// Outside a QtTest function (a GoogleTest program, the program's end) the
// message goes to standard error and the program ends with status 1.
#include "DialogGuard.h"

#include "ui/DialogSeam.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

void failRunningTest(const QString& message)
{
    const QByteArray text = message.toUtf8();
    if (QTest::currentTestFunction()) {
        QTest::qFail(text.constData(), __FILE__, __LINE__);
        return;
    }
    std::fprintf(stderr, "FAIL! %s\n", text.constData());
    std::fflush(stderr);
    std::_Exit(1);
}

QString kindName(DialogRequest::Kind kind)
{
    switch (kind) {
    case DialogRequest::MessageBox: return QStringLiteral("message box");
    case DialogRequest::DetailedMessageBox: return QStringLiteral("detailed message box");
    case DialogRequest::OpenFileName:
    case DialogRequest::OpenFileNames: return QStringLiteral("open file dialog");
    case DialogRequest::SaveFileName: return QStringLiteral("save file dialog");
    case DialogRequest::ExistingDirectory: return QStringLiteral("folder dialog");
    case DialogRequest::OpenUrl: return QStringLiteral("desktop hand-over");
    }
    return QStringLiteral("dialog");
}

} // namespace

DialogAnswer unscriptedDialog(const DialogRequest& request)
{
    const QString text = request.kind == DialogRequest::OpenUrl ? request.url.toString() : request.text;
    failRunningTest(QStringLiteral("a %1 that no script answers: \"%2\": %3")
                        .arg(kindName(request.kind), request.title, text));
    DialogAnswer closed;
    // What a box closed without a button gives (messageBox: its escape
    // button, else -1; DetailedMessageBox::exec: 0), no path, the desktop
    // refusing.
    closed.result = request.kind == DialogRequest::MessageBox ? request.escapeButton : 0;
    closed.handled = false;
    return closed;
}

DialogAnswer escapedDialog(const DialogRequest& request)
{
    DialogAnswer closed;
    closed.result = request.escapeButton;
    if (request.kind == DialogRequest::MessageBox && request.escapeButton < 0)
        failRunningTest(QStringLiteral("a message box that Escape does not close: \"%1\": %2")
                            .arg(request.title, request.text));
    return closed;
}

namespace {

// The text a dialog shows: a message box's text, else its labels' texts.
QString shownText(const QDialog* dialog)
{
    if (const auto* box = qobject_cast<const QMessageBox*>(dialog))
        return box->text();
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    }
    return texts.join(QStringLiteral(" | "));
}

class ModalDialogWatch : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (auto* dialog = qobject_cast<QDialog*>(object)) {
                if (dialog->isWindow() && (dialog->isModal() || dialog->testAttribute(Qt::WA_ShowModal)))
                    watch(dialog);
            }
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            // Input reaching a watched dialog is a step of the test driving it.
            if (auto* widget = qobject_cast<QWidget*>(object)) {
                if (QWidget* window = widget->window(); window && window->property(showProperty).isValid())
                    window->setProperty(stepProperty, clock.elapsed());
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watch(QDialog* dialog)
    {
        // A dialog shown again starts again; its own loop is the one
        // entered after the show.
        const int shown = ++shows;
        dialog->setProperty(showProperty, shown);
        dialog->setProperty(stepProperty, clock.elapsed());
        check(dialog, shown, QThread::currentThread()->loopLevel(), unansweredDialogMs);
    }

    // Fails the test when the dialog's loop still runs and no input reached
    // it for `unansweredDialogMs`; looks again later while it is driven.
    void check(QPointer<QDialog> guard, int shown, int level, qint64 waitMs)
    {
        QTimer::singleShot(int(waitMs), this, [this, guard, shown, level] {
            if (!guard || !guard->isVisible() || guard->property(showProperty).toInt() != shown
                || QThread::currentThread()->loopLevel() <= level)
                return;
            const qint64 idle = clock.elapsed() - guard->property(stepProperty).toLongLong();
            if (idle < unansweredDialogMs) {
                check(guard, shown, level, unansweredDialogMs - idle);
                return;
            }
            failRunningTest(QStringLiteral("a modal dialog that no step of the test answered in %1 ms: \"%2\": %3")
                                .arg(unansweredDialogMs)
                                .arg(guard->windowTitle(), shownText(guard)));
            guard->reject();
            if (guard && guard->isVisible())
                guard->QDialog::done(QDialog::Rejected);
        });
    }

    static constexpr const char* showProperty = "terrantTestShow";
    static constexpr const char* stepProperty = "terrantTestStep";
    int shows = 0;
    QElapsedTimer clock = startedClock();

    static QElapsedTimer startedClock()
    {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }
};

void installDialogGuard()
{
    DialogSeam::setAnswerer(unscriptedDialog);
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new ModalDialogWatch(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installDialogGuard)
