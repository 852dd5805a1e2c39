/*
 * Adapts the shared simulator window to Icarus Verilog, which works in two steps: step 0 compiles
 * the ticked files with iverilog, step 1 runs the compiled file with vvp. The link between them is
 * compiledFile(), which names the output of the first and the input of the second. For each step
 * the class supplies the program, its arguments and the files it writes. Extra files and options
 * are kept in the project's own Icarus fields.
 */
#include "simulation/IcarusSettingsWindow.h"

#include "config/ProgramToolsData.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "resources/ProgramIcons.h"

#include <QDir>

namespace {

// The same five extensions as the sourcePattern expression in the constructor, in wildcard form
// for folder scans. Change both together.
const QStringList verilogPatterns = {QStringLiteral("*.v"), QStringLiteral("*.sv"), QStringLiteral("*.vh"),
                                     QStringLiteral("*.svh"), QStringLiteral("*.vlg")};

} // namespace

IcarusSettingsWindow::IcarusSettingsWindow(ProgramData* data, QWidget* parent) : SimulatorWindow(data, parent)
{
    Tools t;
    t.stepName[0] = QStringLiteral("IVerilog");
    t.stepName[1] = QStringLiteral("VVP");
    t.sourcePattern = QStringLiteral("(.*\\.v$)|(.*\\.vh$)|(.*\\.vlg$)|(.*\\.sv$)|(.*\\.svh$)");
    t.libraryMarkers = QStringList{QStringLiteral(".ulib.v"), QStringLiteral(".glib.v")};
    t.testBenchFilter = QStringLiteral("Verilog (*.v *.vh *.vlg)");
    t.addFilesFilter = QStringLiteral("Verilog (*.v *.vh *.vlg);; All (*)");
    // Turns on the specify choice, which argumentsToStringList() reads through specifyChecked().
    t.specify = true;
    setTools(t);
    updateLocale();
}

QStringList IcarusSettingsWindow::extraFiles(const ProjectData& project) const
{
    return project.additionalIcarusFiles;
}

void IcarusSettingsWindow::addExtraFile(ProjectData& project, const QString& path)
{
    project.addAdditionalIcarusFile(path);
}

void IcarusSettingsWindow::removeExtraFile(ProjectData& project, const QString& path)
{
    project.removeAdditionalIcaruslFile(path);
}

QString IcarusSettingsWindow::extraOptions(const ProjectData& project) const
{
    return project.additionalIcarusOptions;
}

void IcarusSettingsWindow::setExtraOptions(ProjectData& project, const QString& text)
{
    project.setAdditionalIcarusOptions(text);
}

// Ignores the flag for a full scan: every scan uses the complete list of extensions.
QStringList IcarusSettingsWindow::cornerScan(const ChipPvt& pvt, bool) const
{
    return scanFolder(cornerDir(pvt), verilogPatterns, true);
}

// The project's own library files start unticked and the others ticked, unlike the GHDL window,
// where both start ticked.
Qt::CheckState IcarusSettingsWindow::libraryDefault(bool projectLibrary) const
{
    return projectLibrary ? Qt::Unchecked : Qt::Checked;
}

// For project "adder" in "/work/p" this is "/work/p/adder.ivg". Without a project it is empty.
QString IcarusSettingsWindow::compiledFile() const
{
    const ProjectData* p = project();
    return p ? p->workingDirectory + QLatin1Char('/') + p->projectName + QStringLiteral(".ivg") : QString();
}

// For project "adder" with bench "adder_tb" and no options, the list is -g2012 -s adder_tb -o, the
// compiled file, then the ticked files.
QStringList IcarusSettingsWindow::argumentsToStringList() const
{
    QStringList args;
    const QString options = optionsText();
    if (!options.isEmpty())
        args << splitCallString(options, true);
    // iverilog ignores specify blocks unless -gspecify is given. "-T typ" picks the middle value
    // of a min:typ:max delay, so 1:2:3 counts as 2.
    if (specifyChecked())
        args << QStringLiteral("-T") << QStringLiteral("typ") << QStringLiteral("-gspecify");
    // Naming the root with -s keeps other modules that nothing instantiates, such as unused
    // library cells, from becoming top levels as well.
    args << QStringLiteral("-g2012") << QStringLiteral("-s") << currentTestBenchModuleName();
    args << QStringLiteral("-o") << compiledFile();
    args << checkedFiles();
    return args;
}

QStringList IcarusSettingsWindow::vvpArguments() const
{
    QStringList args;
    const ProgramToolsData* tools = programData()->getToolsData();
    // -M tells vvp where to look for its VPI modules. A relative folder is resolved against the
    // program's configuration folder; when none is set, vvp uses its built-in location.
    if (tools && !tools->IcarusIVLDirPath.isEmpty())
        args << QStringLiteral("-M")
             << QDir::toNativeSeparators(
                    absolutePath(tools->IcarusIVLDirPath, programData()->getProgramConfigDirPath()));
    // vvp reads its own options only before the compiled file, and the
    // waveform format option only after it.
    args << compiledFile() << QStringLiteral("-lxt2");
    return args;
}

QStringList IcarusSettingsWindow::stepArguments(int step) const
{
    return step == 0 ? argumentsToStringList() : vvpArguments();
}

// Step 0 gives a bare file name, not the full path that compiledFile() builds. Step 1 lists the
// dump files named by the test bench first, then the two default names, as either may be written.
QStringList IcarusSettingsWindow::stepOutputs(int step) const
{
    // The compiled file; vvp's waveform: the test bench's, or vvp's own
    // default names.
    const ProjectData* p = project();
    if (step == 0)
        return p ? QStringList{p->projectName + QStringLiteral(".ivg")} : QStringList();
    return testBenchDumpFiles() + QStringList{QStringLiteral("dump.vcd"), QStringLiteral("dump.lx2")};
}

// The two steps use separately configured programs. An empty result means the step cannot run and
// the user has been told. Only a missing compiler closes the window; for vvp, an unset path and a
// missing file get different messages.
QString IcarusSettingsWindow::stepProgram(int step)
{
    const ProgramToolsData* tools = programData()->getToolsData();
    const Locale& t = *programData()->getLocale();
    if (step == 0) {
        const QString configured = tools ? tools->IcarusVerilogExecPath : QString();
        const QString program = evaluated(configured);
        if (program.isEmpty()) {
            emit signalMessageSent(QStringLiteral("IVerilog -- [ERROR]: File not found: %1").arg(configured));
            critical(t.messages.PathTo1IsUnset.arg(QStringLiteral("IVerilog")), this);
            close();
        }
        return program;
    }
    const QString configured = tools ? tools->IcarusVVPExecPath : QString();
    if (configured.isEmpty()) {
        emit signalMessageSent(QStringLiteral("VVP -- [ERROR] : Path to VVP is unset."));
        critical(t.messages.PathTo1IsUnset.arg(QStringLiteral("VVP")), this);
        return QString();
    }
    const QString program = findProgram(configured);
    if (program.isEmpty()) {
        critical(t.messages.FileNotExist1.arg(configured), this);
        emit signalMessageSent(QStringLiteral("VVP -- [ERROR] : File not found (%1).").arg(configured));
    }
    return program;
}

// Scaled to a 128 by 128 square regardless of the icon's proportions; empty when there are no
// icons.
QPixmap IcarusSettingsWindow::headerPixmap() const
{
    const ProgramIcons* icons = programData() ? programData()->getIcons() : nullptr;
    return icons ? icons->Icarus.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : QPixmap();
}

QString IcarusSettingsWindow::title(const Locale& texts) const
{
    return texts.icarusSettings.Header;
}
