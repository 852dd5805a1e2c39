/*
 * Lets Tcl's timers, file events and waiting run on the Qt event loop. Tcl's timer becomes a
 * QTimer whose timeout services Tcl; a ready descriptor becomes a queued Tcl event, whose
 * procedure calls the handler Tcl registered; and when Tcl itself waits, WaitForEvent runs the Qt
 * dispatcher. One NotifierState, created by Qtk_InitNotifier, holds the timer and the list of file
 * handlers. Servicing that comes while Tcl is busy is noted in servicePending and made up for on a
 * later pass of the Qt loop.
 */
#include "console/tclnotify.h"

#include <tclInt.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <limits>

namespace {

// Null until Qtk_InitNotifier and never reset. After shutdown() it still points to the state,
// whose `timer` is null, which is why several functions test both.
NotifierState* notifier = nullptr;

// The header must come first, since Tcl handles the event through a Tcl_Event pointer. The
// descriptor is stored and not the handler, which may be deleted while the event is queued.
struct FileHandlerEvent {
    Tcl_Event header;
    int fd;
};

// For 1 s and 500 microseconds this gives 1000 ms rounded down and 1001 rounded up. Times in the
// past become 0 and very long ones the largest int.
int toMilliseconds(const Tcl_Time* timePtr, bool roundUp)
{
    const qint64 usec = timePtr->usec + (roundUp ? 999 : 0);
    const qint64 ms = qint64(timePtr->sec) * 1000 + usec / 1000;
    return int(qBound<qint64>(0, ms, std::numeric_limits<int>::max()));
}

// Tcl_ServiceAll, or a note to do it later when Tcl is inside its own event
// processing (service mode none) and would ignore the call.
void serviceTcl()
{
    if (Tcl_GetServiceMode() == TCL_SERVICE_NONE) {
        if (notifier)
            notifier->servicePending = true;
        return;
    }
    Tcl_ServiceAll();
}

void shutdownNotifier()
{
    if (notifier)
        notifier->shutdown();
}

}

// ---- Installation -------------------------------------------------------------

void Qtk_InitNotifier(QCoreApplication* qapp)
{
    if (TclInExit())
        return;
    Tcl_NotifierProcs procs = {};
    procs.setTimerProc = SetTclTimer;
    procs.waitForEventProc = WaitForEvent;
    procs.createFileHandlerProc = CreateFileHandler;
    procs.deleteFileHandlerProc = DeleteFileHandler;
    procs.finalizeNotifierProc = FinalizeNotifier;
    Tcl_SetNotifier(&procs);
    Tcl_CreateExitHandler(NotifierExitHandler, nullptr);
    // A repeated call hands Tcl the procedures again but keeps the first state and its application
    // pointer.
    if (!notifier) {
        static NotifierState ns(qapp);
        notifier = &ns;
        // Runs when the Qt application object is destroyed, so the timer and socket notifiers go
        // while Qt still works. The static object's destructor comes later and then finds nothing
        // left to do.
        qAddPostRoutine(shutdownNotifier);
    }
}

NotifierState::NotifierState(QCoreApplication* qapp)
    : qapp(qapp)
{
    timer = new QTimer;
    timer->setSingleShot(true);
    timeNotifier = new TclTimeNotifier;
    QObject::connect(timer, &QTimer::timeout, timeNotifier, &TclTimeNotifier::gong);
    // Every pass of the Qt loop gives deferred Tcl work its chance.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, timeNotifier,
                         &TclTimeNotifier::serviceDeferred);
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, timeNotifier,
                         &TclTimeNotifier::serviceDeferred);
    }
}

NotifierState::~NotifierState()
{
    shutdown();
}

void NotifierState::shutdown()
{
    // A null timer marks a finished shutdown, so a second call returns here.
    if (!timer)
        return;
    if (currentTimeout)
        timer->stop();
    currentTimeout = 0;
    delete timer;
    timer = nullptr;
    delete timeNotifier;
    timeNotifier = nullptr;
    // Each call unlinks the first handler, which ends the loop. DeleteFileHandler does not test
    // `timer`, so it still works at this point.
    while (firstFileHandlerPtr)
        DeleteFileHandler(firstFileHandlerPtr->fd);
    qapp = nullptr;
}

// Releases nothing: the state is freed by shutdown().
void FinalizeNotifier(ClientData)
{
}

void NotifierExitHandler(ClientData)
{
}

// ---- Timer and waiting ---------------------------------------------------------

TclTimeNotifier::TclTimeNotifier()
{
    setObjectName(QStringLiteral("TclTimeNotifier"));
}

void TclTimeNotifier::gong()
{
    if (!notifier)
        return;
    // Cleared before servicing, because Tcl may set its next timer from inside that call; clearing
    // afterwards would mark the new timer as not running, and it would not be stopped when
    // replaced.
    notifier->currentTimeout = 0;
    serviceTcl();
}

void TclTimeNotifier::serviceDeferred()
{
    if (!notifier || !notifier->servicePending || Tcl_GetServiceMode() == TCL_SERVICE_NONE)
        return;
    // Cleared first, so that a request noted during the call is kept for the next pass.
    notifier->servicePending = false;
    Tcl_ServiceAll();
}

// There is one timer, so a new time replaces the old one and a null pointer cancels it.
void SetTclTimer(const Tcl_Time* timePtr)
{
    if (!notifier || !notifier->timer)
        return;
    if (notifier->currentTimeout)
        notifier->timer->stop();
    if (timePtr) {
        // Rounding down may fire a little early; Tcl then finds nothing due and sets the timer
        // again for the rest.
        notifier->timer->start(toMilliseconds(timePtr, false));
        notifier->currentTimeout = 1;
    } else {
        notifier->currentTimeout = 0;
    }
}

int WaitForEvent(const Tcl_Time* timePtr)
{
    if (!notifier || !notifier->timer)
        return -1;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return -1;
    // 1 when Qt handled an event (its slots may have changed what Tcl waits
    // for), 0 when nothing happened: `update` repeats while this is 1.
    if (timePtr) {
        // Rounded up, so the wait never ends just before the Tcl timer is due.
        const int ms = toMilliseconds(timePtr, true);
        // A zero time is a poll: handle what is there and do not wait.
        if (ms == 0)
            return dispatcher->processEvents(QEventLoop::AllEvents) ? 1 : 0;
        // Has no slot; its timeout only wakes the dispatcher, which could otherwise wait past the
        // limit. With 200 microseconds left it is set to 1 ms.
        QTimer bound;
        bound.setSingleShot(true);
        bound.start(ms);
        return dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents) ? 1 : 0;
    }
    // No time given: wait until something happens, however long.
    return dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents) ? 1 : 0;
}

// ---- File handlers -----------------------------------------------------------------

TclFileHandler::TclFileHandler(int fd)
    : fd(fd)
{
    if (notifier) {
        // A new handler goes to the front of the list. The destructor does not take it out, so
        // handlers are to be removed through DeleteFileHandler, which unlinks first.
        nextPtr = notifier->firstFileHandlerPtr;
        notifier->firstFileHandlerPtr = this;
    }
}

TclFileHandler::~TclFileHandler()
{
    delete read;
    delete write;
    delete except;
}

void CreateFileHandler(int fd, int mask, Tcl_FileProc* proc, ClientData clientData)
{
    if (!notifier || !notifier->timer)
        return;
    TclFileHandler* handler = notifier->firstFileHandlerPtr;
    while (handler && handler->fd != fd)
        handler = handler->nextPtr;
    if (!handler)
        handler = new TclFileHandler(fd);
    // A descriptor has one handler, so a repeated call replaces procedure, data and mask. Socket
    // notifiers are touched only where the mask changes: going from readable to readable and
    // writable keeps `read` and adds `write`.
    handler->proc = proc;
    handler->clientData = clientData;

    if ((mask & TCL_READABLE) && !(handler->mask & TCL_READABLE)) {
        handler->read = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(handler->read, SIGNAL(activated(int)), handler, SLOT(fileactive(int)));
    } else if (!(mask & TCL_READABLE) && (handler->mask & TCL_READABLE)) {
        delete handler->read;
        handler->read = nullptr;
    }
    if ((mask & TCL_WRITABLE) && !(handler->mask & TCL_WRITABLE)) {
        handler->write = new QSocketNotifier(fd, QSocketNotifier::Write);
        QObject::connect(handler->write, SIGNAL(activated(int)), handler, SLOT(fileactive(int)));
    } else if (!(mask & TCL_WRITABLE) && (handler->mask & TCL_WRITABLE)) {
        delete handler->write;
        handler->write = nullptr;
    }
    // Exception conditions get no notifier.
    handler->mask = mask;
}

void DeleteFileHandler(int fd)
{
    if (!notifier)
        return;
    // Walking the links and not the handlers lets the first entry be removed like any other.
    TclFileHandler** link = &notifier->firstFileHandlerPtr;
    while (*link && (*link)->fd != fd)
        link = &(*link)->nextPtr;
    TclFileHandler* handler = *link;
    if (!handler)
        return;
    *link = handler->nextPtr;
    // An event for this descriptor may still be queued; FileHandlerEventProc finds no handler for
    // it and drops it.
    delete handler;
}

void TclFileHandler::fileactive(int)
{
    QObject* source = sender();
    int condition = 0;
    if (source && source == read)
        condition = TCL_READABLE;
    else if (source && source == write)
        condition = TCL_WRITABLE;
    else if (source && source == except)
        condition = TCL_EXCEPTION;
    else
        return;
    // Ignores a condition Tcl no longer asks for, or one already noted and not yet handled.
    if (!(mask & condition) || (readyMask & condition))
        return;
    readyMask |= condition;
    // Until Tcl has handled the event, a descriptor that stays ready must not
    // wake the event loop again and again.
    static_cast<QSocketNotifier*>(source)->setEnabled(false);

    // Tcl frees an event with its own allocator once it is handled, so the memory has to come from
    // Tcl_Alloc.
    auto* event = reinterpret_cast<FileHandlerEvent*>(Tcl_Alloc(sizeof(FileHandlerEvent)));
    event->header.proc = FileHandlerEventProc;
    event->header.nextPtr = nullptr;
    event->fd = fd;
    Tcl_QueueEvent(&event->header, TCL_QUEUE_TAIL);
    serviceTcl();
}

int FileHandlerEventProc(Tcl_Event* evPtr, int flags)
{
    // Returning 0 leaves the event in the queue for a pass that accepts file events; 1 removes it.
    if (!(flags & TCL_FILE_EVENTS))
        return 0;
    if (!notifier)
        return 1;
    const int fd = reinterpret_cast<FileHandlerEvent*>(evPtr)->fd;
    TclFileHandler* handler = notifier->firstFileHandlerPtr;
    while (handler && handler->fd != fd)
        handler = handler->nextPtr;
    if (!handler)
        return 1;
    // If reading and writing both became ready, two events are queued: the first delivers both
    // conditions in one call, and the second finds 0 and calls nothing.
    const int ready = handler->readyMask & handler->mask;
    handler->readyMask = 0;
    // Mask and notifiers are restored before the procedure runs, because it may enter the event
    // loop again, and the handler may not exist afterwards.
    if (handler->read)
        handler->read->setEnabled(true);
    if (handler->write)
        handler->write->setEnabled(true);
    if (ready) {
        // The procedure may delete this handler.
        Tcl_FileProc* proc = handler->proc;
        ClientData clientData = handler->clientData;
        proc(clientData, ready);
    }
    return 1;
}
