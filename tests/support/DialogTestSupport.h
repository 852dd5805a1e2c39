#pragma once
// Scripted answers to the dialogs of the UI layer. Outside both classes
// below, a window test's dialog requests fail the test (DialogGuard.cpp).

#include "DialogGuard.h"
#include "TestSupport.h"
#include "ui/DialogSeam.h"

#include <limits>
#include <utility>

// While alive, every dialog request is recorded and answered from the
// script: by the next queued answer, else by the first standing answer
// whose match the request's title, text or URL contains. A request the
// script does not answer fails the running test with its title and text,
// as the dialog guard does, and is answered as a closed box or a cancelled
// file dialog.
class ScriptedDialogs
{
public:
    QList<DialogRequest> requests;
    QList<DialogAnswer> answers;   // queued answers, consumed in order

    // A queued answer of this result is the Escape key: the box's escape
    // button (escapedDialog; a box that Escape cannot close fails the test).
    static constexpr int escapeKey = std::numeric_limits<int>::min();
    void pressEscape() { answers << DialogAnswer{escapeKey}; }

    ScriptedDialogs()
    {
        previous = DialogSeam::setAnswerer([this](const DialogRequest& r) {
            requests.append(r);
            if (!answers.isEmpty()) {
                const DialogAnswer answer = answers.takeFirst();
                return answer.result == escapeKey ? escapedDialog(r) : answer;
            }
            for (const auto& standing : standingAnswers) {
                if (!standing.first.isEmpty()
                    && (r.title.contains(standing.first) || r.text.contains(standing.first)
                        || r.url.toString().contains(standing.first)))
                    return standing.second;
            }
            return unscriptedDialog(r);
        });
    }
    ~ScriptedDialogs() { DialogSeam::setAnswerer(previous); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Answers every request whose title, text or URL contains `match` (not
    // empty), as often as it comes (`result`: the button's position, or
    // exec()'s result).
    void answerAll(const QString& match, const DialogAnswer& answer) { standingAnswers.append({match, answer}); }
    void answerAll(const QString& match, int result)
    {
        DialogAnswer answer;
        answer.result = result;
        answerAll(match, answer);
    }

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
    QList<std::pair<QString, DialogAnswer>> standingAnswers;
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
