#pragma once
// A long Tcl evaluation on the window's thread (a typed command, a file a
// window loads) leaves the window answering. While one runs, a beat thread
// raises a Tcl asynchronous event every beatMs; at Tcl's next safe point
// (between the bytecode instructions of any interpreter of the thread, a
// child interpreter's too, and between the half-second slices of an `after`
// wait) the window's pending events are handled: menus open, editors take
// keys, files are saved. Tcl's own events (its timers, file events) wait
// for the end of the run, as they do in tclsh while a script computes.
//
// The interpreter's `after ms` waits in slices of a beat while a run is
// under way (Tcl's own wait takes slices of half a second, as a child
// interpreter's `after` still does); every other form is Tcl's.
//
// Stop cancels the evaluation with Tcl_CancelEval's unwind form: `catch`
// and `try` do not hold it, the child interpreters stop with it, and the
// interpreter takes commands again once the run is over. A single command
// that never reaches a safe point (one long `lsort`, `exec` of a program
// that does not end) holds the window until it returns.

#include <tcl.h>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class LiveTcl : public QObject
{
    Q_OBJECT

public:
    // The process's one keeper; made on the window's thread at the first call.
    static LiveTcl* instance();

    // One run of `interp` (the process's interpreter), from its construction
    // to its destruction. A run started while one is under way belongs to
    // that one.
    class Run
    {
    public:
        Run(Tcl_Interp* interp, const QString& what);
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
        // Stop was asked during the run (so far): its error is the stop.
        bool stopped() const;
    };

    bool isRunning() const { return depth > 0; }
    // Running for longer than shownAfterMs: the running state is shown.
    bool isShown() const { return shownNow; }
    // The events of the window are being handled inside the running
    // evaluation: an action that starts another evaluation or replaces what
    // the running one works on is refused then.
    bool isPausedForEvents() const { return pumping; }
    QString running() const { return what; }
    bool isStopping() const { return stopAsked; }

    // Ends the running evaluation at its next safe point; false when none runs.
    bool stop();
    // When an evaluation runs: asks it to stop, calls `then` once it has
    // ended (from the event loop, while `context` lives) and returns true.
    // Returns false at once when none runs. Closing a window or quitting
    // this way ends the command before anything is asked. A later call for
    // the same context takes the place of an earlier one still waiting.
    bool stopThen(QObject* context, std::function<void()> then);
    // When an evaluation runs: calls `then` once it has ended (as stopThen
    // does, without stopping it) and returns true; false at once when none
    // runs.
    bool whenFinished(QObject* context, std::function<void()> then);

    // The error of a stopped run.
    static QString stopMessage();

    static constexpr int beatMs = 25;
    static constexpr int shownAfterMs = 500;

signals:
    // The run has gone on for shownAfterMs.
    void shown(const QString& what);
    void stopping();
    void finished(bool stopped);

private:
    LiveTcl();
    void begin(Tcl_Interp* interp, const QString& what);
    void end();
    static int beat(ClientData data, Tcl_Interp* interp, int code);
    int handleEvents(Tcl_Interp* interp, int code);
    // Puts the beat-sliced wait before the interpreter's `after` (once).
    static void takeAfter(Tcl_Interp* interp);
    static int after(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

    struct Beat;
    Beat* beater = nullptr;
    Tcl_AsyncHandler token = nullptr;
    Tcl_Interp* interp = nullptr;
    QString what;
    QElapsedTimer clock;
    // When the events were last handled, on `clock` (0: not yet).
    qint64 lastEventsMs = 0;
    int depth = 0;
    bool shownNow = false;
    bool pumping = false;
    bool stopAsked = false;
    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> then;
        // Asked with a stop: a later stop of the same context replaces it.
        bool stops;
    };
    std::vector<Waiting> waiting;
};
