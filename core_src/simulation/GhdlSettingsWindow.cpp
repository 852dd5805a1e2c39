/*
 * Adapts the shared simulator window to GHDL, which works in two steps: step 0 analyses the VHDL
 * files into a library, step 1 elaborates the test bench unit, runs it and writes a waveform. For
 * each step the class supplies the program, its arguments and the files it writes. The user's
 * extra options feed both argument lists and the output names, so the three must read them alike.
 * Extra files and options are kept in the project, in fields separate from those for Icarus.
 */
#include "simulation/GhdlSettingsWindow.h"

#include "config/ProgramToolsData.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "resources/ProgramIcons.h"

// Step names, patterns and dialog filters are set first, and the texts are refreshed once they are
// in place.
GhdlSettingsWindow::GhdlSettingsWindow(ProgramData* data, QWidget* parent) : SimulatorWindow(data, parent)
{
    Tools t;
    t.stepName[0] = QStringLiteral("GHDL");
    t.stepName[1] = QStringLiteral("GHDL_Elab");
    t.sourcePattern = QStringLiteral("(.*\\.vhd$)|(.*\\.vhdl$)");
    t.libraryMarkers = QStringList{QStringLiteral(".ulib.vhd"), QStringLiteral(".glib.vhd")};
    t.testBenchFilter = QStringLiteral("VHDL (*.vhd *.vhdl );; All (*)");
    t.addFilesFilter = QStringLiteral("VHDL (*.vhd *.vhdl );; All (*)");
    t.rememberOnProjectChange = true;
    setTools(t);
    updateLocale();
}

QStringList GhdlSettingsWindow::extraFiles(const ProjectData& project) const
{
    return project.additionalGhdlFiles;
}

void GhdlSettingsWindow::addExtraFile(ProjectData& project, const QString& path)
{
    project.addAdditionalGhdlFile(path);
}

void GhdlSettingsWindow::removeExtraFile(ProjectData& project, const QString& path)
{
    project.removeAdditionalGhdlFile(path);
}

QString GhdlSettingsWindow::extraOptions(const ProjectData& project) const
{
    return project.additionalGhdlOptions;
}

void GhdlSettingsWindow::setExtraOptions(ProjectData& project, const QString& text)
{
    project.setAdditionalGhdlOptions(text);
}

// The full scan also takes "*.vhdl"; otherwise a corner file such as "cells.vhdl" is left out.
QStringList GhdlSettingsWindow::cornerScan(const ChipPvt& pvt, bool full) const
{
    const QStringList patterns = full ? QStringList{QStringLiteral("*.vhd"), QStringLiteral("*.vhdl")}
                                      : QStringList{QStringLiteral("*.vhd")};
    return scanFolder(cornerDir(pvt), patterns, true);
}

// With lib.vhd, top.vhd, sub.vhd and the current bench tb.vhd ticked, and top using sub, the
// result is -a, the options, lib.vhd, sub.vhd, top.vhd, tb.vhd.
QStringList GhdlSettingsWindow::argumentsToStringList() const
{
    // GHDL takes the command first, and analyses in order: the design
    // files, then the test bench that uses them.
    QStringList args{QStringLiteral("-a")};
    const QString options = optionsText();
    if (!options.isEmpty())
        args << splitCallString(options, true);
    // Among the design files: the library's first, then the files the test
    // bench needs, each after the files it uses.
    const QStringList library = groupPaths(groupItem(LibraryGroup));
    QStringList design;
    QStringList rest;
    QStringList benches;
    // Splits the ticked files into library, other test benches and the rest. The current bench is
    // skipped here because it is appended at the very end, ticked or not.
    for (const QString& path : checkedFiles()) {
        if (path == currentTestBenchPath())
            continue;
        if (groupPaths(groupItem(TestbenchGroup)).contains(path))
            benches << path;
        else if (library.contains(path))
            design << path;
        else
            rest << path;
    }
    // Only ticked files are taken from the needed list; a needed file the user unticked stays out.
    // The second test prevents duplicates.
    for (const QString& path : neededFiles())
        if (rest.contains(path) && !design.contains(path))
            design << path;
    // Files the bench does not appear to need are still analysed, after the needed ones and in
    // their listed order.
    for (const QString& path : rest)
        if (!design.contains(path))
            design << path;
    args << design << benches;
    if (!currentTestBenchPath().isEmpty())
        args << currentTestBenchPath();
    return args;
}

QStringList GhdlSettingsWindow::elaborationArguments() const
{
    QStringList args{QStringLiteral("--elab-run")};
    // The analysis options (a VHDL standard, a library) apply here too, or
    // the units analysed in step 1 are not found.
    const QString options = optionsText();
    if (!options.isEmpty())
        args << splitCallString(options, true);
    const ProjectData* p = project();
    // The unit name separates two kinds of options: those before it steer elaboration, those after
    // it go to the simulation run. The waveform and stop time must therefore follow it.
    args << currentTestBenchModuleName();
    args << QStringLiteral("--vcd=%1.vcd").arg(p ? p->projectName : QString());
    // The limit ends the run even if the test bench never stops by itself, for example because of
    // a free-running clock.
    args << QStringLiteral("--stop-time=10us");
    return args;
}

QStringList GhdlSettingsWindow::stepArguments(int step) const
{
    return step == 0 ? argumentsToStringList() : elaborationArguments();
}

// Both steps report the library file; only step 1 with an open project adds the waveform.
QStringList GhdlSettingsWindow::stepOutputs(int step) const
{
    // The library file the analysis writes ("<library>-obj<standard>.cf",
    // in --workdir when one is given); the elaboration's waveform.
    QString library = QStringLiteral("work");
    QString standard = QStringLiteral("93");
    QString folder;
    const QString options = optionsText();
    // Reads the options that change the file's name or place; if one is repeated, the last wins.
    // "--work=lib --std=08 --workdir=out" gives "out/lib-obj08.cf", and no options give
    // "work-obj93.cf". Two characters of the standard are kept, so "93c" becomes "93".
    for (const QString& word : options.isEmpty() ? QStringList() : splitCallString(options, true)) {
        if (word.startsWith(QLatin1String("--work=")))
            library = word.mid(7);
        else if (word.startsWith(QLatin1String("--std=")))
            standard = word.mid(6).left(2);
        else if (word.startsWith(QLatin1String("--workdir=")))
            folder = word.mid(10) + QLatin1Char('/');
    }
    QStringList written{folder + library + QStringLiteral("-obj") + standard + QStringLiteral(".cf")};
    const ProjectData* p = project();
    if (step == 1 && p)
        written << p->projectName + QStringLiteral(".vcd");
    return written;
}

// An empty result means the step cannot run, and the user has been told by then. A failure in step
// 0 also closes the window; in step 1 it stays open, and an unset path is reported differently
// from a missing file.
QString GhdlSettingsWindow::stepProgram(int step)
{
    const ProgramToolsData* tools = programData()->getToolsData();
    const Locale& t = *programData()->getLocale();
    const QString configured = tools ? tools->GHDLExecPath : QString();
    if (step == 0) {
        const QString program = evaluated(configured);
        if (program.isEmpty()) {
            emit signalMessageSent(QStringLiteral("GHDL -- [ERROR]: File not found: %1").arg(configured));
            critical(t.messages.PathTo1IsUnset.arg(QStringLiteral("GHDL")), this);
            close();
        }
        return program;
    }
    if (configured.isEmpty()) {
        emit signalMessageSent(QStringLiteral("GHDL -- [ERROR] : Path to GHDL is unset."));
        critical(t.messages.PathTo1IsUnset.arg(QStringLiteral("GHDL")), this);
        return QString();
    }
    const QString program = findProgram(configured);
    if (program.isEmpty()) {
        critical(t.messages.FileNotExist1.arg(configured), this);
        emit signalMessageSent(QStringLiteral("GHDL -- [ERROR] : File not found (%1).").arg(configured));
    }
    return program;
}

// Forced to 256 by 128 whatever the icon's own proportions; without icons the pixmap is empty.
QPixmap GhdlSettingsWindow::headerPixmap() const
{
    const ProgramIcons* icons = programData() ? programData()->getIcons() : nullptr;
    return icons ? icons->Ghdl.scaled(256, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : QPixmap();
}

QString GhdlSettingsWindow::title(const Locale& texts) const
{
    return texts.ghdlSettings.Header;
}
