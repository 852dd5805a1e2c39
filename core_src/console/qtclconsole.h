#pragma once

#include "console/qconsole.h"

#include <tcl.h>

#include <QMutex>
#include <QTextDecoder>

#include <memory>

class QFrame;
class QLabel;
class QToolButton;

// The interactive Tcl console: a QConsole whose commands are evaluated in the
// process's one interpreter (CommandsHandler). Exists once per process. From
// its creation on, the interpreter's stdout and stderr write into it (info and
// error colour), and the Tcl commands `history`, `set_prompt` and
// `save_script` exist. A command runs as a LiveTcl run: the window answers
// while it runs; after half a second the console shows that it runs, with a
// Stop button, and Ctrl+C (without a selection to copy) stops it too. The
// stopped command's error is LiveTcl::stopMessage().
class QtclConsole : public QConsole
{
    Q_OBJECT

public:
    // The one console, created on the first call with these arguments; later
    // calls ignore them. A welcome text holding "(Tcl ver ...)" names the
    // linked Tcl version there. Null once the console has been destroyed.
    static QtclConsole* getInstance(QWidget* parent = nullptr, const QString& welcomeText = QString());
    // "Tcl console (Tcl ver <info patchlevel>);\n"
    static QString defaultWelcomeText();
    ~QtclConsole() override;

    Tcl_Interp* getInterp();

public slots:
    // Empties the console, its history and recorded script; writes no prompt
    // (call displayPrompt).
    void clear();

public:

    bool isCommandComplete(const QString& command) override;
    // Evaluates one command line. A second evaluation while one runs (typed
    // while the first one runs, or from a nested event loop) is refused with
    // code 1. "exit" becomes "dbgExit". A failing evaluation's text starts
    // with "[ERROR]: ".
    QString interpretCommand(const QString& command, int* res) override;
    // The commands matching the word being typed (after the last "[", "{",
    // ";" or line feed); `prefix` is the text before that word.
    QStringList suggestCommand(const QString& cmd, QString& prefix) override;

    using QConsole::saveScript;
    using QConsole::setPrompt;

    // Bodies of the Tcl commands `history`, `set_prompt` and `save_script`.
    int showHistory(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);
    int setPrompt(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);
    int saveScript(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);

    // Shows bytes written to the interpreter's stdout (TCL_STDOUT) or stderr
    // (TCL_STDERR); does nothing once the console is gone.
    static void channelWrite(int channel, const char* buf, int length);

    // The running state's bar and its Stop button (shown while a command
    // typed here has run for half a second).
    QFrame* runningBar() const { return runBar; }
    QToolButton* stopButton() const { return runStop; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showRunning(bool shown);
    void placeRunningBar();

    QtclConsole(QWidget* parent, const QString& welcomeText);
    void installChannel(const Tcl_ChannelType* type, const char* name, int channel);

    static QtclConsole* theInstance;
    static bool destroyed;

    Tcl_Interp* interp = nullptr;
    QMutex mutex;
    // UTF-8 decoders that carry a character split between two writes.
    std::unique_ptr<QTextDecoder> outDecoder;
    std::unique_ptr<QTextDecoder> errDecoder;
    // A command typed here is being evaluated.
    bool ownRun = false;
    QFrame* runBar = nullptr;
    QLabel* runLabel = nullptr;
    QToolButton* runStop = nullptr;
};

// Driver procedures of the two output channels.
int ConsoleOutput(ClientData instanceData, const char* buf, int toWrite, int* errorCode);
int ConsoleError(ClientData instanceData, const char* buf, int toWrite, int* errorCode);
int closeProcedureForBothTcl_ChannelType(ClientData instanceData, Tcl_Interp* interp);
int inputproc(ClientData instanceData, char* buf, int bufSize, int* errorCode);
int setoptionproc(ClientData instanceData, Tcl_Interp* interp, const char* optionName,
                  const char* value);
void watchproc(ClientData instanceData, int mask);
