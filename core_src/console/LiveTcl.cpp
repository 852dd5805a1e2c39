#include "console/LiveTcl.h"

#include <tclInt.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const char* const afterKey = "LiveTcl::after";

// Milliseconds from `from` to `to`.
Tcl_WideInt millisecondsBetween(const Tcl_Time& from, const Tcl_Time& to)
{
    return (Tcl_WideInt(to.sec) - from.sec) * 1000 + (Tcl_WideInt(to.usec) - from.usec) / 1000;
}

} // namespace

// The beat thread: marks the asynchronous event while a run is under way.
// Never destroyed (a thread may still wait on it while the process ends);
// Tcl's end stops it before Tcl frees the event.
struct LiveTcl::Beat {
    std::mutex mutex;
    std::condition_variable wake;
    bool running = false;
    bool over = false;
    Tcl_AsyncHandler token = nullptr;
    std::thread thread;

    explicit Beat(Tcl_AsyncHandler token) : token(token), thread([this] { loop(); }) {}

    void loop()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!over) {
            if (!running) {
                wake.wait(lock);
                continue;
            }
            wake.wait_for(lock, std::chrono::milliseconds(LiveTcl::beatMs));
            if (running && !over)
                Tcl_AsyncMark(token);
        }
    }

    void set(bool on)
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = on;
        wake.notify_one();
    }

    static void finish(ClientData data)
    {
        auto* beat = static_cast<Beat*>(data);
        {
            std::lock_guard<std::mutex> lock(beat->mutex);
            beat->over = true;
            beat->wake.notify_one();
        }
        if (beat->thread.joinable() && beat->thread.get_id() != std::this_thread::get_id())
            beat->thread.join();
    }
};

LiveTcl* LiveTcl::instance()
{
    static LiveTcl* keeper = new LiveTcl;
    return keeper;
}

LiveTcl::LiveTcl()
{
    setObjectName(QStringLiteral("LiveTcl"));
}

QString LiveTcl::stopMessage()
{
    return QStringLiteral("stopped by the user");
}

LiveTcl::Run::Run(Tcl_Interp* interp, const QString& what)
{
    instance()->begin(interp, what);
}

LiveTcl::Run::~Run()
{
    instance()->end();
}

bool LiveTcl::Run::stopped() const
{
    return instance()->stopAsked;
}

void LiveTcl::begin(Tcl_Interp* runInterp, const QString& runWhat)
{
    if (depth++ > 0)
        return;
    if (!token) {
        // Handled on this thread, the window's.
        token = Tcl_AsyncCreate(&LiveTcl::beat, this);
        beater = new Beat(token);
        Tcl_CreateExitHandler(&Beat::finish, beater);
    }
    interp = runInterp;
    what = runWhat;
    // A cancel left by an evaluation that was no run (a stop that unwound
    // a timer's script around a load) does not cancel this one.
    TclResetCancellation(interp, 0);
    clock.start();
    lastEventsMs = 0;
    takeAfter(interp);
    shownNow = false;
    stopAsked = false;
    beater->set(true);
}

void LiveTcl::end()
{
    if (--depth > 0)
        return;
    beater->set(false);
    // A stop asked in the last moments is taken now, so that it cannot
    // cancel the next evaluation; then the interpreter takes commands
    // again (an unwinding cancel, the user's `interp cancel -unwind` too,
    // stays set until the evaluation stack is empty).
    if (Tcl_AsyncReady())
        Tcl_AsyncInvoke(interp, TCL_OK);
    TclResetCancellation(interp, 0);
    const bool stopped = stopAsked;
    shownNow = false;
    stopAsked = false;
    interp = nullptr;
    what.clear();
    emit finished(stopped);
    if (waiting.empty())
        return;
    std::vector<Waiting> due;
    due.swap(waiting);
    // Run from the event loop, with the evaluation's callers gone.
    QTimer::singleShot(0, this, [due] {
        for (const Waiting& entry : due)
            if (entry.context)
                entry.then();
    });
}

bool LiveTcl::stop()
{
    if (!isRunning())
        return false;
    if (!stopAsked) {
        stopAsked = true;
        const QByteArray message = stopMessage().toUtf8();
        // Tcl takes the message's text and lets go of the object.
        Tcl_CancelEval(interp, Tcl_NewStringObj(message.constData(), message.size()), nullptr, TCL_CANCEL_UNWIND);
        emit stopping();
    }
    return true;
}

bool LiveTcl::stopThen(QObject* context, std::function<void()> then)
{
    if (!isRunning())
        return false;
    // One stop waits per context: a second close replaces the first.
    Waiting entry{QPointer<QObject>(context), std::move(then), true};
    auto same = std::find_if(waiting.begin(), waiting.end(),
                             [context](const Waiting& w) { return w.stops && w.context == context; });
    if (same != waiting.end())
        *same = std::move(entry);
    else
        waiting.push_back(std::move(entry));
    stop();
    return true;
}

bool LiveTcl::whenFinished(QObject* context, std::function<void()> then)
{
    if (!isRunning())
        return false;
    waiting.push_back({QPointer<QObject>(context), std::move(then), false});
    return true;
}

int LiveTcl::beat(ClientData data, Tcl_Interp* interp, int code)
{
    return static_cast<LiveTcl*>(data)->handleEvents(interp, code);
}

void LiveTcl::takeAfter(Tcl_Interp* runInterp)
{
    if (Tcl_GetAssocData(runInterp, afterKey, nullptr))
        return;
    auto* own = new Tcl_CmdInfo;
    if (!Tcl_GetCommandInfo(runInterp, "::after", own) || !own->objProc) {
        delete own;
        return;
    }
    Tcl_SetAssocData(runInterp, afterKey, [](ClientData data, Tcl_Interp*) { delete static_cast<Tcl_CmdInfo*>(data); },
                     own);
    Tcl_CmdInfo paced = *own;
    paced.objProc = &LiveTcl::after;
    paced.objClientData = own;
    Tcl_SetCommandInfo(runInterp, "::after", &paced);
}

int LiveTcl::after(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    const auto* own = static_cast<const Tcl_CmdInfo*>(data);
    LiveTcl* keeper = instance();
    Tcl_WideInt ms = 0;
    if (objc != 2 || !keeper->isRunning() || interp != keeper->interp
        || Tcl_GetWideIntFromObj(nullptr, objv[1], &ms) != TCL_OK || ms <= beatMs)
        return own->objProc(own->objClientData, interp, objc, objv);
    // Tcl's own wait, in slices of a beat.
    Tcl_Time end;
    Tcl_GetTime(&end);
    end.sec += long(ms / 1000);
    end.usec += long(ms % 1000) * 1000;
    if (end.usec >= 1000000) {
        end.sec += 1;
        end.usec -= 1000000;
    }
    for (;;) {
        Tcl_Time now;
        Tcl_GetTime(&now);
        const Tcl_WideInt left = millisecondsBetween(now, end);
        if (left <= 0)
            break;
        Tcl_Sleep(int(std::min<Tcl_WideInt>(left, beatMs)));
        if (Tcl_AsyncReady() && Tcl_AsyncInvoke(interp, TCL_OK) != TCL_OK)
            return TCL_ERROR;
        if (Tcl_Canceled(interp, TCL_LEAVE_ERR_MSG) == TCL_ERROR)
            return TCL_ERROR;
    }
    return TCL_OK;
}

int LiveTcl::handleEvents(Tcl_Interp* current, int code)
{
    if (!isRunning() || pumping || !interp)
        return code;
    // A beat marked while the events were handled waits: the evaluation
    // gets its share of the thread however busy the window is.
    if (lastEventsMs > 0 && clock.elapsed() - lastEventsMs < beatMs / 2)
        return code;
    pumping = true;
    if (!shownNow && clock.elapsed() >= shownAfterMs) {
        shownNow = true;
        emit shown(what);
    }
    // What an event handler evaluates (a completion asks `info commands`)
    // leaves the running evaluation's result and error state as they were.
    Tcl_InterpState own = Tcl_SaveInterpState(interp, code);
    Tcl_InterpState other = current && current != interp ? Tcl_SaveInterpState(current, code) : nullptr;
    const int mode = Tcl_SetServiceMode(TCL_SERVICE_NONE);
    QCoreApplication::processEvents(QEventLoop::AllEvents, beatMs);
    Tcl_SetServiceMode(mode);
    if (other)
        Tcl_RestoreInterpState(current, other);
    Tcl_RestoreInterpState(interp, own);
    lastEventsMs = qMax<qint64>(1, clock.elapsed());
    pumping = false;
    return code;
}
