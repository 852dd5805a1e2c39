#pragma once

#include "foundation/Enums.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CompilerData;
class ProgramData;

// One HDL library of the design as GHDL runs see it: its work runs (each
// " --work=<name> <paths>") and its top unit, when it holds one.
struct HdlLibraryRuns {
    QString name;
    // Each run: the library name of the run and its VHDL file paths.
    QList<QPair<QString, QStringList>> runs;
    QString topModule;
};

// The values both synthesis-script generators take from the open project
// and the installation, gathered once at the start of a generation.
struct SynthesisScriptInputs {
    // Which source-list rules apply: the template generator's (hierarchy
    // order unless the custom order is asked for, every VHDL file of a
    // library) or the Tcl procedure generator's (folder order, active files).
    enum Rules { TemplateRules, TclRules };

    // Reads everything from `data`'s open project; the project must have a
    // synthesis tool, a core, a chip and a top module.
    static SynthesisScriptInputs gather(ProgramData* data, Rules rules, bool useCustomSynthesisOrder);
    // Where the script for `tool` is written: the tool's working folder in
    // the project folder, "<tool name>_auto_script.sc".
    static QString scriptPathOf(const QString& projectFolder, const CompilerData& tool);

    // Path rules: the folder of a path (split at "/" and "\", last piece
    // dropped, joined with "/"), the Liberty name (last extension dropped;
    // empty without a dot), the corner suffix of a Liberty name (after its
    // last "_"), and distinct folders in order of first appearance.
    static QString folderOf(const QString& path);
    static QString libertyName(const QString& path);
    static QString angleOf(const QString& libertyName);
    static QStringList distinctFolders(const QStringList& paths);
    // A PVT library's file name without its final ".lib" (exact case).
    static QString pvtLibraryName(const QString& fileName);

    QString toolName;
    QString execPath;
    QString genProcName;
    FlowType flow = NONE_FLOW_TYPE;

    QString tmpScriptPath;
    QString scriptPath;
    QStringList verilog;
    QStringList systemVerilog;
    QStringList vhdl;
    QString coreName;
    QString libraryDir;
    QString leLib;
    QString ioLib;
    QStringList anotherLibs;
    QStringList allLibertys;
    QStringList allLibertyNames;
    QString leLibDir;
    QString ioLibDir;
    QStringList anotherLibertyDirs;
    QStringList allLibertysDirs;
    QString top;
    QString projectName;
    QString leName;
    QString ioName;
    QString leAngle;
    QString lutInpCount;
    QStringList anotherNames;

    bool hasPvt = false;
    QString pvtName;
    QString pvtDir;       // as configured
    QString pvtDirPath;   // absolute
    QStringList pvtLibs;
    QStringList pvtLibNames;
    QStringList pvtAnotherLibs;
    QStringList pvtAnotherLibNames;
    QStringList pvtAnotherLibDirs;
    QStringList pvtAllLibs;
    QStringList pvtAllLibNames;
    QStringList pvtAllLibDirs;
    QString pvtAngle;

    int numOfThreads = 1;
    QString outFile;

    QList<HdlLibraryRuns> libraries;
    QString ghdlLibDir;
};
