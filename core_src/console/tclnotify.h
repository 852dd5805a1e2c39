#pragma once
// Tcl notifier driven by the Qt event loop: Tcl timers run from a QTimer,
// file events from QSocketNotifiers, and Tcl's waits (vwait, update) block in
// Qt's event processing, so the windows stay responsive and idle waits cost
// no CPU. Everything runs on the GUI thread.

#include <tcl.h>

#include <QObject>

class QCoreApplication;
class QSocketNotifier;
class QTimer;

// Installs the notifier (once per process; later calls keep the state). Call
// after the interpreter exists, with Tcl's service mode set to
// TCL_SERVICE_ALL. Does nothing while Tcl is exiting.
void Qtk_InitNotifier(QCoreApplication* qapp);

// Notifier procedures handed to Tcl_SetNotifier.
void SetTclTimer(const Tcl_Time* timePtr);
int WaitForEvent(const Tcl_Time* timePtr);
void CreateFileHandler(int fd, int mask, Tcl_FileProc* proc, ClientData clientData);
void DeleteFileHandler(int fd);
void FinalizeNotifier(ClientData clientData);
void NotifierExitHandler(ClientData clientData);
int FileHandlerEventProc(Tcl_Event* evPtr, int flags);

// Receiver of the notifier timer.
class TclTimeNotifier : public QObject
{
    Q_OBJECT

public:
    TclTimeNotifier();

public slots:
    // The Tcl timer is due: service Tcl's events.
    void gong();
    // A pass of the Qt loop: service what Tcl could not service while it
    // was inside its own event processing.
    void serviceDeferred();
};

// One watched file descriptor; kept in the notifier's singly linked list.
class TclFileHandler : public QObject
{
    Q_OBJECT

public:
    // Puts the new handler at the head of the list.
    explicit TclFileHandler(int fd);
    ~TclFileHandler() override;

    int fd;
    int mask = 0;         // TCL_READABLE | TCL_WRITABLE | TCL_EXCEPTION asked for
    int readyMask = 0;    // seen and not yet delivered
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;
    QSocketNotifier* except = nullptr;
    Tcl_FileProc* proc = nullptr;
    ClientData clientData = nullptr;
    TclFileHandler* nextPtr = nullptr;

public slots:
    void fileactive(int fd);
};

// The notifier's state: one object per process.
class NotifierState
{
public:
    explicit NotifierState(QCoreApplication* qapp);
    ~NotifierState();
    // Frees the Qt objects while Qt is still running (at application exit).
    void shutdown();

    QCoreApplication* qapp;
    QTimer* timer = nullptr;
    TclTimeNotifier* timeNotifier = nullptr;
    int currentTimeout = 0;
    TclFileHandler* firstFileHandlerPtr = nullptr;
    // Tcl could not service events when Qt reported them (Tcl was inside its
    // own event processing); serviced when the Qt loop next goes idle.
    bool servicePending = false;
};
