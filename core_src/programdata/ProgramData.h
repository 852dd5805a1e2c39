#pragma once

#include "filesafety/InterruptedWrite.h"
#include "foundation/Enums.h"
#include "foundation/ProblemReporter.h"
#include "foundation/TextLines.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

#include <tcl.h>

class CellGroup;
class CellPin;
class ChipPvt;
class CompilerData;
class ExternalToolData;
class HistoryData;
class KelProjectChip;
class HdlConstruction;
class KelProjectData;
class LibCell;
class Locale;
class ModulePort;
class OptionsGroup;
class ApplicationLook;
class ConfigExpressions;
class ProblemReporter;
class ProcessLauncher;
struct ProgramIcons;
class ProgramToolsData;
class ProjectBase;
struct StyleData;
class SubDirectory;
class SubDirectoryData;
class ToolOption;
class UserData;

// The program-wide model: the installation configuration (tools, synthesis
// tools, sub-directory kinds, cores and chips, general options and option
// groups, free variables), its expression language (ConfigExpressions), the
// option state, the UI texts, the user settings, the project history, the
// icons and style sheets, and the open project.
class ProgramData : public QObject
{
    Q_OBJECT

public:
    enum OSystem { UndefinedOS = 0, Windows = 1, Linux = 2 };
    enum WorkMode { DEFAULT_MODE = 0, PIN_PLANNER_MODE = 1 };
    enum EEMode { NO_EEMODE = 0, DG_EEMOD = 1 };

    // An empty model for a start-up to fill: ProgramStartup::run() (or a
    // program's own subclass) runs the start-up operations below in order.
    // Problems go to `reporter` and the application's style and font to
    // `look` (both not owned, may be null: problems then go to stderr and
    // the look is left alone).
    ProgramData(ProblemReporter* reporter, ApplicationLook* look);
    // The model without any start-up step that needs a window or per-user
    // files: members initialised, the interpreter of the command registry
    // taken, the cell-library commands registered, the UI texts built and
    // the installation paths computed from `appDir` (the program folder; its
    // parent is the installation root). readConfiguration() then reads a
    // configuration.
    explicit ProgramData(const QString& appDir);
    ~ProgramData() override;

    // Reads the installation configuration `configFilePath` (include lines
    // resolve against its folder) and creates the empty project. A
    // configuration without any core ends the process through fatalExit().
    void readConfiguration(const QString& configFilePath);

    // ---- Start-up operations, in the order ProgramStartup runs them -------
    // The registry's interpreter, initialised, with every Tcl event serviced.
    void initInterpreter();
    // The UI texts: `table` (owned from now on), or the shared table when null.
    void initLocale(Locale* table = nullptr);
    // Installation and per-user paths from the application's folder, with
    // the per-user file names of the start-up; creates the per-user folder
    // (fatal when it cannot be created).
    void initPaths(const QString& settingsFileName, const QString& stateFileName);
    // The configuration file: "configs/config.ini" under the installation
    // root, else "configs/config.ini" or "config.ini" in the program folder
    // (fatal when there is none).
    void findConfigurationFile();
    void initSystem();
    // Icons and style sheets of the built-in resources.
    void initResources();
    // Empty simulator paths and no external tools, before the configuration.
    void initToolsData();
    // Reads programConfigFilePath.
    void loadConfiguration();
    // The detailed warning about configured cells without a library
    // definition; nothing when there are none.
    void showCellsErrors();
    void initUserData(const QString& path);
    // Warns about library files named by the configuration that cannot be read.
    void checkAllFilesAccessible();
    // The empty current project.
    void initProject();
    void initHistory(const QString& path);
    void initScreenSize();
    // Side of the square tool-bar icon for a screen of that height.
    static int toolBarIconSide(int screenHeight);

    // ---- Project, language and window state ------------------------------
    // Opens a project file into a new project. 0: it replaced the current
    // one; 1: it could not be loaded and the current one stays.
    int loadProject(const QString& path);
    // 0 English, 1 Russian (also stored in the user settings); other values
    // change nothing.
    void setCurrentLanguage(int language);
    // Replaces the window-state file with `state` (atomically); nothing
    // happens when it cannot be written.
    void saveWindowState(const QByteArray& state);
    // The stored state bytes, empty when there are none or they do not read
    // as a main window's state (WindowStateCheck.h).
    QByteArray loadWindowState() const;
    // Sound hook at the end of a flow run; does nothing.
    void stopSound() {}

    // ---- Module ports ----------------------------------------------------
    // The module's ports matching `type` and `role` (NONE_PORT / NONE_ROLE
    // match any), bus ports replaced by their bit names, in port order and
    // within a bus in written order. The ports are the parsers' (each range
    // right bound first: [7:0] has start 0 and end 7).
    // `errors`, when given, receives a message for each refused port.
    QStringList getModulePorts(HdlConstruction* module, PortType type, PortRole role,
                               QStringList* errors = nullptr);
    // New single-bit records of `port` (owned by the caller), optionally
    // restricted by one index span per dimension, outermost first. A port
    // wider than maxExpandedBusBits (BusLimits.h; after the spans) gives an
    // empty list and a message in `error`.
    QList<ModulePort*> convertBusToIndividualPins(ModulePort port, QVector<QPair<int, int>> ids,
                                                  QString* error = nullptr);

    // ---- Accessors --------------------------------------------------------
    Tcl_Interp* getTclInterp() const { return interp; }
    OSystem getSystem() const { return operatingSystem; }
    WorkMode getWorkMode() const { return mode; }
    void setWorkMode(WorkMode workMode) { mode = workMode; }
    QString getHistoryFilePath() const { return historyFilePath; }
    QString getUserSettingsFilePath() const { return userSettingsFilePath; }
    QString getWindowStateFilePath() const { return windowStateFilePath; }
    QString getAppDir() const { return appDir; }
    QString getHomeDir() const { return homeDir; }
    QString getUserProjectsDirPath() const { return userProjectsDirPath; }
    QString getProgramConfigDirPath() const { return programConfigDirPath; }
    QString getProgramConfigFilePath() const { return programConfigFilePath; }
    QString getDocumentsDir() const { return documentsDir; }
    QString getManualFilename() const { return manualFilename; }
    QString getUsersManualFilePath() const { return usersManualFilePath; }
    QString getUserManualResourceFilePath() const { return userManualResourceFilePath; }
    QString getUserManualResourceDir() const { return userManualResourceDir; }
    Locale* getLocale() const { return locale; }
    // Where problems go; never null (stderr when none was given).
    ProblemReporter* reporter() const;
    // A save that had stopped half way, put right by the file-safety
    // routine: a warning, reported from the event loop (a repair happens
    // inside reads and saves, on any thread, maybe under a shared file's lock).
    void reportInterruptedWrite(const filesafety::InterruptedWrite& write);
    // A critical box with `text` and the Ok button.
    void reportError(const QString& text) const;
    // One line per problem, in the UI language: "<file>, line <n>: <reason>"
    // (without the line for a problem of the whole file).
    QString problemLines(const QList<FileProblem>& problems) const;
    // The largest configuration file read.
    static constexpr qint64 maxConfigFileBytes = 64 * 1024 * 1024;
    void setReporter(ProblemReporter* problemReporter) { problems = problemReporter; }
    ApplicationLook* applicationLook() const { return look; }
    // Starts every child process of the program; never null. Tests install
    // their own (not owned; null restores the default).
    ProcessLauncher* processLauncher() const;
    void setProcessLauncher(ProcessLauncher* launcher) { launcherOverride = launcher; }
    void setApplicationLook(ApplicationLook* applicationLook) { look = applicationLook; }
    // The expression language over this model.
    ConfigExpressions& expressions() const { return *exprs; }
    UserData* getUserData() const { return userData; }
    ProgramIcons* getIcons() const { return icons; }
    ProgramToolsData* getToolsData() const { return toolsData; }
    QList<ExternalToolData*> __getToolsData() const { return __toolsData; }
    ProgramToolsData* getToolsDataBackup() const { return toolsDataBackup; }
    HistoryData* getHistoryData() const { return historyData; }
    ProjectBase* getProjectData() const { return projectData; }
    QList<StyleData*> getStyles() const { return styles; }
    QList<KelProjectData*> getKelProjectDataList() const { return kelProjects; }
    QList<CompilerData*> getCompilersData() const { return compilersData; }
    QList<SubDirectoryData*> getSubDirectoriesData() const { return subDirectoriesData; }
    QList<ToolOption*> getGeneralOptions() const { return generalOptions; }
    QList<OptionsGroup*> getOptionsGroups() const { return optionsGroups; }
    bool getEe() const { return ee; }
    EEMode getEeMode() const { return eeMode; }
    QSize getPrimaryScreenSize() const { return primaryScreenSize; }
    QSize getToolBarIconBaseSize() const { return toolBarIconBaseSize; }
    QStringList getConfigFiles() const { return configFiles; }
    QMap<QString, QString*> getOtherVariables() const { return otherVariablesMap; }
    QList<QPair<QString, QString>> getVariableRedefinitions() const { return variableRedefinitionList; }
    QList<QPair<QString, QStringList>> getCellsErrors() const { return cellsErrors; }

    // Makes `project` the open project (owned from now on); the previous one
    // is cleared and deleted.
    void setProjectData(ProjectBase* project);
    // Makes the empty projects of initProject and loadProject; the program
    // installs the project model's factory at start-up. Without one a
    // ProjectBase is made.
    using ProjectFactory = std::function<ProjectBase*(ProgramData*)>;
    void setProjectFactory(ProjectFactory factory) { projectFactory = std::move(factory); }
    ProjectBase* newProject();

    // ---- Records of tools, synthesis tools and sub-directory kinds -------
    ExternalToolData* parseTool(const QStringList& lines);
    CompilerData* parseCompilerData(const QStringList& lines);
    SubDirectoryData* parseSubDirectory(const QStringList& lines);
    CompilerData* getCompilerDataByName(const QString& name) const;

    // ---- Cores, chips and PVT corners ------------------------------------
    KelProjectData* parseKelProjectData(const QStringList& lines, const QString& configDir);
    KelProjectChip* parseKelProjectChip(const QStringList& lines, const QString& configDir);
    ChipPvt* parseChipPvt(const QStringList& lines);
    KelProjectData* getKelProjectByName(const QString& name) const;
    KelProjectData* getKelProjectByChipName(const QString& chipName) const;
    KelProjectChip* getKelProjectChipByName(const QString& chipName) const;
    QList<KelProjectChip*> getKelProjectChipsByFamily(const QString& family) const;
    QStringList getKelProjectChipFamilyNames() const;
    QStringList getKelProjectChipNamesByFamily(const QString& family) const;

    // The cell library of a core, read at the end of its "project" block.
    // Runs `cellDefinesParser` when one is installed, else reads the core's
    // cell-defines and library files (ProgramDataCells.cpp).
    void parseCellDefines(KelProjectData* core);
    std::function<void(ProgramData*, KelProjectData*)> cellDefinesParser;

    // ---- Cell library (ProgramDataCells.cpp) -----------------------------
    // Pins of a cell from the lines of its zk_lib_cell block.
    void parseInputsForCell(LibCell* cell, const QStringList& lines);
    // Stores a value on a pin or spreads it over the bits of a bus.
    static void setValueForPin(CellPin* pin, const QString& range, const QString& value);

    // ---- Variables and option state --------------------------------------
    // Applies the open project's variables in reference order. Only option
    // values and states are taken from a project file; references to other
    // fields (executables, call strings, paths) are left alone.
    void applyProjectVariables();
    // The same for `project`, which need not be the open one yet ("$project"
    // names it); gives the references that named no option.
    QStringList applyProjectVariables(ProjectBase* project);
    void applyVariablesRedefinitions();
    void resetOptionsValues();
    void resetGeneralOptions();
    void applyGeneralOptionsBackup();

signals:
    void signalProjectDirectoryChanged(const QString& path);

public slots:
    void slotProjectDirectoryChanged(const QString& path);

private:
    // Installation and per-user paths from `programDir`.
    void setPaths(const QString& programDir, const QString& settingsFileName, const QString& stateFileName);
    // Frees what the model owns.
    void release();
    // Whether `field` is the value or state of an option.
    bool isOptionValueOrState(const void* field) const;
    // Every option of the configuration (general, tools, synthesis tools,
    // cores, chips).
    QList<ToolOption*> allOptions() const;
    // The value and state of every option, and putting them back: the
    // options belong to the open project while another is loaded or dropped.
    QList<QPair<QString, QString>> optionStates() const;
    void restoreOptionStates(const QList<QPair<QString, QString>>& states);

    // The reason of a problem in the UI language, and "line <n>: <reason>".
    QString problemReason(const FileProblem& problem) const;
    QString lineOfProblem(const FileProblem& problem) const;

    // Configuration reader.
    void load(const QString& configPath);
    void readAssignment(const QString& line);
    // The files an include line names.
    QStringList includedFiles(const QString& line) const;
    void attachChip(KelProjectChip* chip);
    void readCellLibrary(KelProjectData* core);

    Tcl_Interp* interp = nullptr;
    OSystem operatingSystem = UndefinedOS;
    WorkMode mode = DEFAULT_MODE;
    QList<KelProjectData*> kelProjects;
    QList<ExternalToolData*> __toolsData;
    QList<CompilerData*> compilersData;
    QList<SubDirectoryData*> subDirectoriesData;
    QList<ToolOption*> generalOptions;
    QList<OptionsGroup*> optionsGroups;
    ProgramToolsData* toolsData = nullptr;
    ProgramToolsData* toolsDataBackup = nullptr;
    HistoryData* historyData = nullptr;
    QStringList configFiles;
    QString appDir;
    QString cadDir;
    QString homeDir;
    QString historyFilePath;
    QString userSettingsFilePath;
    QString windowStateFilePath;
    QString programConfigDirPath;
    QString programConfigFilePath;
    QString userProjectsDirPath;
    QString usersManualFilePath;
    QString userManualResourceFilePath;
    QString userManualResourceDir;
    QString documentsDir;
    QString manualFilename;
    QString iconsDir;
    QString stylesDir;
    Locale* locale = nullptr;
    UserData* userData = nullptr;
    ProgramIcons* icons = nullptr;
    ProjectBase* projectData = nullptr;
    QList<StyleData*> styles;
    bool ee = false;
    EEMode eeMode = DG_EEMOD;
    QMap<QString, QString*> otherVariablesMap;
    QList<QPair<QString, QString>> variableRedefinitionList;
    QSize primaryScreenSize = QSize(-1, -1);
    QSize toolBarIconBaseSize = QSize(-1, -1);
    QList<QPair<QString, QStringList>> cellsErrors;

    ProjectFactory projectFactory;
    // Damage found while the configuration is read (lines, blocks cut short).
    QList<FileProblem> configProblems;
    ProblemReporter* problems = nullptr;
    mutable StderrReporter stderrReporter;
    // This program data receives what the file-safety routine's repairs did
    // (filesafety/InterruptedWrite.h) while it is the latest that stands.
    // Repairs tell on any thread: they reach it through the mailbox, which
    // the destructor empties first.
    struct RepairMailbox;
    std::shared_ptr<RepairMailbox> repairMailbox;
    int repairHandler = 0;
    void takeRepairs();
    ApplicationLook* look = nullptr;
    std::unique_ptr<ConfigExpressions> exprs;
    ProcessLauncher* launcherOverride = nullptr;
    std::unique_ptr<ProcessLauncher> defaultLauncher;

    friend class ConfigExpressions;
};
