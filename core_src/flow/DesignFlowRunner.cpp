/*
 * Drives the tools of a design flow, one child process at a time: GHDL steps that turn VHDL into
 * Verilog where needed, the synthesis tool, then Tesmor on the netlist. The methods that start a
 * tool return once it has started; the rest of the flow hangs on slotProcessFinished, which picks
 * the next translation step, the synthesis or Tesmor from `synthesis.step`, `currentTool` and
 * `mode`. So these three must be right before startProcess is called. Console output is gathered
 * and printed in batches, while `processToStop` holds the process that Stop acts on, which may
 * belong to another window.
 */
#include "flow/DesignFlowRunner.h"

#include "config/CompilerData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "config/ProgramToolsData.h"
#include "flow/FlowRunSettings.h"
#include "flow/SynthesisScriptGenerator.h"
#include "flow/SynthesisScriptInputs.h"
#include "flow/ToolProcess.h"
#include "flow/WorkingFolder.h"
#include "foundation/AtomicFileWriter.h"
#include "foundation/ProblemReporter.h"
#include "foundation/ProcessLauncher.h"
#include "foundation/RegularFile.h"
#include "foundation/utils.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "sources/SubDirectory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace {

// Output gathered before it goes to the console (ms), and the most that
// waits for the end of its line.
constexpr int flushIntervalMs = 50;
// startProcess blocks its caller for up to 30 s (30000 ms) while the program starts, then reports
// the start as failed.
constexpr int startTimeoutMs = 30000;
// The most of a script template or a translated netlist read into memory.
constexpr qint64 kMaxReadBytes = qint64(512) << 20;

// Cuts at spaces only and drops empty pieces, so "-a  -b" gives "-a" and "-b". Quotes have no
// meaning here: an argument that holds a space comes out as several.
QStringList splitOption(const QString& option)
{
    return option.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

DesignFlowRunner::DesignFlowRunner(ProgramData* programData, QObject* parent)
    : QObject(parent), programData(programData)
{
    // One process object serves every tool of the flow, so startProcess must set the folder,
    // channels and output file anew for each start.
    process = new ToolProcess(this);
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyReadStandardOutput, this, &DesignFlowRunner::slotConsoleOutput);
    connect(process, &QProcess::readyReadStandardError, this, &DesignFlowRunner::slotConsoleOutput);
    connect(process, &QProcess::started, this, &DesignFlowRunner::slotProcessStarted);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &DesignFlowRunner::slotProcessFinished);
    // Single shot: slotConsoleOutput starts it with the first bytes that wait, and it stays idle
    // while the tool is silent.
    flushTimer = new QTimer(this);
    flushTimer->setSingleShot(true);
    flushTimer->setInterval(flushIntervalMs);
    connect(flushTimer, &QTimer::timeout, this, &DesignFlowRunner::flushOutput);
}

DesignFlowRunner::~DesignFlowRunner()
{
    // The slots must be cut off first: an end of the process heard during destruction would run
    // slotProcessFinished on an object that is going away.
    process->disconnect(this);
    ChildProcess::release(process);
}

QProcess* DesignFlowRunner::flowProcess() const
{
    return process;
}

// A process that is still starting counts as processing too, as only NotRunning is excluded.
bool DesignFlowRunner::isAnyToolProcessing() const
{
    return process->state() != QProcess::NotRunning;
}

QString DesignFlowRunner::currentProcessingTool() const
{
    return toolTypeToString(currentTool);
}

// Asks about the registered process, which need not be this object's own; isAnyToolProcessing asks
// about the own one. run checks both.
bool DesignFlowRunner::isRegisteredProcessRunning() const
{
    return processToStop && processToStop->state() != QProcess::NotRunning;
}

// The flag alone is not enough: it may still be set after the process has ended, until the
// registration is cleared.
bool DesignFlowRunner::isStopping() const
{
    return stopping && isRegisteredProcessRunning();
}

// Takes the value that follows an option whose text contains "clk_". From "-clk_x", "sys",
// "-clk_y", "-z" it returns only "sys", since "-z" starts with a dash and so is the next option,
// not a value.
QStringList DesignFlowRunner::clockNames(const QStringList& runOptions)
{
    QStringList clocks;
    for (int i = 1; i < runOptions.size(); ++i)
        if (runOptions.at(i - 1).contains(QLatin1String("clk_")) && !runOptions.at(i).startsWith(QLatin1Char('-')))
            clocks << runOptions.at(i);
    return clocks;
}

// Counts lines, not words: a line that says "error" twice adds one, and a line with both words
// adds one to each count. Whole words only, in any case, so "Error:" counts and "errors" does not.
void DesignFlowRunner::countMessages(const QString& output, int* warnings, int* errors)
{
    // A "\r\n" end gives an extra empty line between the two characters, which matches neither
    // word and leaves the counts right.
    static const QRegularExpression lineEnds(QStringLiteral("[\n\r]"));
    static const QRegularExpression warningWord(QStringLiteral("\\bwarning\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression errorWord(QStringLiteral("\\berror\\b"), QRegularExpression::CaseInsensitiveOption);
    *warnings = 0;
    *errors = 0;
    for (const QString& line : output.split(lineEnds)) {
        if (warningWord.match(line).hasMatch())
            ++*warnings;
        if (errorWord.match(line).hasMatch())
            ++*errors;
    }
}

void DesignFlowRunner::box(int severity, const QString& text)
{
    const Locale* texts = programData->getLocale();
    Problem problem;
    problem.severity = Problem::Severity(severity);
    problem.title = severity == Problem::Critical ? texts->messages.Error : texts->messages.Warning;
    problem.text = text;
    problem.buttons = QStringList{texts->buttons.Ok};
    programData->reporter()->report(problem);
}

// Begins the record of what the run makes. Without a project path nothing is begun, and
// prepareFolder then falls back to an empty record.
void DesignFlowRunner::beginOutputs()
{
    const ProjectData* project = ProjectData::of(programData);
    if (project && !project->fullPath.isEmpty())
        outputs.begin(MadeFiles::ofProject(project->fullPath));
}

// The common way out of a run that cannot go on: it closes the record of outputs, tells the
// console and, where `boxText` is not empty, the user, and gives the run commands back. Callers
// return right after it.
void DesignFlowRunner::fail(const QString& consoleText, const QString& boxText, bool saveLog)
{
    outputs.finish();
    print(consoleText);
    if (!boxText.isEmpty())
        box(Problem::Critical, boxText);
    setRunEnabled(true);
    if (saveLog)
        emit signalSaveLog();
}

// Keeps the event loop turning until the hierarchy is parsed, because the parse can only report
// its end through events. Other slots can therefore run inside this call, so callers should not
// rely on state they read before it.
void DesignFlowRunner::waitForHierarchy()
{
    ProjectData* project = ProjectData::of(programData);
    while (!hierarchyParsed || (project && project->isHierarchyRunning()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The path the synthesis result is expected at: with working folder "/p", top module "cpu" and
// suffix "syn" it is "/p/cpu.syn.v". Empty without a top file in "hdl" or without a top module;
// callers take empty as "no netlist to expect".
QString DesignFlowRunner::synthesisNetlist() const
{
    ProjectData* project = ProjectData::of(programData);
    const SubDirectory* hdl = project ? project->getSubDirectoryByName(QStringLiteral("hdl")) : nullptr;
    const HdlConstruction* top = project ? project->getTopModule() : nullptr;
    if (!hdl || !hdl->topFile() || !top)
        return QString();
    const QString suffix = project->currentCompilerData ? project->currentCompilerData->result_suffix : QString();
    return QStringLiteral("%1/%2.%3.v").arg(project->workingDirectory, top->name, suffix);
}

void DesignFlowRunner::run(RunMode runMode)
{
    ProjectData* project = ProjectData::of(programData);
    if (!project)
        return;
    // A stopped run still ending holds the run commands too.
    if (isRegisteredProcessRunning() || isAnyToolProcessing()) {
        print(QStringLiteral("ERROR: Set process error. Another process is running."));
        return;
    }
    // Set only after the checks above: slotProcessFinished reads `mode` to decide whether Tesmor
    // follows, so a refused call must not change it under a run in progress.
    mode = runMode;
    const SubDirectory* hdl = project->getSubDirectoryByName(QStringLiteral("hdl"));
    const SubDirectory* synth = project->getSubDirectoryByName(QStringLiteral("synth"));
    const bool hdlTop = hdl && hdl->topFile();
    switch (runMode) {
    case FullDesignFlow:
        // With an HDL top file Tesmor is not started here but by slotProcessFinished, once the
        // synthesis has ended well. Without one the flow goes straight to Tesmor.
        hdlTop ? runSynthesis() : runTesmor();
        break;
    case LogicSynthesis:
        if (hdlTop)
            runSynthesis();
        break;
    case PhysicalSynthesis:
        if (synth && synth->topFile())
            runTesmor();
        break;
    }
}

// Checks the tool, prepares its folder and fills `synthesis`, which the later steps read. Three
// ways lead on: the user's own script starts at once, a VHDL translation runs first, or the script
// is generated and started directly.
void DesignFlowRunner::runSynthesis()
{
    ProjectData* project = ProjectData::of(programData);
    const Locale* texts = programData->getLocale();
    const CompilerData* tool = project ? project->currentCompilerData : nullptr;
    if (!tool) {
        fail(QStringLiteral("Synthesis -- [ERROR] : No synthesis tool is configured for the project."));
        return;
    }
    const QString name = tool->shown_name.isEmpty() ? tool->name : tool->shown_name;

    const QString program = checkExecPath(tool->exec_path, absolutePath(tool->exec_path, tool->configDir), QString());
    // An empty result stands for both an unset path and a missing file; `exec_path` tells which
    // message fits.
    if (program.isEmpty()) {
        if (!tool->exec_path.isEmpty())
            fail(QStringLiteral("%1 -- [ERROR] : File doesn't exit at the specified path: %2").arg(name, tool->exec_path),
                 texts->messages.FileNotExist1.arg(tool->exec_path));
        else
            fail(QStringLiteral("%1 -- [ERROR] : Path to %1 is empty.").arg(name), texts->messages.PathTo1IsUnset.arg(name));
        return;
    }

    QString folder = project->workingDirectory;
    // Must come before prepareFolder, which looks up in this record what the flow itself has made.
    beginOutputs();
    if (!tool->working_dir.isEmpty()) {
        QString workingFolder;
        switch (prepareFolder(tool->working_dir, &workingFolder)) {
        case WorkingFolder::Ready:
            folder = workingFolder;
            break;
        // Not fatal: the run goes on in the project's working folder, which `folder` still holds.
        // Only a refused folder ends it.
        case WorkingFolder::NotCreated:
            break;
        case WorkingFolder::Refused:
            fail(QStringLiteral("%1 -- [ERROR] : The working folder %2 is not inside the project folder %3; "
                                "nothing was deleted and the run is refused.")
                     .arg(name, workingFolder, project->workingDirectory));
            return;
        }
    }

    // Noted of the run: what it writes by name (the generated script, the
    // netlist) and any new entry of a folder the flow made.
    if (!project->userSynthesisScriptUsed) {
        const QFileInfo script(SynthesisScriptInputs::scriptPathOf(project->workingDirectory, *tool));
        outputs.watch(script.absolutePath(), {script.fileName()});
    }
    outputs.watch(folder);
    const QString netlist = synthesisNetlist();
    if (!netlist.isEmpty())
        outputs.watch(project->workingDirectory, {QFileInfo(netlist).fileName()});

    // Starts from a fresh state, so that steps, translated files and module names of an earlier
    // run do not reach this one.
    synthesis = Synthesis();
    synthesis.name = name;
    synthesis.program = program;
    synthesis.folder = folder;
    synthesis.arguments = splitOption(tool->script_option);
    // The "Processing..." line is printed once per run of a tool. It is not reset between GHDL
    // steps and synthesis, so the whole chain announces itself once.
    announced = false;
    // A user's script is passed as it is: no wait for the hierarchy, no VHDL translation, no
    // generated script.
    if (project->userSynthesisScriptUsed) {
        if (project->userSynthesisScript.isEmpty()) {
            const QString text = texts->messages.SynthesisScriptIsNotSet1.arg(tool->name);
            print(QStringLiteral("%1 -- [ERROR] : %2").arg(name, text));
            box(Problem::Warning, text);
            emit signalSaveLog();
            return;
        }
        synthesis.arguments << project->userSynthesisScript;
        startSynthesisTool(false);
        return;
    }
    const QString templatePath = absolutePath(tool->default_script_template, tool->configDir);
    if (tool->default_script_template.isEmpty() || !QFileInfo(templatePath).isFile()) {
        fail(QStringLiteral("%1 -- [ERROR] : It is no current %1 script-file.").arg(name),
             texts->messages.ScriptIsNotSet1.arg(name));
        return;
    }
    // Needed before the plan and the script, as both draw on the project's sources and hierarchy.
    waitForHierarchy();
    // False means the failure has already been reported through fail.
    if (!planVhdlTranslation(templatePath))
        return;
    // The steps run one after another in the background. generateScriptAndStart is then reached
    // from translationStepDone after the last one, not from here.
    if (!synthesis.steps.isEmpty()) {
        synthesis.step = 0;
        startTranslationStep();
        return;
    }
    generateScriptAndStart();
}

// Makes or empties a working folder inside the project, with the record of the flow's own files
// deciding what counts as its own. `folder` receives the path, which callers also quote in their
// error messages.
WorkingFolder::Result DesignFlowRunner::prepareFolder(const QString& workingDir, QString* folder)
{
    const ProjectData* project = ProjectData::of(programData);
    // Without a record nothing counts as the flow's.
    MadeFiles none(project->workingDirectory, QString());
    MadeFiles* made = outputs.record() ? outputs.record() : &none;
    const WorkingFolder::Result result =
        WorkingFolder::prepare(project->workingDirectory, workingDir, folder, *made, project->listedFiles());
    if (made != &none)
        made->save();
    return result;
}

// Fills `synthesis.steps` when the script template cannot read VHDL itself. True with no steps
// means no translation is needed; false means it is needed but impossible, and has been reported.
bool DesignFlowRunner::planVhdlTranslation(const QString& templatePath)
{
    ProjectData* project = ProjectData::of(programData);
    const CompilerData* tool = project->currentCompilerData;
    if (!tool->default_script_template.endsWith(QLatin1String(".sc")))
        return true;   // a Tcl procedure receives the VHDL sources itself
    QByteArray script;
    QString reason;
    // A template that cannot be read also goes on without translation, so no error about GHDL is
    // shown for it.
    if (!readRegularFile(templatePath, kMaxReadBytes, &script, &reason)
        || VhdlTranslation::templateReadsVhdl(QString::fromUtf8(script)))
        return true;
    const QStringList vhdl = VhdlTranslation::vhdlSources(project);
    if (vhdl.isEmpty())
        return true;

    const QString& name = synthesis.name;
    const Locale* texts = programData->getLocale();
    const QString ghdlPath = programData->getToolsData() ? programData->getToolsData()->GHDLExecPath : QString();
    synthesis.ghdl = checkExecPath(ghdlPath, absolutePath(ghdlPath, programData->getProgramConfigDirPath()), QString());
    if (synthesis.ghdl.isEmpty()) {
        fail(QStringLiteral("%1 -- [ERROR] : The synthesis script of %1 reads Verilog only, and GHDL (%2), which "
                            "turns VHDL into Verilog for it, was not found. These VHDL files cannot be "
                            "synthesised:\n%3")
                 .arg(name, ghdlPath.isEmpty() ? QStringLiteral("ghdl_exec is not set") : ghdlPath,
                      vhdl.join(QLatin1Char('\n'))),
             ghdlPath.isEmpty() ? texts->messages.PathTo1IsUnset.arg(QStringLiteral("GHDL"))
                                : texts->messages.FileNotExist1.arg(ghdlPath));
        return false;
    }
    QString folder = synthesis.folder;
    // The tool has no folder of its own here, so the generated Verilog goes to "ghdl_out" instead
    // of among the project's files. Unlike in runSynthesis, a folder that was not created is
    // fatal, as the translation has nowhere else to write.
    if (QFileInfo(folder) == QFileInfo(project->workingDirectory)) {
        if (prepareFolder(QStringLiteral("ghdl_out"), &folder) != WorkingFolder::Ready) {
            fail(QStringLiteral("%1 -- [ERROR] : The folder %2 for the Verilog of the VHDL sources cannot be made.")
                     .arg(name, folder));
            return false;
        }
    }
    synthesis.steps = VhdlTranslation::plan(project, folder);
    QStringList written;
    for (const VhdlTranslation::Step& step : synthesis.steps)
        written << QFileInfo(step.outputFile).fileName();
    outputs.watch(folder, written);
    return true;
}

// Starts the GHDL run that `synthesis.step` points to. GHDL writes the Verilog to its standard
// output, which startProcess sends to the step's output file.
void DesignFlowRunner::startTranslationStep()
{
    const VhdlTranslation::Step& step = synthesis.steps.at(synthesis.step);
    currentTool = SynthesisTool;
    // No synthesis netlist is due from a GHDL run, so the name left by an earlier run must not be
    // checked at its end.
    expectedNetlist.clear();
    print(QString());
    print(QStringLiteral("%1 -- GHDL: the VHDL entity %2 becomes Verilog (%3)")
              .arg(synthesis.name, step.entity, step.outputFile));
    print(QStringLiteral("%1 %2").arg(synthesis.ghdl, step.arguments.join(QLatin1Char(' '))));
    startProcess(synthesis.name, synthesis.ghdl, step.arguments, synthesis.folder, step.outputFile);
}

// Called by slotProcessFinished after a step that ended well. With two steps, the first call
// raises `step` from 0 to 1 and starts the second; the next call reaches 2, the number of steps,
// and goes on to the script.
void DesignFlowRunner::translationStepDone()
{
    const VhdlTranslation::Step step = synthesis.steps.at(synthesis.step);
    QByteArray bytes;
    QString reason;
    const QString text = readRegularFile(step.outputFile, kMaxReadBytes, &bytes, &reason) ? QString::fromUtf8(bytes)
                                                                                          : QString();
    // `synthesis.modules` is carried through all steps, so that a module already given by an
    // earlier file is not defined again in a later one. The file is rewritten only if something
    // was taken out.
    const QString kept = VhdlTranslation::withoutRepeatedModules(text, &synthesis.modules);
    if (kept != text) {
        if (!AtomicFileWriter::save(step.outputFile, kept.toUtf8())) {
            fail(QStringLiteral("%1 -- [ERROR] : Cannot write %2.").arg(synthesis.name, step.outputFile));
            synthesis.step = -1;
            return;
        }
    }
    synthesis.translated << step.outputFile;
    if (++synthesis.step < synthesis.steps.size()) {
        startTranslationStep();
        return;
    }
    // Must be reset before the synthesis tool starts, or its end would be taken for the end of
    // another GHDL step.
    synthesis.step = -1;
    generateScriptAndStart();
}

// Looks the project and tool up again, since events have been handled since runSynthesis checked
// them.
void DesignFlowRunner::generateScriptAndStart()
{
    ProjectData* project = ProjectData::of(programData);
    const CompilerData* tool = project ? project->currentCompilerData : nullptr;
    if (!tool) {
        fail(QStringLiteral("Synthesis -- [ERROR] : No synthesis tool is configured for the project."));
        return;
    }
    const QString& name = synthesis.name;
    QString script;
    try {
        std::unique_ptr<SynthesisScriptGenerator> generator =
            SynthesisScriptGenerator::getGenerator(tool->default_script_template, programData);
        // The generator must know the translated files before generate is called, as the script
        // has to name them in place of the VHDL sources.
        generator->setTranslatedVerilog(synthesis.translated);
        script = generator->generate(clockNames(runSettings ? runSettings->toStringList() : QStringList()),
                                     runSettings ? runSettings->toGenScriptStringList() : QStringList(),
                                     runSettings && runSettings->useCustomSynthesisOrder());
    } catch (const std::exception& e) {
        print(QString::fromUtf8(e.what()));
        emit signalSaveLog();
        return;
    }
    // `script` is the path of the generated file, not its text.
    if (script.isEmpty() || !QFileInfo(script).isFile()) {
        fail(QStringLiteral("%1 -- [ERROR] : It is no current %1 script-file.").arg(name),
             programData->getLocale()->messages.ScriptIsNotSet1.arg(name));
        return;
    }
    synthesis.arguments << script;
    startSynthesisTool(true);
}

void DesignFlowRunner::startSynthesisTool(bool generated)
{
    const QString& name = synthesis.name;
    const QStringList& arguments = synthesis.arguments;
    currentTool = SynthesisTool;
    print(QString());
    print(name + QStringLiteral(" -- [STARTING]"));
    print(QStringLiteral("%1 calling string:\nProgram:\n%2\nArguments:\n%3")
              .arg(name, synthesis.program, arguments.join(QLatin1Char('\n'))));
    emit signalStatusMessage(QStringLiteral(" args: %1").arg(arguments.join(QLatin1Char(' '))));
    // A synthesis that ends well must leave a new netlist when place and
    // route follows or the script was generated.
    expectedNetlist = (mode != LogicSynthesis || generated) ? synthesisNetlist() : QString();
    const QFileInfo before(expectedNetlist);
    // Stays invalid when there is no old netlist; any file found at the end then counts as new.
    // Otherwise the end of the run compares its time with this one.
    netlistBefore = before.isFile() ? before.lastModified() : QDateTime();
    startProcess(name, synthesis.program, arguments, synthesis.folder);
}

// Runs Tesmor on the netlist that belongs to the project's top file: the synthesis result when
// that file is in "hdl", the file itself when it is in "synth". Called directly by run or after a
// synthesis that ended well.
void DesignFlowRunner::runTesmor()
{
    ProjectData* project = ProjectData::of(programData);
    const Locale* texts = programData->getLocale();
    const QString tesmor = QStringLiteral("Tesmor");
    const KelProjectData* core = project ? project->kelProjectData : nullptr;
    const KelProjectChip* chip = project ? project->kelProjectChip : nullptr;
    if (!core || !chip) {
        fail(QStringLiteral("Tesmor -- [ERROR] : The project has no chip."), QString(), false);
        return;
    }
    if (core->core_executable.isEmpty()) {
        fail(QStringLiteral("Tesmor -- [ERROR] : Path to Tesmor is unset."), texts->messages.PathTo1IsUnset.arg(tesmor),
             false);
        return;
    }
    if (chip->chip_core_script.isEmpty()) {
        fail(QStringLiteral("Tesmor -- [ERROR] : It is no current Tesmor script-file."),
             texts->messages.ScriptIsNotSet1.arg(tesmor), false);
        return;
    }
    const HDLFileData* topFile = project->getTopFile();
    if (!topFile) {
        fail(QStringLiteral("Tesmor -- [ERROR] : Top file not found"));
        return;
    }
    const SubDirectory* hdl = project->getSubDirectoryByName(QStringLiteral("hdl"));
    const SubDirectory* synth = project->getSubDirectoryByName(QStringLiteral("synth"));
    QString netlist;
    // The cast only serves the lookup, as the list holds pointers to non-const; the file is not
    // changed.
    if (hdl && hdl->filesDatas().contains(const_cast<HDLFileData*>(topFile))) {
        netlist = synthesisNetlist();
    } else if (synth && synth->filesDatas().contains(const_cast<HDLFileData*>(topFile))) {
        netlist = topFile->absoluteFilePath;
    } else {
        setRunEnabled(true);
        return;
    }
    if (netlist.isEmpty() || !QFileInfo(netlist).isFile()) {
        fail(QStringLiteral("Tesmor -- [ERROR] : Netlist not found: %1").arg(netlist), texts->messages.FileNotExist1.arg(netlist));
        return;
    }

    // The script's path is used as written if it exists; the chip's configuration folder is tried
    // only when it does not.
    QString coreScript = chip->chip_core_script;
    const QString resolvedScript = absolutePath(chip->chip_core_script, chip->configDir);
    if (!QFileInfo::exists(coreScript) && QFileInfo::exists(resolvedScript))
        coreScript = resolvedScript;

    const QString program = checkExecPath(core->core_executable, absolutePath(core->core_executable, chip->configDir),
                                          absolutePath(core->core_executable, core->core_path));
    if (program.isEmpty()) {
        box(Problem::Critical, texts->messages.FileNotExist1.arg(core->core_executable));
        fail(QStringLiteral("Tesmor -- [ERROR] : Execution file not found (%1).").arg(core->core_executable), QString(),
             false);
        return;
    }

    QStringList head{coreScript, QStringLiteral("-i"), netlist};
    if (!project->cellsTclFile.isEmpty() && QFileInfo(project->cellsTclFile).isFile())
        head << QStringLiteral("-ulib") << project->cellsTclFile;
    // The console shows the user's form of the settings, while the process gets the full list
    // below. The printed call may thus differ from the real arguments.
    const QStringList shown = head + (runSettings ? runSettings->toUserStringList() : QStringList());
    const QStringList arguments = head + (runSettings ? runSettings->toStringList() : QStringList());

    print(QString());
    print(QStringLiteral("Tesmor -- [STARTING]: (%1)").arg(shown.join(QLatin1Char(' '))));
    print(QStringLiteral("Tesmor calling string:\nProgram:\n%1\nArguments:\n%2")
              .arg(program, shown.join(QLatin1Char('\n'))));
    emit signalStatusMessage(QStringLiteral("Tesmor args: %1").arg(shown.join(QLatin1Char(' '))));
    // Set before the start, because slotProcessStarted already prints the tool's name while
    // startProcess waits.
    currentTool = TESMOR;
    expectedNetlist.clear();
    announced = false;
    // What Tesmor writes in the project folder is known by no name: none of
    // it is noted as made.
    startProcess(tesmor, program, arguments, project->workingDirectory);
}

// Starts a tool on the shared process. False when it did not start; the failure has then been
// reported and the run closed, so callers may ignore the result.
bool DesignFlowRunner::startProcess(const QString& toolName, const QString& program, const QStringList& arguments,
                                    const QString& folder, const QString& outputFile)
{
    ChildProcess::endAndWait(process);
    // Cleared only after the earlier process has ended, so that its last output and its stop are
    // not counted against the new run.
    stopRequested = false;
    processOutput.clear();
    pendingOutput.clear();
    process->setWorkingDirectory(folder);
    // With an output file the channels must stay apart: merged, the tool's messages would land in
    // the generated Verilog. They still reach the console through the error channel.
    process->setProcessChannelMode(outputFile.isEmpty() ? QProcess::MergedChannels : QProcess::SeparateChannels);
    // An empty name takes back the redirection of an earlier GHDL step, so the next tool's output
    // comes to the console again.
    process->setStandardOutputFile(outputFile, QIODevice::Truncate);
    programData->processLauncher()->start(*process, program, arguments);
    if (process->waitForStarted(startTimeoutMs))
        return true;
    // Ends the translation too, so that the end of a later process is not handled as one of its
    // steps.
    synthesis.step = -1;
    print(QStringLiteral("%1 -- [ERROR]: %2: %3").arg(toolName, pocessErrorEnumToString(process->error()), program));
    fail(QStringLiteral("%1 -- Process message: %2").arg(toolName, process->errorString()),
         programData->getLocale()->messages.ProgramCannotBeStarted1.arg(toolName));
    return false;
}

// Registers the process for Stop, which also turns the run commands off.
void DesignFlowRunner::slotProcessStarted()
{
    slotSetProcessToStop(process);
    if (!announced)
        print(QStringLiteral("\n%1 Processing...\n").arg(toolTypeToString(currentTool)));
    announced = true;
}

void DesignFlowRunner::slotConsoleOutput()
{
    // Kept twice: `processOutput` holds the whole output for the count of messages at the end,
    // `pendingOutput` only what has not been printed yet.
    const QByteArray bytes = process->readAllStandardOutput() + process->readAllStandardError();
    processOutput += bytes;
    pendingOutput.append(bytes);
    // Too much waiting text is printed at once. A running timer is not started again, or a tool
    // that writes without pause would put its output off for ever.
    if (pendingOutput.overLimit())
        flushOutput();
    else if (!flushTimer->isActive())
        flushTimer->start();
}

void DesignFlowRunner::flushOutput()
{
    // Whole lines only while the tool runs; the rest at its end.
    QByteArray chunk = pendingOutput.take(process->state() == QProcess::NotRunning);
    if (chunk.isEmpty())
        return;
    if (chunk.endsWith('\n'))
        chunk.chop(1);
    print(QString::fromUtf8(chunk));
}

void DesignFlowRunner::slotProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // Bytes may still wait in the channels when the end is told. They are added before the flush
    // and the count, so that the last lines are in both.
    const QByteArray rest = process->readAllStandardOutput() + process->readAllStandardError();
    processOutput += rest;
    pendingOutput.append(rest);
    flushTimer->stop();
    flushOutput();

    int warnings = 0;
    int errors = 0;
    QByteArray output = processOutput;
    // A zero byte between the letters of "error" would hide the word from the count.
    output.replace(QByteArray(1, '\0'), QByteArray());
    countMessages(QString::fromUtf8(output), &warnings, &errors);
    processOutput.clear();

    if (translating()) {
        const QFileInfo written(synthesis.steps.at(synthesis.step).outputFile);
        // An exit code of 0 is not enough for a GHDL step: its output file must also hold
        // something.
        if (!stopRequested && exitStatus == QProcess::NormalExit && exitCode == 0 && written.size() > 0) {
            // The registration has to go before the next start: the same process object would be
            // found running in slotSetProcessToStop, which would then refuse it as another
            // process.
            slotSetProcessToStop(nullptr);
            translationStepDone();
            return;
        }
        if (!stopRequested && exitStatus == QProcess::NormalExit && exitCode == 0) {
            print(QStringLiteral("%1 -- [ERROR] : GHDL wrote no Verilog for %2.")
                      .arg(synthesis.name, synthesis.steps.at(synthesis.step).entity));
            // Makes the empty output a failure, so that the common report below ends the run with
            // ERROR although GHDL returned 0.
            exitCode = 1;
        }
        synthesis.step = -1;
    }

    // Reached once for a whole synthesis: a GHDL step that ends well returns above and leaves the
    // record open for the next one.
    outputs.finish();
    const ToolType tool = currentTool;
    const QString name = toolTypeToString(tool);
    QString result = QStringLiteral("ERROR");
    // A stop outranks the exit code: a tool that returns 0 after Stop is still STOPPED, and
    // nothing follows it.
    if (stopRequested)
        result = QStringLiteral("STOPPED");
    else if (exitStatus == QProcess::NormalExit && exitCode == 0)
        result = QStringLiteral("OK");
    bool missingNetlist = false;
    if (result == QLatin1String("OK") && tool == SynthesisTool && !expectedNetlist.isEmpty()) {
        const QFileInfo netlist(expectedNetlist);
        // A tool may return 0 and write nothing. If the old netlist was changed at 10:00 and the
        // file still says 10:00 afterwards, the result is ERROR; otherwise Tesmor would go on with
        // an outdated netlist.
        missingNetlist = !netlist.isFile() || (netlistBefore.isValid() && netlist.lastModified() == netlistBefore);
        if (missingNetlist)
            result = QStringLiteral("ERROR");
    }
    stopRequested = false;

    print(QStringLiteral("\n%1 -- [%2]\n").arg(name, result));
    if (result == QLatin1String("STOPPED") && !process->notEnded().isEmpty())
        print(process->notEndedReport(name));
    if (result == QLatin1String("ERROR")) {
        if (missingNetlist)
            print(QStringLiteral("%1 -- [ERROR] : The netlist %2 was not written.").arg(name, expectedNetlist));
        emit signalScrollDown();
        box(Problem::Critical, programData->getLocale()->messages.ErrorWhileExecuting1ErrorCode2Errors3Warnings4.arg(
            name, QString::number(exitCode), QString::number(errors), QString::number(warnings)));
    }
    // Errors counted in the output of a run that is OK only scroll the console down; they do not
    // change the result or hold back Tesmor.
    if (result != QLatin1String("OK") || errors != 0)
        emit signalScrollDown();
    emit signalSaveLog();
    // Cleared before the listeners are told and before Tesmor starts, as the process can be
    // registered again only once it has been let go.
    slotSetProcessToStop(nullptr);
    emit signalToolFinished(tool, result);

    if (result != QLatin1String("OK"))
        return;
    if (tool == SynthesisTool && mode != LogicSynthesis) {
        runTesmor();
        return;
    }
    emit signalScrollDown();
    emit signalSaveLog();
}

// Registers the process Stop acts on, or clears it with null, and switches the run commands to
// match. While the registered process runs, any change is refused, a clearing one included.
void DesignFlowRunner::slotSetProcessToStop(QProcess* newProcess)
{
    if (processToStop && processToStop->state() == QProcess::Running) {
        print(QStringLiteral("ERROR: Set process error. Another process is running."));
        return;
    }
    stopping = false;
    setRunEnabled(newProcess == nullptr);
    processToStop = newProcess;
}

void DesignFlowRunner::slotStop()
{
    // Nothing is left to stop: the state is put right here, in case the end of the process was
    // never registered.
    if (!processToStop || processToStop->state() == QProcess::NotRunning) {
        setRunEnabled(true);
        processToStop = nullptr;
        stopping = false;
        return;
    }
    if (stopping)
        return;
    // The run commands come back with the stopped process's end, Stop goes
    // now: a new run must not begin while the stopped one still writes.
    stopping = true;
    emit signalStopping();
    if (processToStop == process) {
        // Only the own process needs this flag, as slotProcessFinished reads it to report STOPPED
        // instead of ERROR.
        stopRequested = true;
    } else {
        // Another window's process: its end (or its object's) lets go of it,
        // whether that window registers the end or not.
        QProcess* other = processToStop;
        // Shared, because the handler has to cut connections that are made only after it was
        // built; both its copies see the list once it is filled.
        auto heard = std::make_shared<QList<QMetaObject::Connection>>();
        const auto ended = [this, other, heard] {
            // Whichever signal comes first cuts both, so that a later destruction of the object
            // does not clear a registration made since.
            for (const QMetaObject::Connection& connection : qAsConst(*heard))
                disconnect(connection);
            // A different process registered in the meantime is left alone.
            if (processToStop == other || !processToStop)
                slotSetProcessToStop(nullptr);
        };
        *heard << connect(other, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, ended)
               << connect(other, &QObject::destroyed, this, ended);
    }
    // Comes last, so that the flags and connections are in place however fast the process ends.
    ToolProcess::stopProcess(processToStop);
}
