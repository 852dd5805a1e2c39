#pragma once
// Scripted answers to the dialogs of the UI layer. Outside both classes
// below, a window test's dialog requests fail the test (DialogGuard.cpp).

#include "TestSupport.h"
#include "ui/DialogSeam.h"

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

    // The texts of the message boxes asked, in order.
    QStringList messageTexts() const
    {
        QStringList out;
        for (const DialogRequest& r : requests) {
            if (r.kind == DialogRequest::MessageBox)
                out << r.text;
        }
        return out;
    }

private:
    DialogSeam::Answerer previous;
};

// While alive, the real boxes and file dialogs open, for a test that answers
// them as a user would (keys, clicks from a scheduled step); one that no
// step answers fails the test and is closed (DialogGuard.cpp).
class RealDialogs
{
public:
    RealDialogs() : previous(DialogSeam::setAnswerer({})) {}
    ~RealDialogs() { DialogSeam::setAnswerer(previous); }
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;

private:
    DialogSeam::Answerer previous;
};
