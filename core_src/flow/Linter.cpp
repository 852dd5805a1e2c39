/*
 * Launches an external syntax checker and turns its text output into message records sent by
 * signals. analyze clears the state of the previous run, builds the argument list and starts the
 * process; after that the process and timer signals drive the work. Output gathers in pending, is
 * cut into lines by deliver and sorted by parseLines, and the end slot drains what is left before
 * it judges the run. heldBack and inLibraryMessage carry the parse from one piece of output to the
 * next, so pieces must be handled in the order they arrive.
 */
#include "flow/Linter.h"

#include "flow/ToolMessageParser.h"
#include "flow/ToolProcess.h"
#include "foundation/ProcessLauncher.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

namespace {

const QString filesMarker = QStringLiteral("%FILES%");
// Output lines quoted in the message of a failed run.
constexpr int maxUnplacedLines = 3;

} // namespace

Linter::Linter(ProgramData* programData, const QString& name, const QList<FileType>& supportedFileTypes,
               const QString& program, const QString& args)
    : _name(name), _program(program), _args(args), _supportedFileTypes(supportedFileTypes),
      _process(new ToolProcess(this)), _programData(programData), timer(new QTimer(this))
{
    // Standard output is read too: a checker blocked on a full pipe never ends.
    _process->setProcessChannelMode(QProcess::MergedChannels);
    connect(_process, &QProcess::readyReadStandardOutput, this, &Linter::slotProcessOutput);
    connect(_process, &QProcess::started, this, &Linter::slotProcessStarted);
    connect(_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &Linter::slotProcessFinished);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &Linter::slotTimeout);
}

Linter::~Linter()
{
    // A check still running ends on its own time, with nothing to report to.
    ChildProcess::release(_process);
}

QStringList Linter::arguments(const QStringList& filepaths, const QStringList& libFiles,
                              const QStringList& additionalOptions) const
{
    QStringList files;
    if (_name == QLatin1String("Slang")) {
        files << filepaths << additionalOptions;
        for (const QString& lib : libFiles)
            files << QStringLiteral("-v") << lib;
    } else if (_name == QLatin1String("GHDL")) {
        // GHDL reads options only before the files, and analyses in order.
        files << additionalOptions << libFiles << filepaths;
    } else {
        files << filepaths << libFiles << additionalOptions;
    }
    QStringList out;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& word : _args.split(blanks, Qt::SkipEmptyParts)) {
        if (word == filesMarker)
            out << files;
        else if (word.contains(filesMarker))
            out << QString(word).replace(filesMarker, files.join(QLatin1Char(' ')));
        else
            out << word;
    }
    return out;
}

QString Linter::command(const QStringList& filepaths, const QStringList& libFiles,
                        const QStringList& additionalOptions) const
{
    return arguments(filepaths, libFiles, additionalOptions).join(QLatin1Char(' '));
}

bool Linter::isRunning() const
{
    return _process->state() != QProcess::NotRunning;
}

QString Linter::baseFolder() const
{
    // Without an open project the folder is empty, and the process then inherits the application's
    // current directory.
    const ProjectBase* project = _programData ? _programData->getProjectData() : nullptr;
    return project ? project->workingDirectory : QString();
}

bool Linter::analyze(const QStringList& filepaths, const QStringList& libFiles, const QStringList& additionalOptions)
{
    if (isRunning())
        return false;
    _filepaths = filepaths;
    // parseLines compares against this list to drop messages about library files, so it must be
    // set before output arrives.
    _libFiles = libFiles;
    _errorsCount = 0;
    errorRecords = 0;
    unplacedLines.clear();
    heldBack.clear();
    inLibraryMessage = false;
    timedOut = false;
    pending.clear();
    // A stop request left from the previous run would make slotProcessFinished treat a failure of
    // this run as stopped.
    _process->resetStopRequest();
    _process->setWorkingDirectory(baseFolder());
    const QStringList args = arguments(filepaths, libFiles, additionalOptions);
    if (_programData)
        _programData->processLauncher()->start(*_process, _program, args);
    else
        _process->start(_program, args);
    // The started signal can be emitted inside this wait, so receivers must be connected before
    // analyze is called. The wait uses the fixed default limit; timeoutMs covers only the run that
    // follows.
    if (!_process->waitForStarted(defaultTimeoutMs))
        return false;
    // A checker that reads standard input gets end of file instead of waiting for input until the
    // time limit.
    _process->closeWriteChannel();
    timer->start(timeoutMs);
    return true;
}

void Linter::stop()
{
    _process->stop();
}

LinterMessage Linter::parseMessage(const QString& line) const
{
    const ToolMessageParser parser(baseFolder(), _programData ? _programData->getAppDir() : QString());
    return parser.parseFields(line, _defaultToErrorMessage);
}

// Sorts each line by the file name it begins with: a library file drops the line, another existing
// file starts a record, and anything else continues the record before it. Passing `before` lets
// the first line of a new piece extend the last record of the earlier one.
QList<LinterMessage> Linter::parseLines(const QStringList& lines, QStringList* unplaced,
                                       const QList<LinterMessage>& before, bool* carriedLibraryMessage) const
{
    const ToolMessageParser parser(baseFolder(), _programData ? _programData->getAppDir() : QString());
    QList<LinterMessage> records = before;
    // Lines after a dropped library message belong to it, not to the record
    // before it.
    bool inLibraryMessage = carriedLibraryMessage && *carriedLibraryMessage;
    for (const QString& line : lines) {
        const QStringList pieces = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (pieces.isEmpty())
            continue;
        QString candidate = pieces.first();
        // A one-character first piece is taken as a drive letter. "C:/p/a.v:3:5: error" splits
        // into "C", "/p/a.v", "3" and so on, and the candidate becomes "C:/p/a.v".
        if (candidate.size() == 1) {
            if (pieces.size() < 2)
                continue;
            candidate += QLatin1Char(':') + pieces.at(1);
        }
        const QString found = parser.existingFile(candidate);
        // The match is by exact string, so a library file is recognised only when existingFile
        // returns the same spelling as the list passed to analyze.
        if (!found.isEmpty() && _libFiles.contains(found)) {
            inLibraryMessage = true;
            continue;
        }
        if (!found.isEmpty()) {
            inLibraryMessage = false;
            const LinterMessage record = parser.parseFields(line, _defaultToErrorMessage);
            if (!record.file.isEmpty())
                records << record;
            else if (unplaced)
                *unplaced << line;
            continue;
        }
        if (!records.isEmpty() && !inLibraryMessage)
            records.last().message += QLatin1Char(' ') + line;
        else if (unplaced && !inLibraryMessage)
            *unplaced << line;
    }
    if (carriedLibraryMessage)
        *carriedLibraryMessage = inLibraryMessage;
    return records;
}

// Before the end the newest record is kept back because its continuation may still come: of three
// records two are sent and the third opens the next call. With atEnd set nothing is held.
void Linter::deliver(bool atEnd)
{
    const QString text = QString::fromUtf8(pending.take(atEnd));
    static const QRegularExpression lineEnds(QStringLiteral("[\\n\\r]"));
    QStringList unplaced;
    QList<LinterMessage> records = parseLines(text.split(lineEnds, Qt::SkipEmptyParts), &unplaced, heldBack, &inLibraryMessage);
    heldBack.clear();
    // Wherever the output was cut into pieces, a line that goes on with the
    // last message joins it.
    if (!atEnd && !records.isEmpty())
        heldBack << records.takeLast();
    for (const QString& line : unplaced)
        if (unplacedLines.size() < maxUnplacedLines)
            unplacedLines << line.trimmed();
    if (records.isEmpty())
        return;
    _errorsCount += records.size();
    for (const LinterMessage& record : records)
        errorRecords += record.type == Error ? 1 : 0;
    emit signalLinterErrorSent(records);
}

void Linter::slotProcessOutput()
{
    pending.append(_process->readAllStandardOutput());
    // A buffer over its limit is delivered as if the output had ended, which also releases the
    // held record.
    deliver(pending.overLimit());
}

void Linter::slotProcessStarted()
{
    QString text = QStringLiteral("%1 -- [STARTING]\n").arg(_name);
    text += QStringLiteral("Program: %1\n").arg(_process->program());
    if (!_process->arguments().isEmpty())
        text += QStringLiteral("Arguments: \n") + _process->arguments().join(QLatin1Char('\n')) + QLatin1Char('\n');
    text += QLatin1Char('\n');
    emit signalAnalysisStarted();
    emit signalLinterMessageSent(text);
}

void Linter::slotTimeout()
{
    if (!isRunning())
        return;
    timedOut = true;
    // A time-out is a failure, not a Stop.
    ChildProcess::end(_process);
}

void Linter::slotProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // The timer stops first so that it cannot fire for a finished run. The remaining output is
    // then read, and deliver runs even with an empty buffer when a record is held back, or that
    // last message would be lost.
    timer->stop();
    pending.append(_process->readAllStandardOutput());
    if (pending.size() > 0 || !heldBack.isEmpty())
        deliver(true);
    const bool failed = !_process->stopRequested() && !_process->succeeded(exitCode, exitStatus);
    QString failure;
    QString ending;
    // The time-out is tested before the crash because a killed process can also report CrashExit.
    // Dividing by 1000.0 keeps fractions: 1500 ms reads as 1.5 s.
    if (timedOut) {
        failure = QStringLiteral("Killed after %1 s without an end.").arg(timeoutMs / 1000.0);
        ending = QStringLiteral("%1 was killed after %2 s without an end").arg(_name).arg(timeoutMs / 1000.0);
    } else if (exitStatus == QProcess::CrashExit) {
        failure = QStringLiteral("Crashed");
        ending = QStringLiteral("%1 crashed").arg(_name);
    } else {
        ending = QStringLiteral("%1 ended with code %2").arg(_name).arg(exitCode);
    }
    // A failure that named no error line still counts as one.
    if (failed && errorRecords == 0) {
        // If Slang exits with code 2 after printing only "cannot open x", the message reads "Slang
        // ended with code 2: cannot open x".
        LinterMessage record;
        record.type = Error;
        record.message = unplacedLines.isEmpty() ? ending + QLatin1Char('.')
                                                 : ending + QStringLiteral(": ") + unplacedLines.join(QLatin1Char(' '));
        ++_errorsCount;
        ++errorRecords;
        emit signalLinterErrorSent({record});
    }
    emit signalLinterMessageSent(_process->endReport(_name, exitCode, exitStatus, failure) + QLatin1Char('\n'));
    // Sent last, after the remaining records and the end report, so a receiver finds both counts
    // final.
    emit signalAnalysisFinished();
}
