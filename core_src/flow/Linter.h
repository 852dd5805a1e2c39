#pragma once

#include "flow/LinterMessage.h"
#include "foundation/Enums.h"
#include "foundation/OutputLineBuffer.h"

#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class ProgramData;
class QTimer;
class ToolProcess;

// Runs one syntax checker (Slang, iverilog, GHDL) on a list of files and
// turns its output lines into messages. The command is an argument list:
// the template is split at blanks and its "%FILES%" word becomes one
// argument per file, so names with blanks or leading dashes stay single
// file arguments. The checker runs in the project's working folder, where
// relative file names in its messages are looked up; the call returns at
// once and the run reports through the signals:
// started, start text, one message list per delivery of output, end
// report, finished. A run that takes longer than the time limit is killed
// and reported as an error; a non-zero exit is always an error, and a
// failed run that named no error line gets one message (without a file)
// that says how it ended, so it never reads as a clean check.
class Linter : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultTimeoutMs = 30000;

    Linter(ProgramData* programData, const QString& name, const QList<FileType>& supportedFileTypes,
           const QString& program, const QString& args);
    ~Linter() override;

    QString name() const { return _name; }
    QString program() const { return _program; }
    QList<FileType> supportedFileTypes() const { return _supportedFileTypes; }

    // The checker's arguments for a run. Slang takes library files as
    // "-v <file>" after the options; GHDL takes the options before the
    // files, and analyses the library files first; iverilog takes library
    // files, then options, after the files.
    QStringList arguments(const QStringList& filepaths, const QStringList& libFiles,
                          const QStringList& additionalOptions) const;
    // The same as one line of text, for display.
    QString command(const QStringList& filepaths, const QStringList& libFiles,
                    const QStringList& additionalOptions) const;

    // Starts a run; false when the checker is still running (nothing is
    // started) or could not be started (nothing is reported).
    bool analyze(const QStringList& filepaths, const QStringList& libFiles, const QStringList& additionalOptions);
    bool isRunning() const;
    // Ends a running checker (ChildProcess::end); its end is reported as
    // STOPPED.
    void stop();

    void defaultToErrorMessage(bool value) { _defaultToErrorMessage = value; }
    void setTimeoutMs(int ms) { timeoutMs = ms; }
    // One output line as a message; no record (empty `file`) when the line
    // names no existing file.
    LinterMessage parseMessage(const QString& line) const;
    // The records of one delivery of output lines, continuation lines
    // appended to the record before them, lines about library files dropped.
    // Lines that are neither a record nor a continuation go to `unplaced`.
    // `before` and `*inLibraryMessage` carry the state from an earlier
    // piece of the same output.
    QList<LinterMessage> parseLines(const QStringList& lines, QStringList* unplaced = nullptr,
                                    const QList<LinterMessage>& before = {}, bool* inLibraryMessage = nullptr) const;
    // Messages of the current (or last) run, and those of them that are errors.
    int errorsCount() const { return _errorsCount; }
    int errorRecordsCount() const { return errorRecords; }

signals:
    void signalLinterErrorSent(const QList<LinterMessage>& messages);
    void signalLinterMessageSent(const QString& text);
    void signalAnalysisStarted();
    void signalAnalysisFinished();

private slots:
    void slotProcessOutput();
    void slotProcessStarted();
    void slotProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void slotTimeout();

private:
    void deliver(bool atEnd);
    QString baseFolder() const;

    QString _name;
    QString _program;
    QString _args;
    QList<FileType> _supportedFileTypes;
    QStringList _filepaths;
    QStringList _libFiles;
    ToolProcess* _process = nullptr;
    ProgramData* _programData = nullptr;
    bool _defaultToErrorMessage = false;
    int _errorsCount = 0;
    int errorRecords = 0;
    // Output lines of the run that became no message (a few, for the report
    // of a failed run).
    QStringList unplacedLines;
    // The last message read: the next piece of output may go on with it.
    QList<LinterMessage> heldBack;
    bool inLibraryMessage = false;
    OutputLineBuffer pending{1 << 16};
    QTimer* timer = nullptr;
    int timeoutMs = defaultTimeoutMs;
    bool timedOut = false;
};
