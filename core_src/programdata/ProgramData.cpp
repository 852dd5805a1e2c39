/*
 * Holds the program-wide model together: it frees what the model owns, finds cores, chips and
 * options in it, switches the open project and words the warnings about interrupted saves. Options
 * belong to the configuration and not to a project, so each project works on the same ToolOption
 * objects, and their state has to be saved and put back around a switch. Reports of repaired saves
 * can come from any thread; they pass through a mailbox and the event loop before they are worded
 * and shown.
 */
#include "programdata/ProgramData.h"

#include "foundation/ProcessLauncher.h"

#include "celllib/CellLibraryCommands.h"
#include "config/CompilerData.h"
#include "config/ExternalToolData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "config/OptionsGroup.h"
#include "config/ProgramToolsData.h"
#include "sources/SubDirectoryData.h"
#include "config/ToolOption.h"
#include "foundation/commandsHandler.h"
#include "locale/Locale.h"
#include "programdata/ConfigExpressions.h"
#include "programdata/HistoryData.h"
#include "programdata/ProjectBase.h"
#include "programdata/SharedFileLock.h"
#include "programdata/UserData.h"
#include "resources/ProgramIcons.h"
#include "resources/StyleData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

ProgramData::ProgramData(ProblemReporter* reporter, ApplicationLook* applicationLook)
    : problems(reporter), look(applicationLook), exprs(std::make_unique<ConfigExpressions>(*this))
{
    takeRepairs();
}

ProgramData::ProgramData(const QString& programDir)
    : exprs(std::make_unique<ConfigExpressions>(*this))
{
    // Comes before the other steps so that a save repaired during them is reported too; the report
    // itself waits for the event loop.
    takeRepairs();
    initInterpreter();
    registerCellLibraryCommands();
    initLocale();
    setPaths(programDir, QStringLiteral("user_settings.cfg"), QStringLiteral("win_state.ws"));
    initSystem();
    initToolsData();
}

// Shared by the program data and its registered handler, so the mutex outlives the program data: a
// handler call that comes late finds `data` null instead of a dangling pointer.
struct ProgramData::RepairMailbox {
    std::mutex mutex;
    ProgramData* data = nullptr;
};

void ProgramData::takeRepairs()
{
    repairMailbox = std::make_shared<RepairMailbox>();
    repairMailbox->data = this;
    const std::shared_ptr<RepairMailbox> mailbox = repairMailbox;
    // The handler captures the shared mailbox and not `this`. The queued call runs in the thread
    // this object lives in and takes its own copy of `write`, because the reference is only good
    // during the handler's call.
    repairHandler = filesafety::addInterruptedWriteHandler([mailbox](const filesafety::InterruptedWrite& write) {
        // Posted while the program data cannot go; an event not yet
        // delivered goes with it.
        std::lock_guard<std::mutex> guard(mailbox->mutex);
        if (ProgramData* data = mailbox->data)
            QMetaObject::invokeMethod(data, [data, write] { data->reportInterruptedWrite(write); },
                                      Qt::QueuedConnection);
    });
}

ProgramData::~ProgramData()
{
    filesafety::removeInterruptedWriteHandler(repairHandler);
    {
        // Waits for a handler that is posting at this moment. Once `data` is null, later calls
        // post nothing, so the members can be freed.
        std::lock_guard<std::mutex> guard(repairMailbox->mutex);
        repairMailbox->data = nullptr;
    }
    release();
}

// Pointers are nulled and lists cleared once their objects are deleted, so a second call deletes
// nothing twice. The history, the project and the user settings go first: the configuration lists
// and the UI texts still stand while their destructors run.
void ProgramData::release()
{
    delete historyData;
    historyData = nullptr;
    delete projectData;
    projectData = nullptr;
    delete userData;
    userData = nullptr;
    qDeleteAll(kelProjects);
    kelProjects.clear();
    qDeleteAll(__toolsData);
    __toolsData.clear();
    qDeleteAll(compilersData);
    compilersData.clear();
    qDeleteAll(subDirectoriesData);
    subDirectoriesData.clear();
    qDeleteAll(generalOptions);
    generalOptions.clear();
    qDeleteAll(optionsGroups);
    optionsGroups.clear();
    qDeleteAll(otherVariablesMap);
    otherVariablesMap.clear();
    qDeleteAll(styles);
    styles.clear();
    delete icons;
    icons = nullptr;
    delete toolsData;
    toolsData = nullptr;
    delete toolsDataBackup;
    toolsDataBackup = nullptr;
    delete locale;
    locale = nullptr;
}

ProblemReporter* ProgramData::reporter() const
{
    return problems ? problems : &stderrReporter;
}

void ProgramData::reportInterruptedWrite(const filesafety::InterruptedWrite& write)
{
    // Without UI texts, as before initLocale(), the warning uses the file-safety routine's own
    // wording and an untranslated button.
    if (!locale) {
        reporter()->report({Problem::Warning, QStringLiteral("Warning"),
                            QString::fromStdString(filesafety::interruptedWriteText(write)), QString(),
                            {QStringLiteral("OK")}, QString()});
        return;
    }
    const LocaleMessages& messages = locale->messages;
    // Paths arrive as file-system bytes. They are escaped after decoding because the message
    // carries markup (the bold names below), where a "<" or "&" in a path would be read as part of
    // it.
    const auto name = [](const std::string& path) { return QFile::decodeName(path.c_str()).toHtmlEscaped(); };
    const QString target = name(write.target);
    QString text;
    using Outcome = filesafety::InterruptedWrite::Outcome;
    // The digits that end a message's name are its placeholders. Several paths go into one arg()
    // call, which fills them in a single pass; with chained calls, a "%2" inside the first path
    // would be replaced by the second.
    switch (write.outcome) {
    case Outcome::PutBack:
        text = write.found.empty() ? messages.SaveStoppedBeforeItWrote1.arg(target)
                                   : messages.SaveStoppedPutBack12.arg(target, name(write.found));
        break;
    case Outcome::KeptNew:
        text = messages.SaveStoppedKeptNew1.arg(target);
        break;
    case Outcome::ChangedSince:
        text = messages.SaveStoppedChanged12.arg(target, name(write.copy));
        break;
    case Outcome::PutBackKept:
        text = messages.SaveStoppedPutBackKept12.arg(target, name(write.found));
        break;
    case Outcome::LockTakenOver:
        // Whole seconds, rounded down: 2999 ms is shown as 2.
        text = messages.LockTakenOver123.arg(name(write.copy), lockHolderText(*locale, write.holder),
                                             QString::number(write.standingMs / 1000));
        break;
    case Outcome::Removed:
        // An empty newCopy selects the text with two paths, otherwise the one with three; byLink
        // selects the wording within each pair.
        if (write.newCopy.empty())
            text = (write.byLink ? messages.SaveStoppedReplacedByLink12 : messages.SaveStoppedRemoved12)
                       .arg(target, name(write.copy));
        else
            text = (write.byLink ? messages.SaveStoppedReplacedByLinkWithNames123 : messages.SaveStoppedRemovedWithNames123)
                       .arg(target, name(write.copy), name(write.newCopy));
        break;
    case Outcome::Elsewhere:
        text = (write.copyOfCut ? messages.SaveStoppedElsewhereCopyOfCut123 : messages.SaveStoppedElsewhere123)
                   .arg(target, name(write.copy), name(write.newCopy));
        break;
    case Outcome::Unresolved:
        text = messages.SaveStoppedUnresolved123.arg(target, name(write.writtenAs), name(write.copy));
        break;
    case Outcome::Unproven:
        text = messages.SaveStoppedUnproven123.arg(target, name(write.writtenAs), name(write.copy));
        break;
    case Outcome::Unjudged:
        text = write.newCopy.empty() ? messages.SaveStoppedUnjudged12.arg(target, name(write.copy))
                                     : messages.SaveStoppedUnjudged123.arg(target, name(write.copy), name(write.newCopy));
        break;
    }
    // The texts of these three outcomes already name newCopy when there is one, so the extra
    // sentence below would repeat it.
    const bool namesNew = write.outcome == Outcome::Unjudged || write.outcome == Outcome::Elsewhere
                          || write.outcome == Outcome::Removed;
    if (!namesNew && !write.newCopy.empty())
        text += QLatin1Char(' ') + messages.SaveStoppedNewKept1.arg(name(write.newCopy));
    if (!write.others.empty()) {
        QStringList others;
        for (const std::string& other : write.others)
            others << QStringLiteral("<b>%1</b>").arg(name(other));
        text += QLatin1Char(' ') + messages.SaveStoppedOtherCopies1.arg(others.join(QStringLiteral(", ")));
    }
    if (write.copiesLeft)
        text += QLatin1Char(' ') + messages.SaveStoppedCopiesLeft;
    reporter()->report({Problem::Warning, messages.Warning, text, QString(), {locale->buttons.Ok}, QString()});
}

ProcessLauncher* ProgramData::processLauncher() const
{
    if (launcherOverride)
        return launcherOverride;
    // The default launcher is made on first use and then kept, so later calls return the same
    // object. The cast is needed because this method is const and the member is not mutable.
    if (!defaultLauncher)
        const_cast<ProgramData*>(this)->defaultLauncher = std::make_unique<ProcessLauncher>();
    return defaultLauncher.get();
}

void ProgramData::readConfiguration(const QString& configFilePath)
{
    programConfigFilePath = configFilePath;
    programConfigDirPath = QFileInfo(configFilePath).absolutePath();
    loadConfiguration();
    // Only when no project is open: reading a configuration again keeps the open project.
    if (!projectData)
        initProject();
}

void ProgramData::loadConfiguration()
{
    load(programConfigFilePath);
}

ProjectBase* ProgramData::newProject()
{
    return projectFactory ? projectFactory(this) : new ProjectBase(this, QString());
}

void ProgramData::setProjectData(ProjectBase* project)
{
    // Without this check, installing the project that is already open would clear and delete it
    // while projectData still points to it.
    if (project == projectData)
        return;
    ProjectBase* previous = projectData;
    // Switched before the old project is cleared, so code that clear() runs and that asks for the
    // open project gets the new one. A null `project` leaves none open.
    projectData = project;
    if (previous) {
        // Clearing resets the options, which now hold the new project's.
        const QList<QPair<QString, QString>> states = optionStates();
        previous->clear();
        restoreOptionStates(states);
        delete previous;
    }
}

// The order is fixed: general options, tools, synthesis tools, then each core followed by its
// chips. optionStates() and restoreOptionStates() match entries by position alone, so the
// configuration must not change between the two calls.
QList<ToolOption*> ProgramData::allOptions() const
{
    QList<ToolOption*> options = generalOptions;
    for (ExternalToolData* tool : __toolsData)
        options << tool->options;
    for (CompilerData* compiler : compilersData)
        options << compiler->options;
    for (KelProjectData* core : kelProjects) {
        options << core->core_options;
        for (KelProjectChip* chip : core->core_chips)
            options << chip->chip_options;
    }
    return options;
}

QList<QPair<QString, QString>> ProgramData::optionStates() const
{
    QList<QPair<QString, QString>> states;
    for (const ToolOption* option : allOptions())
        states.append({option->value, option->state});
    return states;
}

void ProgramData::restoreOptionStates(const QList<QPair<QString, QString>>& states)
{
    const QList<ToolOption*> options = allOptions();
    // Stops at the shorter list: with 5 options and 3 saved states, the last 2 options keep what
    // they hold.
    for (int i = 0; i < options.size() && i < states.size(); ++i) {
        options.at(i)->value = states.at(i).first;
        options.at(i)->state = states.at(i).second;
    }
}

// ---- Lookups ---------------------------------------------------------------

CompilerData* ProgramData::getCompilerDataByName(const QString& name) const
{
    // Either name matches, and list order decides: an earlier entry whose shown name fits wins
    // over a later one whose internal name does.
    for (CompilerData* compiler : compilersData) {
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

// The first core in list order that holds the chip. getKelProjectChipByName() scans in the same
// order, so when two cores have a chip of the same name, both methods settle on the same core.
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

// Entries are not merged: a chip name found in two cores gives two chips here, while
// getKelProjectChipNamesByFamily() lists that name once.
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

// Families come in order of first appearance, not sorted: chips of families B, A, B give B, A.
QStringList ProgramData::getKelProjectChipFamilyNames() const
{
    QStringList families;
    for (KelProjectData* core : kelProjects) {
        for (KelProjectChip* chip : core->core_chips) {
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
        if (!names.contains(chip->chip_name))
            names << chip->chip_name;
    }
    return names;
}

void ProgramData::parseCellDefines(KelProjectData* core)
{
    if (cellDefinesParser)
        cellDefinesParser(this, core);
    else
        readCellLibrary(core);
}

// ---- Variables and option state ---------------------------------------------

void ProgramData::applyProjectVariables()
{
    applyProjectVariables(projectData);
}

QStringList ProgramData::applyProjectVariables(ProjectBase* project)
{
    QStringList unapplied;
    if (!project)
        return unapplied;
    // A project being loaded is not the open one yet.
    ProjectBase* open = projectData;
    // References to "$project" are resolved through projectData, so the project being applied
    // takes that place for the length of the loop. It must be put back before returning, or a
    // project that is still loading would stay installed as the open one.
    projectData = project;
    for (auto it = project->variablesMap.cbegin(); it != project->variablesMap.cend(); ++it) {
        const ConfigReference ref = exprs->getReference(it.key(), true);
        // ref.first is the address of the field that the reference names. It is written only if it
        // is the value or state of an option, so a project file cannot change an executable or a
        // path; such keys are returned to the caller instead.
        if (!ref.isDerived() && isOptionValueOrState(ref.first))
            exprs->setValue(it.key(), it.value());
        else
            unapplied << it.key();
    }
    projectData = open;
    return unapplied;
}

// Unlike applyProjectVariables(), this does not check that a reference names an option; the pairs
// go to setValue() as they are, in list order.
void ProgramData::applyVariablesRedefinitions()
{
    for (const auto& pair : variableRedefinitionList)
        exprs->setValue(pair.first, pair.second);
}

// Covers the external tools only. General options have their own reset below, and the options of
// synthesis tools, cores and chips keep their values.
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

// Compares addresses, not texts, so two options with equal values are not confused; null gives
// false. The lists searched are those of allOptions(). A new kind of option list must be added to
// both: left out here, project files could not set its options; left out there, their state would
// not be kept across a project switch.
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
