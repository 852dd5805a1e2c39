/*
 * Supplies what the shared simulator window needs for CVC: its file filters, the project's extra
 * CVC files and options, and two steps. Step 0 runs the configured compiler with the checked
 * files, and step 1 runs the program "cvcsim" that the compile leaves in the working folder.
 * beforeFirstStep must come before the compile, because it keeps in programBefore what stood at
 * that name; stepProgram compares the folder with this record before it gives out the program for
 * step 1.
 */
#include "simulation/OssCvcSettingsWindow.h"

#include "config/ProgramToolsData.h"
#include "foundation/MadeFiles.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "resources/ProgramIcons.h"

#include <QFileInfo>

OssCvcSettingsWindow::OssCvcSettingsWindow(ProgramData* data, QWidget* parent) : SimulatorWindow(data, parent)
{
    Tools t;
    t.stepName[0] = QStringLiteral("CVC");
    t.stepName[1] = QStringLiteral("CVCSIM");
    // The pattern takes SystemVerilog endings (.sv, .svh) too, while the Verilog filters of the
    // two file dialogs below show .v, .vh and .vlg; a .sv file is found there under "All".
    t.sourcePattern = QStringLiteral("(.*\\.v$)|(.*\\.vh$)|(.*\\.vlg$)|(.*\\.sv$)|(.*\\.svh$)");
    t.testBenchFilter = QStringLiteral("Verilog (*.v *.vh *.vlg);; All (*)");
    t.addFilesFilter = QStringLiteral("Verilog (*.v *.vh *.vlg);; All (*)");
    t.textButtons = true;
    t.rememberOnProjectChange = true;
    t.testBenchBoxUnfiltered = true;
    setTools(t);
    updateLocale();
}

QStringList OssCvcSettingsWindow::extraFiles(const ProjectData& project) const
{
    return project.additionalCvcFiles;
}

void OssCvcSettingsWindow::addExtraFile(ProjectData& project, const QString& path)
{
    project.addAdditionalCvcFile(path);
}

void OssCvcSettingsWindow::removeExtraFile(ProjectData& project, const QString& path)
{
    project.removeAdditionalCvcFile(path);
}

QString OssCvcSettingsWindow::extraOptions(const ProjectData& project) const
{
    return project.additionalCvcOptions;
}

void OssCvcSettingsWindow::setExtraOptions(ProjectData& project, const QString& text)
{
    project.setAdditionalCvcOptions(text);
}

// A full scan adds *.sv and *.svh to the three Verilog patterns; both scans look in the folder
// that cornerDir gives for the PVT corner.
QStringList OssCvcSettingsWindow::cornerScan(const ChipPvt& pvt, bool full) const
{
    const QStringList patterns = full ? QStringList{QStringLiteral("*.v"), QStringLiteral("*.sv"),
                                                    QStringLiteral("*.vh"), QStringLiteral("*.svh"),
                                                    QStringLiteral("*.vlg")}
                                      : QStringList{QStringLiteral("*.v"), QStringLiteral("*.vh"),
                                                    QStringLiteral("*.vlg")};
    return scanFolder(cornerDir(pvt), patterns, false);
}

// The user's options come first, then the fixed switches, then the checked files. With the option
// +define+A and one checked file a.v the list is +define+A, +verbose, +dumpvars,
// +fst+parallel2=on, a.v. +dumpvars is also why stepOutputs lists verilog.dump.
QStringList OssCvcSettingsWindow::argumentsToStringList() const
{
    QStringList args;
    const QString options = optionsText();
    if (!options.isEmpty())
        args << splitCallString(options, true);
    args << QStringLiteral("+verbose") << QStringLiteral("+dumpvars") << QStringLiteral("+fst+parallel2=on");
    args << checkedFiles();
    return args;
}

// Empty only without a project, which beforeFirstStep uses as its test; for the working folder /w
// the result is /w/cvcsim.
QString OssCvcSettingsWindow::simulatorProgram() const
{
    const ProjectData* p = project();
    return p ? p->workingDirectory + QStringLiteral("/cvcsim") : QString();
}

void OssCvcSettingsWindow::beforeFirstStep()
{
    // Only the program this compile writes may run. One an earlier compile
    // made goes first; another at that name (a received project's, the
    // user's) stays, and runs only once the compile writes it anew.
    const QString program = simulatorProgram();
    // A non-empty path means there is a project, so project() can be used below without another
    // check.
    if (program.isEmpty())
        return;
    MadeFiles made = MadeFiles::ofProject(project()->fullPath);
    // The record of made files is written back only when the removal reports success.
    if (made.load() && made.removeIfMade(program))
        made.save();
    // Looked up after the removal, so the record holds only a file that was left in place. No
    // entry means that the name was free before the compile.
    programBefore = MadeFiles::look(QFileInfo(program).path(), {QFileInfo(program).fileName()});
}

QStringList OssCvcSettingsWindow::stepArguments(int step) const
{
    return step == 0 ? argumentsToStringList() : QStringList();
}

QStringList OssCvcSettingsWindow::stepOutputs(int step) const
{
    // The simulator program and CVC's log; the simulation's log and
    // waveform (the test bench's, or the +dumpvars default).
    if (step == 0)
        return {QStringLiteral("cvcsim"), QStringLiteral("verilog.log")};
    return testBenchDumpFiles() + QStringList{QStringLiteral("verilog.log"), QStringLiteral("verilog.dump")};
}

QString OssCvcSettingsWindow::stepProgram(int step)
{
    if (step == 1) {
        const QString program = simulatorProgram();
        // With an entry from before the compile, an unchanged file means that the compile wrote
        // nothing, and the empty result names no program to run. Without an entry, or with a
        // changed file, the path is returned.
        if (!programBefore.entries.empty() && MadeFiles::unchangedSince(programBefore)) {
            emit signalMessageSent(
                QStringLiteral("CVCSIM -- [ERROR]: The compile did not write %1; the file that was there is not run.")
                    .arg(program));
            return QString();
        }
        return program;
    }
    const ProgramToolsData* tools = programData()->getToolsData();
    const QString configured = tools ? tools->CvcExecPath : QString();
    const QString program = evaluated(configured);
    // The message shows the configured text, since the evaluated path is empty here; the window
    // closes after the error box and the caller gets the empty path.
    if (program.isEmpty()) {
        emit signalMessageSent(QStringLiteral("CVC -- [ERROR]: File not found: %1").arg(configured));
        critical(programData()->getLocale()->messages.PathTo1IsUnset.arg(QStringLiteral("CVC")), this);
        close();
    }
    return program;
}

QPixmap OssCvcSettingsWindow::headerPixmap() const
{
    const ProgramIcons* icons = programData() ? programData()->getIcons() : nullptr;
    return icons ? icons->Cvc.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : QPixmap();
}

QString OssCvcSettingsWindow::title(const Locale& texts) const
{
    return texts.mainWindow.menuesAndActions.Tools_Cvc;
}
