#pragma once

#include "flow/VhdlTranslation.h"
#include "flow/WorkingFolder.h"
#include "foundation/Enums.h"
#include "foundation/MadeFiles.h"

#include <QByteArray>
#include <QDateTime>
#include "foundation/OutputLineBuffer.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

class FlowRunSettings;
class ProgramData;
class QTimer;
class ToolProcess;

// Runs the design flow of the open project: the synthesis tool on its
// generated (or the user's) script, then Tesmor on the synthesized netlist,
// one after the other in one child process with merged output. Prints the
// console protocol (" -- [STARTING]", " -- [OK]", " -- [ERROR]",
// " -- [STOPPED]"), counts warning and error lines, reports failures through
// the program data's problem reporter and keeps the one process that Stop
// ends (the flow's, or one another window registers).
//
// The main window owns one, forwards its run commands and Stop to it and
// connects the signals to its console panel, actions and status bar.
class DesignFlowRunner : public QObject
{
    Q_OBJECT

public:
    enum RunMode { FullDesignFlow = 0, LogicSynthesis = 1, PhysicalSynthesis = 2 };

    explicit DesignFlowRunner(ProgramData* programData, QObject* parent = nullptr);
    ~DesignFlowRunner() override;

    // Not owned; without settings the option lists are empty.
    void setRunSettings(FlowRunSettings* settings) { runSettings = settings; }

    // The last step of the run commands, after the main window's checks,
    // save and hierarchy wait: synthesis when the "hdl" folder has a top
    // file (not for PhysicalSynthesis), Tesmor when the run goes straight
    // to place and route.
    void run(RunMode mode);
    void runSynthesis();
    void runTesmor();

    // Whether the flow's process runs (not another window's).
    bool isAnyToolProcessing() const;
    // "Synthesis" or "Tesmor": the tool now or last run.
    QString currentProcessingTool() const;
    ToolType currentFlowTool() const { return currentTool; }
    RunMode runMode() const { return mode; }
    // Whether the process Stop would end is running (the flow's or another
    // window's); the main window keeps Stop enabled by it.
    bool isRegisteredProcessRunning() const;
    // Whether that process was stopped and has not ended yet: the run
    // commands and Stop stay disabled until it has.
    bool isStopping() const;
    QProcess* flowProcess() const;

    // The module hierarchy is being rebuilt (false) or ready (true); the
    // script generation waits, processing events, until it is ready.
    void setHierarchyParsed(bool parsed) { hierarchyParsed = parsed; }
    bool isHierarchyParsed() const { return hierarchyParsed; }

    // Clock names of the run options: each word after a word containing
    // "clk_", unless it begins with "-".
    static QStringList clockNames(const QStringList& runOptions);
    // Lines of `output` holding the word "warning" / "error" (any case).
    static void countMessages(const QString& output, int* warnings, int* errors);

public slots:
    // Registers the process Stop ends; null clears. Refused while another
    // registered process runs.
    void slotSetProcessToStop(QProcess* process);
    // Asks the registered process to end; the run commands come back once
    // it has (signalRunEnabled(true)), or at once when none runs.
    void slotStop();

signals:
    // Text for the console panel's printText.
    void signalPrint(const QString& text);
    void signalScrollDown();
    void signalSaveLog();
    // Run commands enabled (Stop the opposite).
    void signalRunEnabled(bool enabled);
    // Stop was asked: Stop goes too, while the run commands stay disabled.
    void signalStopping();
    void signalStatusMessage(const QString& text);
    // A tool run ended: its tool and "OK", "ERROR" or "STOPPED".
    void signalToolFinished(ToolType tool, const QString& result);

private slots:
    void slotConsoleOutput();
    void slotProcessStarted();
    void slotProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void flushOutput();

private:
    void print(const QString& text) { emit signalPrint(text); }
    void setRunEnabled(bool enabled) { emit signalRunEnabled(enabled); }
    // A box of Problem::Severity `severity` with the Ok button.
    void box(int severity, const QString& text);
    // A run that cannot go on: the console line, a critical box when
    // `boxText` is given, run commands enabled again, the log saved.
    void fail(const QString& consoleText, const QString& boxText = QString(), bool saveLog = true);
    // Starts `program` in `folder`; false (reported) when it did not start.
    // `outputFile`: the process's standard output goes there (its errors
    // to the console) instead of to the console.
    bool startProcess(const QString& toolName, const QString& program, const QStringList& arguments,
                      const QString& folder, const QString& outputFile = QString());
    // Generates the script (with the translated VHDL) and starts the tool.
    void generateScriptAndStart();
    // The synthesis tool starts on its script.
    void startSynthesisTool(bool generated);
    // GHDL turns the design's VHDL into Verilog before a template that reads
    // only Verilog; false when the run ended here (reported).
    bool planVhdlTranslation(const QString& templatePath);
    void startTranslationStep();
    // A translation step ended well: the next one, or the synthesis tool.
    void translationStepDone();
    void waitForHierarchy();
    // The netlist synthesis is to leave for place and route; empty without
    // an hdl top.
    QString synthesisNetlist() const;

    ProgramData* programData;
    FlowRunSettings* runSettings = nullptr;
    ToolProcess* process = nullptr;
    QPointer<QProcess> processToStop;
    QByteArray processOutput;
    OutputLineBuffer pendingOutput{1 << 16};
    QTimer* flushTimer = nullptr;
    ToolType currentTool = SynthesisTool;
    RunMode mode = FullDesignFlow;
    bool hierarchyParsed = true;
    bool stopRequested = false;
    // Stop was asked of the registered process, which has not ended yet.
    bool stopping = false;
    // The synthesis being prepared or run: its display name, program,
    // working folder and arguments so far; the VHDL translation steps with
    // GHDL's program, the current step and the Verilog files written.
    struct Synthesis {
        QString name;
        QString program;
        QString folder;
        QStringList arguments;
        QString ghdl;
        QList<VhdlTranslation::Step> steps;
        int step = -1;
        QStringList translated;
        QStringList modules;
    } synthesis;
    bool translating() const { return synthesis.step >= 0; }
    // "Processing..." once per tool, not for each of its processes.
    bool announced = false;
    // The netlist the running synthesis must write, and its time before.
    QString expectedNetlist;
    QDateTime netlistBefore;
    // What the running step makes in the project, for the project's record
    // of made files: the working folder is emptied of that alone.
    ToolOutputs outputs;
    // A new step's outputs: the project's record read again.
    void beginOutputs();
    // The working folder `workingDir` of the project made or emptied of the
    // flow's outputs (WorkingFolder::prepare).
    WorkingFolder::Result prepareFolder(const QString& workingDir, QString* folder);
};
