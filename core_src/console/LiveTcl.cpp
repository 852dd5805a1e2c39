#include "console/LiveTcl.h"

#include <tclInt.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

// The calling thread's processor time, in ms.
qint64 threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

const char* const pacedKey = "LiveTcl::paced";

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

LiveTcl::Run::Run(Tcl_Interp* interp, const QString& what) : outermost(!instance()->isRunning())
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
    clock.start();
    lastEventsMs = 0;
    lastCpuMs = threadCpuMs();
    if (!Tcl_GetAssocData(interp, pacedKey, nullptr)) {
        Tcl_LimitAddHandler(interp, TCL_LIMIT_TIME, &LiveTcl::limitReached, this, nullptr);
        Tcl_SetAssocData(interp, pacedKey, nullptr, this);
    }
    shownNow = false;
    stopAsked = false;
    beater->set(true);
    // Paced from the start: a wait's first slice is a beat, not half a
    // second; a computing evaluation loses the pace at the first beat.
    pace(true);
}

void LiveTcl::end()
{
    if (--depth > 0)
        return;
    beater->set(false);
    pace(false);
    // A stop asked in the last moments is taken now, so that it cannot
    // cancel the next evaluation; then the interpreter takes commands
    // again (an unwinding cancel, the user's `interp cancel -unwind` too,
    // stays set until the evaluation stack is empty).
    if (Tcl_AsyncReady())
        Tcl_AsyncInvoke(interp, TCL_OK);
    TclResetCancellation(interp, 0);
    const bool stopped = stopAsked;
    lastStopped = stopped;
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
    // One action waits per context: a second close replaces the first.
    Waiting entry{QPointer<QObject>(context), std::move(then)};
    auto same = std::find_if(waiting.begin(), waiting.end(), [context](const Waiting& w) { return w.context == context; });
    if (same != waiting.end())
        *same = std::move(entry);
    else
        waiting.push_back(std::move(entry));
    stop();
    return true;
}

int LiveTcl::beat(ClientData data, Tcl_Interp* interp, int code)
{
    return static_cast<LiveTcl*>(data)->handleEvents(interp, code);
}

void LiveTcl::limitReached(ClientData data, Tcl_Interp* interp)
{
    auto* keeper = static_cast<LiveTcl*>(data);
    if (!keeper->isRunning() || interp != keeper->interp) {
        keeper->pace(false);
        return;
    }
    keeper->handleEvents(interp, TCL_OK);
    // The limit is never reached for good: it moves on or goes.
    if (keeper->paced)
        keeper->pace(true);
}

void LiveTcl::pace(bool on)
{
    if (!interp)
        return;
    if (on) {
        Tcl_Time due;
        Tcl_GetTime(&due);
        due.usec += beatMs * 1000;
        due.sec += due.usec / 1000000;
        due.usec %= 1000000;
        Tcl_LimitSetTime(interp, &due);
        if (!paced) {
            Tcl_LimitSetGranularity(interp, TCL_LIMIT_TIME, 1);
            Tcl_LimitTypeSet(interp, TCL_LIMIT_TIME);
            paced = true;
        }
        return;
    }
    if (!paced)
        return;
    paced = false;
    Tcl_LimitTypeReset(interp, TCL_LIMIT_TIME);
    // Without its timer Tcl's waits no longer look at the limit's time.
    auto* own = reinterpret_cast<Interp*>(interp);
    if (own->limit.timeEvent) {
        Tcl_DeleteTimerHandler(own->limit.timeEvent);
        own->limit.timeEvent = nullptr;
    }
}

int LiveTcl::handleEvents(Tcl_Interp* current, int code)
{
    if (!isRunning() || pumping || !interp)
        return code;
    // A beat marked while the events were handled waits: the evaluation
    // gets its share of the thread however busy the window is.
    const qint64 now = clock.elapsed();
    if (lastEventsMs > 0 && now - lastEventsMs < beatMs / 2)
        return code;
    // Since the last time: a thread that mostly waited is paced.
    const bool waiting = (threadCpuMs() - lastCpuMs) * 4 < now - lastEventsMs;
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
    lastCpuMs = threadCpuMs();
    pumping = false;
    pace(waiting);
    return code;
}
