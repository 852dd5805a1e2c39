/*
 * Sets up the program-wide data: paths, the Tcl interpreter, and the loaded compilers, cores,
 * chips and options. The constructor publishes the object in globalProgramData, then
 * readConfiguration loads a file and makes sure a project exists. Lookups walk the loaded lists in
 * order and return the first exact match or null. The option methods work closely with
 * ProjectData, which calls back here to reset options when it is cleared and to apply
 * redefinitions when a chip is chosen.
 */
#include "ProgramData.h"

#include "CellLibraryCommands.h"
#include "CompilerData.h"
#include "ExternalToolData.h"
#include "KelProjectChip.h"
#include "KelProjectData.h"
#include "Locale.h"
#include "OptionsGroup.h"
#include "ProgramToolsData.h"
#include "ProjectData.h"
#include "SubDirectoryData.h"
#include "ToolOption.h"
#include "commandsHandler.h"

#include <QDir>
#include <QFileInfo>

ProgramData* globalProgramData = nullptr;

// Lets configuration readers evaluate a value without holding a ProgramData pointer. Before the
// object is constructed, and after its destructor has cleared the global, the text comes back
// unchanged.
QString evaluateConfigValue(const QString& raw)
{
    return globalProgramData ? globalProgramData->evaluateWithFallback(raw) : raw;
}

ProgramData::ProgramData(const QString& programDir)
{
    // Published before anything else, so that code called later in this constructor can already
    // reach the object through the global. A second instance takes the place of the first.
    globalProgramData = this;
    interp = CommandsHandler::getInstance(nullptr)->tclInterp();
    registerCellLibraryCommands();
    locale = new Locale();
#ifdef Q_OS_WIN
    operatingSystem = Windows;
#else
    operatingSystem = Linux;
#endif

    appDir = programDir;
    cadDir = QStringLiteral("%1/..").arg(appDir);
    homeDir = QStringLiteral("%1/TERRANT").arg(QDir::homePath());
    iconsDir = QStringLiteral(":/RC/icons");
    stylesDir = QStringLiteral(":/RC/styles");
    const QString historyBase = QStringLiteral("%1/history").arg(homeDir);
    // The ".json" history is used only if it already exists at startup; otherwise the path ends in
    // ".hst". The choice is made once and does not follow files created later.
    historyFilePath = historyBase + (QFileInfo::exists(historyBase + QStringLiteral(".json"))
                                         ? QStringLiteral(".json") : QStringLiteral(".hst"));
    programConfigDirPath = QStringLiteral("%1/configs").arg(cadDir);
    programConfigFilePath = QStringLiteral("%1/configs/config.ini").arg(cadDir);
    usersManualFilePath = QStringLiteral("%1/src/docs/VARLO_MANUAL_RU.htm").arg(cadDir);
    userManualResourceDir = QStringLiteral("%1/src/docs/VARLO_MANUAL_RU.files").arg(cadDir);
    userManualResourceFilePath = QStringLiteral("%1/filelist.xml").arg(userManualResourceDir);
    documentsDir = QStringLiteral("%1/src/docs").arg(cadDir);
    userSettingsFilePath = QStringLiteral("%1/user_settings.cfg").arg(homeDir);
    windowStateFilePath = QStringLiteral("%1/win_state.ws").arg(homeDir);
    manualFilename = QStringLiteral("Terrant_manual.pdf");

    toolsData = new ProgramToolsData();
}

ProgramData::~ProgramData()
{
    // The project goes first, because its sub-directories were built on kinds from
    // subDirectoriesData, which are freed further down.
    delete projectData;
    qDeleteAll(kelProjects);
    qDeleteAll(__toolsData);
    qDeleteAll(compilersData);
    qDeleteAll(subDirectoriesData);
    qDeleteAll(generalOptions);
    qDeleteAll(optionsGroups);
    qDeleteAll(otherVariablesMap);
    delete toolsData;
    delete toolsDataBackup;
    delete locale;
    // Cleared only while it still points here, so destroying an older instance does not unpublish
    // a newer one.
    if (globalProgramData == this)
        globalProgramData = nullptr;
}

void ProgramData::readConfiguration(const QString& configFilePath)
{
    // Both paths are switched before loading and stay switched when the load throws.
    programConfigFilePath = configFilePath;
    programConfigDirPath = QFileInfo(configFilePath).absolutePath();
    try {
        load(configFilePath);
    } catch (...) {
        // An aborted load can leave entries on the include stack; they are dropped so the next
        // load starts empty, and the exception then goes on to the caller.
        includeStack.clear();
        throw;
    }
    // Comes after the load, because the ProjectData constructor reads the configured sub-directory
    // kinds. A project that already exists is kept.
    if (!projectData)
        setProjectData(new ProjectData(this, QString()));
}

// Takes ownership of the new project and deletes the old one. Passing the current project is a
// no-op; without that test the object just installed would be deleted.
void ProgramData::setProjectData(ProjectData* project)
{
    if (project == projectData)
        return;
    ProjectData* previous = projectData;
    projectData = project;
    if (previous) {
        // Clearing the old project resets tool and general options in the program data it was
        // built on. Values meant for the new project must therefore be applied after this call,
        // not before it.
        previous->clear();
        delete previous;
    }
}

// ---- Lookups ---------------------------------------------------------------

CompilerData* ProgramData::getCompilerDataByName(const QString& name) const
{
    for (CompilerData* compiler : compilersData) {
        // Either name matches, so when one compiler's shown name equals another's name, list order
        // decides.
        if (compiler->name == name || compiler->shown_name == name)
            return compiler;
    }
    return nullptr;
}

KelProjectData* ProgramData::getKelProjectByName(const QString& name) const
{
    for (KelProjectData* core : kelProjects) {
        if (core->core_name == name)
            return core;
    }
    return nullptr;
}

// Walks cores and chips in the same order as getKelProjectChipByName, so for one name both stop at
// the same chip. ProjectData::setChip relies on this to get a matching core and chip.
KelProjectData* ProgramData::getKelProjectByChipName(const QString& chipName) const
{
    for (KelProjectData* core : kelProjects) {
        for (KelProjectChip* chip : core->core_chips) {
            if (chip->chip_name == chipName)
                return core;
        }
    }
    return nullptr;
}

KelProjectChip* ProgramData::getKelProjectChipByName(const QString& chipName) const
{
    for (KelProjectData* core : kelProjects) {
        for (KelProjectChip* chip : core->core_chips) {
            if (chip->chip_name == chipName)
                return chip;
        }
    }
    return nullptr;
}

QList<KelProjectChip*> ProgramData::getKelProjectChipsByFamily(const QString& family) const
{
    QList<KelProjectChip*> chips;
    for (KelProjectData* core : kelProjects) {
        for (KelProjectChip* chip : core->core_chips) {
            if (chip->chip_family == family)
                chips << chip;
        }
    }
    return chips;
}

QStringList ProgramData::getKelProjectChipFamilyNames() const
{
    QStringList families;
    for (KelProjectData* core : kelProjects) {
        for (KelProjectChip* chip : core->core_chips) {
            // Keeps the order of first appearance across the cores and lists each family once.
            if (!families.contains(chip->chip_family))
                families << chip->chip_family;
        }
    }
    return families;
}

QStringList ProgramData::getKelProjectChipNamesByFamily(const QString& family) const
{
    QStringList names;
    for (KelProjectChip* chip : getKelProjectChipsByFamily(family)) {
        // Chips of the same name in different cores give one entry, although
        // getKelProjectChipsByFamily returns them all.
        if (!names.contains(chip->chip_name))
            names << chip->chip_name;
    }
    return names;
}

void ProgramData::parseCellDefines(KelProjectData* core)
{
    // An installed parser replaces the built-in reader completely; the two are never both run for
    // one call.
    if (cellDefinesParser)
        cellDefinesParser(this, core);
    else
        readCellLibrary(core);
}

// ---- Variables and option state ---------------------------------------------

void ProgramData::applyProjectVariables()
{
    if (!projectData)
        return;
    for (auto it = projectData->variablesMap.cbegin(); it != projectData->variablesMap.cend(); ++it) {
        const ConfigReference ref = getReference(it.key(), true);
        // A project variable is written only if its name refers directly to the value or state of
        // a known option. Derived references and other fields are skipped, so project variables
        // cannot overwrite unrelated program data through this path.
        if (!ref.isDerived() && isOptionValueOrState(ref.first))
            setValue(it.key(), it.value());
    }
}

void ProgramData::applyVariablesRedefinitions()
{
    // Applied in list order, so for a repeated name the last pair wins.
    for (const auto& pair : variableRedefinitionList)
        setValue(pair.first, pair.second);
}

// Covers the options of external tools only. General options have their own reset below, and the
// options of compilers, cores and chips are visited by neither.
void ProgramData::resetOptionsValues()
{
    for (ExternalToolData* tool : __toolsData) {
        for (ToolOption* option : tool->options) {
            option->value = option->default_value;
            option->state = option->default_state;
        }
    }
}

void ProgramData::resetGeneralOptions()
{
    for (ToolOption* option : generalOptions) {
        option->value = option->default_value;
        option->state = option->default_state;
    }
}

void ProgramData::applyGeneralOptionsBackup()
{
    for (ToolOption* option : generalOptions)
        option->applyDefaultBackup();
}

// Compares addresses, not contents: the field must point at the very value or state member of an
// option held by the program, a tool, a compiler, a core or a chip. Two options with equal text
// are still told apart, and a copy of a value never matches.
bool ProgramData::isOptionValueOrState(const void* field) const
{
    if (!field)
        return false;
    auto holds = [field](const QList<ToolOption*>& options) {
        for (ToolOption* option : options) {
            if (field == &option->value || field == &option->state)
                return true;
        }
        return false;
    };
    if (holds(generalOptions))
        return true;
    for (ExternalToolData* tool : __toolsData) {
        if (holds(tool->options))
            return true;
    }
    for (CompilerData* compiler : compilersData) {
        if (holds(compiler->options))
            return true;
    }
    for (KelProjectData* core : kelProjects) {
        if (holds(core->core_options))
            return true;
        for (KelProjectChip* chip : core->core_chips) {
            if (holds(chip->chip_options))
                return true;
        }
    }
    return false;
}
