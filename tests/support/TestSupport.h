#pragma once
// Helpers shared by the core, Terrant and Varlo tests.

#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

#include "foundation/FatalExit.h"
#include "ui/DialogSeam.h"

// Thrown by the fatal-exit handler that FatalExitCatcher installs.
struct FatalExitCalled : std::runtime_error {
    int status;
    QString message;
    FatalExitCalled(int s, const QString& m)
        : std::runtime_error("fatal exit"), status(s), message(m) {}
};

// While alive, fatalExit() throws FatalExitCalled instead of ending the process.
class FatalExitCatcher
{
public:
    FatalExitCatcher()
    {
        previous = setFatalExitHandler([](int status, const QString& message) {
            throw FatalExitCalled(status, message);
        });
    }
    ~FatalExitCatcher() { setFatalExitHandler(previous); }

private:
    FatalExitHandler previous;
};

// While alive, every dialog request is recorded and answered from a script
// (by default: result 0, no paths).
class ScriptedDialogs
{
public:
    QList<DialogRequest> requests;
    QList<DialogAnswer> answers;   // consumed in order; default answer when empty
    DialogAnswer defaultAnswer;

    ScriptedDialogs()
    {
        previous = DialogSeam::setAnswerer([this](const DialogRequest& r) {
            requests.append(r);
            return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
        });
    }
    ~ScriptedDialogs() { DialogSeam::setAnswerer(previous); }

    QStringList texts() const
    {
        QStringList out;
        for (const DialogRequest& r : requests)
            out << r.text;
        return out;
    }

private:
    DialogSeam::Answerer previous;
};
