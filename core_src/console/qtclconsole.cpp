/*
 * Evaluates command lines in the process's Tcl interpreter and shows what the interpreter prints.
 * A line goes through interpretCommand, which holds a mutex, evaluates it inside a LiveTcl::Run
 * and returns the text to show. What the command prints meanwhile reaches the channel driver
 * procedures, and channelWrite decodes it and hands it to writeOutput. The driver finds the
 * console through theInstance, so the constructor sets that before it installs the channels.
 * LiveTcl's signals drive the bar with the Stop button, and ownRun limits its appearance to runs
 * started by interpretCommand.
 */
#include "console/qtclconsole.h"

#include "console/LiveTcl.h"
#include "foundation/commandsHandler.h"
#include "foundation/TclCallBack.h"
#include "foundation/TclDepth.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextCodec>
#include <QToolButton>

#include <cerrno>

QtclConsole* QtclConsole::theInstance = nullptr;
// Set by the destructor and never cleared, so a late getInstance returns null instead of building
// a second console.
bool QtclConsole::destroyed = false;

namespace {

// Write-only console channel; every slot not given stays empty. Tcl 8.6
// refuses channel types without a watch procedure, so both have one.
Tcl_ChannelType channelType(const char* name, Tcl_DriverInputProc* input, Tcl_DriverOutputProc* output,
                            Tcl_DriverSetOptionProc* setOption)
{
    Tcl_ChannelType type = {};
    type.typeName = name;
    type.version = TCL_CHANNEL_VERSION_4;
    type.closeProc = closeProcedureForBothTcl_ChannelType;
    type.inputProc = input;
    type.outputProc = output;
    type.setOptionProc = setOption;
    type.watchProc = watchproc;
    return type;
}

// Tcl keeps the address of a channel type for as long as a channel uses it, so both are objects of
// static lifetime. With setoptionproc the first accepts option names Tcl does not know; the second
// has no such procedure, and Tcl reports an error for them.
const Tcl_ChannelType consoleOutputChannelType = channelType("console1", inputproc, ConsoleOutput, setoptionproc);
const Tcl_ChannelType consoleErrorChannelType = channelType("console2", nullptr, ConsoleError, nullptr);

// Goes through CommandsHandler because the constructor needs the version for its base class,
// before the member `interp` is set. The result is reset so that the version does not linger in
// the interpreter.
QString linkedTclVersion()
{
    Tcl_Interp* interp = CommandsHandler::getInstance()->tclInterp();
    QString version;
    if (Tcl_EvalEx(interp, "info patchlevel", -1, TCL_EVAL_GLOBAL) == TCL_OK)
        version = QString::fromUtf8(Tcl_GetStringResult(interp));
    Tcl_ResetResult(interp);
    // When the evaluation fails or gives nothing, the version of the Tcl headers used for the
    // build stands in.
    return version.isEmpty() ? QStringLiteral(TCL_PATCH_LEVEL) : version;
}

// The version named in "(Tcl ver X)" becomes the linked one.
QString withLinkedVersion(QString text)
{
    static const QRegularExpression version(QStringLiteral("\\(Tcl ver [^)]*\\)"));
    text.replace(version, QStringLiteral("(Tcl ver %1)").arg(linkedTclVersion()));
    return text;
}

void appendResult(Tcl_Interp* interp, const QString& text)
{
    // The argument list of Tcl_AppendResult must end with a null of pointer type, hence the cast.
    // The temporary UTF-8 array lives until the call returns.
    Tcl_AppendResult(interp, text.toUtf8().constData(), static_cast<char*>(nullptr));
}

// "Usage: <command as typed><form>\n" as the result; TCL_ERROR.
int usageError(Tcl_Interp* interp, const char* command, const char* form)
{
    // `form` brings its own leading space: "set_prompt" with " new_prompt" gives "Usage:
    // set_prompt new_prompt", and an empty form gives just "Usage: history". Both values go in
    // with one arg() call, so a "%2" inside the command name is not replaced.
    appendResult(interp, QStringLiteral("Usage: %1%2\n").arg(QString::fromUtf8(command), QLatin1String(form)));
    return TCL_ERROR;
}

}

QtclConsole* QtclConsole::getInstance(QWidget* parent, const QString& welcomeText)
{
    if (!theInstance && !destroyed)
        theInstance = new QtclConsole(parent, welcomeText);
    return theInstance;
}

QString QtclConsole::defaultWelcomeText()
{
    return QStringLiteral("Tcl console (Tcl ver %1);\n").arg(linkedTclVersion());
}

QtclConsole::QtclConsole(QWidget* parent, const QString& welcomeText)
    : QConsole(parent, withLinkedVersion(welcomeText))
{
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    // One decoder for each stream, so that half a character from stdout is never joined to bytes
    // from stderr. Both must exist before the channels are installed, because channelWrite uses
    // them without a test.
    outDecoder.reset(utf8->makeDecoder());
    errDecoder.reset(utf8->makeDecoder());

    TclCallBack<QtclConsole>::registerMethod(this, "history", &QtclConsole::showHistory,
                                             "Shows the commands history", nullptr);
    TclCallBack<QtclConsole>::registerMethod(this, "set_prompt", &QtclConsole::setPrompt,
                                             "Set a new prompt", nullptr);
    TclCallBack<QtclConsole>::registerMethod(this, "save_script", &QtclConsole::saveScript,
                                             "Saves a script of executed commands", nullptr);
    // Needed before installChannel, which registers the channels in this interpreter.
    interp = CommandsHandler::getInstance(nullptr)->tclInterp();

    theInstance = this;
    installChannel(&consoleOutputChannelType, "stdout", TCL_STDOUT);
    installChannel(&consoleErrorChannelType, "stderr", TCL_STDERR);

    setPrompt(QStringLiteral(">>> "), true);

    runBar = new QFrame(this);
    runBar->setObjectName(QStringLiteral("TclConsoleRunning"));
    runBar->setFrameShape(QFrame::StyledPanel);
    runBar->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(runBar);
    layout->setContentsMargins(6, 2, 2, 2);
    runLabel = new QLabel(runBar);
    runStop = new QToolButton(runBar);
    runStop->setObjectName(QStringLiteral("TclConsoleStop"));
    runStop->setText(QStringLiteral("Stop"));
    runStop->setToolTip(QStringLiteral("Stop the running command (Ctrl+C)"));
    layout->addWidget(runLabel);
    layout->addWidget(runStop);
    runBar->hide();
    LiveTcl* live = LiveTcl::instance();
    connect(runStop, &QToolButton::clicked, live, &LiveTcl::stop);
    // A LiveTcl run started elsewhere also arrives here; ownRun is false then and the bar stays
    // hidden.
    connect(live, &LiveTcl::shown, this, [this] {
        if (ownRun)
            showRunning(true);
    });
    connect(live, &LiveTcl::stopping, this, [this] {
        if (!runBar->isVisible())
            return;
        runLabel->setText(QStringLiteral("Stopping..."));
        runStop->setEnabled(false);
    });
    // Needs no ownRun test, since hiding a hidden bar changes nothing.
    connect(live, &LiveTcl::finished, this, [this] { showRunning(false); });
}

void QtclConsole::showRunning(bool shown)
{
    if (!shown) {
        runBar->hide();
        return;
    }
    // Done here and not at the start of the evaluation, so a command that ends before the bar is
    // due gets no typing line.
    startRunningLine();
    // Label and button are set on every showing, because an earlier stop leaves "Stopping..." and
    // a disabled button behind.
    runLabel->setText(QStringLiteral("Running..."));
    runStop->setEnabled(true);
    runBar->adjustSize();
    placeRunningBar();
    runBar->show();
    runBar->raise();
}

void QtclConsole::placeRunningBar()
{
    // Over the bottom right corner of the text, clear of the scroll bars.
    const QRect area = viewport()->geometry();
    const QSize size = runBar->sizeHint();
    // The viewport's geometry is in the console's coordinates, as is the bar's, the console being
    // its parent. With a 400 by 300 viewport at 0,0 right() is 399 and bottom() 299, so a bar of
    // 120 by 28 goes to x = 275, y = 267.
    runBar->setGeometry(area.right() - size.width() - 4, area.bottom() - size.height() - 4, size.width(),
                        size.height());
}

void QtclConsole::resizeEvent(QResizeEvent* event)
{
    // The base class goes first so that the viewport already has its new size when the bar is
    // placed. The bar is null until the constructor has built it.
    QConsole::resizeEvent(event);
    if (runBar)
        placeRunningBar();
}

// stop() is the last condition because calling it has an effect: a Ctrl+C meant to copy a
// selection must not reach it. When it returns false the key goes on to QConsole like any other.
void QtclConsole::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+C stops a running command, unless it copies a selection.
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier) && !textCursor().hasSelection()
        && LiveTcl::instance()->stop())
        return;
    QConsole::keyPressEvent(event);
}

QtclConsole::~QtclConsole()
{
    // The Tcl commands were registered with this object, so they go before it does. The channels
    // stay installed; with theInstance null, channelWrite drops what is still written to them.
    TclCallBack<QtclConsole>::unregisterAll();
    theInstance = nullptr;
    destroyed = true;
}

void QtclConsole::installChannel(const Tcl_ChannelType* type, const char* name, int channel)
{
    // The channel number travels as instance data, and TCL_WRITABLE makes Tcl refuse reads. If
    // creation fails, the standard channel in place is kept.
    Tcl_Channel chan = Tcl_CreateChannel(type, name, reinterpret_cast<ClientData>(static_cast<intptr_t>(channel)),
                                         TCL_WRITABLE);
    if (!chan)
        return;
    // Line feeds pass unchanged, each write reaches the driver at once, and the bytes are UTF-8,
    // which is what the decoders expect.
    Tcl_SetChannelOption(nullptr, chan, "-translation", "lf");
    Tcl_SetChannelOption(nullptr, chan, "-buffering", "none");
    Tcl_SetChannelOption(nullptr, chan, "-encoding", "utf-8");

    Tcl_SetStdChannel(chan, channel);
    // The interpreter may already know the previous standard channel under
    // this name; it stays open for the process but leaves the interpreter.
    Tcl_Channel previous = Tcl_GetChannel(interp, name, nullptr);
    // A failed lookup leaves an error message in the interpreter's result; it is not a failure
    // here.
    Tcl_ResetResult(interp);
    if (previous && previous != chan)
        Tcl_DetachChannel(interp, previous);
    // The lookup may already have found the new channel under this name. Registering it again
    // would count a second reference, so that case is skipped.
    if (previous != chan)
        Tcl_RegisterChannel(interp, chan);
}

Tcl_Interp* QtclConsole::getInterp()
{
    return interp;
}

void QtclConsole::clear()
{
    reset(QString());
}

void QtclConsole::channelWrite(int channel, const char* buf, int length)
{
    QtclConsole* console = theInstance;
    if (!console || length <= 0)
        return;
    const bool isError = channel == TCL_STDERR;
    QTextDecoder* decoder = isError ? console->errDecoder.get() : console->outDecoder.get();
    // An incomplete character at the end of `buf` stays in the decoder: for a two-byte character
    // split between two writes, the first adds nothing for it and the second yields the whole
    // character.
    const QString text = decoder->toUnicode(buf, length);
    console->writeOutput(text, isError ? console->errorColor : console->infoColor);
}

bool QtclConsole::isCommandComplete(const QString& command)
{
    // A text nested too deep is complete: evaluating it gives the refusal.
    const QByteArray text = command.toUtf8();
    // The depth test comes first and ends the expression, so Tcl's own parser never sees a text
    // nested too deep. An ordinary open text such as "puts {a" gives false and the command goes on
    // to another line.
    return tclTextTooDeepLine(text) > 0 || Tcl_CommandComplete(text.constData()) != 0;
}

QString QtclConsole::interpretCommand(const QString& command, int* res)
{
    int localRes = 0;
    // From here on the code can be stored without asking whether the caller wanted it.
    if (!res)
        res = &localRes;
    // tryLock and not lock: the second evaluation may come from the same thread, deep inside the
    // first, and waiting there would never end. The refused command returns before the recording
    // step below.
    if (!mutex.tryLock()) {
        *res = 1;
        return QStringLiteral("Command cannot be executed!");
    }
    // Nothing is evaluated or recorded, and `*res` keeps the value the caller gave it.
    if (command.isEmpty()) {
        mutex.unlock();
        return QString();
    }
    const QString evaluated = command == QLatin1String("exit") ? QStringLiteral("dbgExit") : command;
    const QByteArray script = evaluated.toUtf8();
    const int deep = tclTextTooDeepLine(script);
    bool stopped = false;
    if (deep > 0) {
        *res = refuseTooDeepTcl(interp, deep, QString(), "command");
    } else {
        // The run lasts for this block only, so stopped() has to be asked before the brace; the
        // answer is kept in `stopped`, declared outside.
        LiveTcl::Run run(interp, command);
        ownRun = true;
        *res = Tcl_EvalEx(interp, script.constData(), -1, 0);
        ownRun = false;
        // Both conditions count: a stop that comes too late for a command that finished normally
        // does not replace its result.
        stopped = *res == TCL_ERROR && run.stopped();
    }
    // A stopped command unwound from wherever it was (an interpreter's
    // child says only "eval unwound").
    QString text = stopped ? LiveTcl::stopMessage() : QString::fromUtf8(Tcl_GetStringResult(interp));
    // Other nonzero codes, such as that of a bare "break", get no prefix.
    if (*res == TCL_ERROR)
        text.prepend(QStringLiteral("[ERROR]: "));
    // The base class only records. It is called after the evaluation, with the final code, since
    // the script keeps the commands that succeeded, and with the evaluated text, so "exit" is
    // recorded as "dbgExit". The text to return was copied from the interpreter before.
    QConsole::interpretCommand(evaluated, res);
    mutex.unlock();
    return text;
}

QStringList QtclConsole::suggestCommand(const QString& cmd, QString& prefix)
{
    prefix.clear();
    QString word = cmd;
    static const QRegularExpression wordStart(QStringLiteral("[\\[{;\\n]"));
    // For "set x [inf" the last separator is at 6, so `prefix` becomes "set x [" and the word
    // "inf", which makes the pattern "inf*". Without a separator the whole text is the word and
    // `prefix` stays empty.
    const int at = cmd.lastIndexOf(wordStart);
    if (at >= 0) {
        word = cmd.mid(at + 1);
        prefix = cmd.left(at + 1);
    }

    // The pattern is one argument of `info commands`: typed text is never
    // evaluated as a script.
    const QByteArray pattern = (word + QLatin1Char('*')).toUtf8();
    Tcl_Obj* objv[3] = {Tcl_NewStringObj("info", -1), Tcl_NewStringObj("commands", -1),
                        Tcl_NewStringObj(pattern.constData(), pattern.size())};
    // New Tcl objects have no reference, and Tcl_EvalObjv needs its arguments held by the caller.
    // The matching decrements below free them whether or not the call succeeds.
    for (Tcl_Obj* obj : objv)
        Tcl_IncrRefCount(obj);
    QStringList candidates;
    if (Tcl_EvalObjv(interp, 3, objv, TCL_EVAL_GLOBAL) == TCL_OK) {
        int count = 0;
        Tcl_Obj** elements = nullptr;
        // The element array belongs to the list in the interpreter's result, so the names are
        // copied before the result is reset.
        if (Tcl_ListObjGetElements(interp, Tcl_GetObjResult(interp), &count, &elements) == TCL_OK) {
            for (int i = 0; i < count; ++i)
                candidates.append(QString::fromUtf8(Tcl_GetString(elements[i])));
        }
    }
    for (Tcl_Obj* obj : objv)
        Tcl_DecrRefCount(obj);
    Tcl_ResetResult(interp);
    return candidates;
}

int QtclConsole::showHistory(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    Tcl_ResetResult(interp);
    if (argc != 1)
        return usageError(interp, argv[0], "");
    // Entries are numbered from 1. The command text is inserted last, so a "%1" in it stays as
    // typed: "puts %1" as first entry gives "1", a tab and "puts %1".
    for (int i = 0; i < history.size(); ++i)
        appendResult(interp, QStringLiteral("%1\t%2\n").arg(i + 1).arg(history.at(i)));
    return TCL_OK;
}

int QtclConsole::setPrompt(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    Tcl_ResetResult(interp);
    if (argc != 2)
        return usageError(interp, argv[0], " new_prompt");
    // Not displayed at once, because this runs as a Tcl command; the new text appears with the
    // next prompt written.
    QConsole::setPrompt(QString::fromUtf8(argv[1]), false);
    return TCL_OK;
}

int QtclConsole::saveScript(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    Tcl_ResetResult(interp);
    if (argc != 2)
        return usageError(interp, argv[0], " script_file_name");
    QString reason;
    if (QConsole::saveScript(QString::fromUtf8(argv[1]), &reason) == 0)
        return TCL_OK;
    // The message carries no "[ERROR]: ", which interpretCommand adds to failing results.
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("couldn't save the script to \"%s\": %s", argv[1],
                                           reason.toUtf8().constData()));
    return TCL_ERROR;
}

// ---- Channel driver -----------------------------------------------------------

int ConsoleOutput(ClientData, const char* buf, int toWrite, int* errorCode)
{
    *errorCode = 0;
    Tcl_SetErrno(0);
    QtclConsole::channelWrite(TCL_STDOUT, buf, toWrite);
    // The full count is returned even if the console is gone and the text was dropped; a smaller
    // one would tell Tcl that bytes are still to be written.
    return toWrite;
}

int ConsoleError(ClientData, const char* buf, int toWrite, int* errorCode)
{
    *errorCode = 0;
    Tcl_SetErrno(0);
    QtclConsole::channelWrite(TCL_STDERR, buf, toWrite);
    return toWrite;
}

int closeProcedureForBothTcl_ChannelType(ClientData, Tcl_Interp*)
{
    // A nonzero code tells Tcl that closing failed.
    return EINVAL;
}

int inputproc(ClientData, char*, int, int* errorCode)
{
    *errorCode = EINVAL;
    return -1;
}

int setoptionproc(ClientData, Tcl_Interp*, const char*, const char*)
{
    // Accepts any option without effect. Tcl handles general ones such as -translation itself and
    // does not pass them on.
    return TCL_OK;
}

void watchproc(ClientData, int)
{
}
