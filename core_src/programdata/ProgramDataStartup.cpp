// ProgramData: start-up operations, paths, language, project replacement and
// the window-state file.
#include "programdata/ProgramData.h"

#include "celllib/CellGroup.h"
#include "config/ExternalToolData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "config/ProgramToolsData.h"
#include "foundation/commandsHandler.h"
#include "foundation/AtomicFileWriter.h"
#include "foundation/FatalExit.h"
#include "foundation/RegularFile.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/HistoryData.h"
#include "programdata/ProjectBase.h"
#include "programdata/SaveProblem.h"
#include "programdata/UserData.h"
#include "programdata/WindowStateCheck.h"
#include "resources/CoreResources.h"
#include "resources/ProgramIcons.h"
#include "resources/StyleData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

// Carries out start-up steps, from paths and the Tcl interpreter to language, resources, user data
// and project, and also words file problems and keeps the window-state file. setPaths derives the
// paths that later steps read; initPaths calls it and creates the home folder, and
// findConfigurationFile then confirms or replaces the configuration path. initLocale has to run
// before initPaths, findConfigurationFile and initUserData, which read the locale table directly.
// reportError and the problem-text methods fall back to a default table, so they can work earlier.
void ProgramData::setPaths(const QString& programDir, const QString& settingsFileName,
                           const QString& stateFileName)
{
    appDir = programDir;
    cadDir = QStringLiteral("%1/..").arg(appDir);
    homeDir = QStringLiteral("%1/TERRANT").arg(QDir::homePath());
    iconsDir = QStringLiteral(":/RC/icons");
    stylesDir = QStringLiteral(":/RC/styles");
    const QString historyBase = QStringLiteral("%1/history").arg(homeDir);
    // An existing history.json wins; otherwise the path is history.hst, whether or not that file
    // exists.
    historyFilePath = historyBase + (QFileInfo::exists(historyBase + QStringLiteral(".json"))
                                         ? QStringLiteral(".json") : QStringLiteral(".hst"));
    programConfigDirPath = QStringLiteral("%1/configs").arg(cadDir);
    programConfigFilePath = QStringLiteral("%1/configs/config.ini").arg(cadDir);
    // The documents of an installation lie in its "docs" folder.
    documentsDir = QStringLiteral("%1/docs").arg(cadDir);
    usersManualFilePath = QStringLiteral("%1/VARLO_MANUAL_RU.htm").arg(documentsDir);
    userManualResourceDir = QStringLiteral("%1/VARLO_MANUAL_RU.files").arg(documentsDir);
    userManualResourceFilePath = QStringLiteral("%1/filelist.xml").arg(userManualResourceDir);
    userSettingsFilePath = QStringLiteral("%1/%2").arg(homeDir, settingsFileName);
    windowStateFilePath = QStringLiteral("%1/%2").arg(homeDir, stateFileName);
    manualFilename = QStringLiteral("Terrant_manual.pdf");
}

void ProgramData::reportError(const QString& text) const
{
    // Built once, on first use, for errors that arise before initLocale has set a table.
    static const Locale english;
    const Locale& texts = locale ? *locale : english;
    reporter()->report({Problem::Critical, texts.messages.Error, text, QString(), {texts.buttons.Ok}, QString()});
}

namespace {

const LocaleMessages& messagesOf(const Locale* locale)
{
    static const Locale english;
    return (locale ? *locale : english).messages;
}

} // namespace

QString ProgramData::problemReason(const FileProblem& problem) const
{
    const LocaleMessages& texts = messagesOf(locale);
    switch (problem.kind) {
    case FileProblem::Unreadable:
    case FileProblem::TclError:
        // These two kinds carry their reason in detail, which is returned after the switch.
        break;
    case FileProblem::NulByte:
        return problem.detail.isEmpty() ? texts.ReasonNulByte : texts.ReasonNulByteKey1.arg(problem.detail);
    case FileProblem::NotUtf8:
        return texts.ReasonNotUtf8;
    case FileProblem::BlockNotClosed:
        return texts.ReasonBlockNotClosed1.arg(problem.detail);
    case FileProblem::NoCore:
        return texts.ReasonNoCoreBlock;
    }
    return problem.detail;
}

QString ProgramData::problemLines(const QList<FileProblem>& problems) const
{
    const LocaleMessages& texts = messagesOf(locale);
    QStringList lines;
    for (const FileProblem& problem : problems) {
        const QString reason = problemReason(problem);
        // Without a positive line number the text is just "file: reason". The three-argument arg
        // fills its places in one pass, so a %1 within a file name stays as it is.
        lines << (problem.line > 0 ? texts.ProblemAtLine123.arg(problem.file, QString::number(problem.line), reason)
                                   : QStringLiteral("%1: %2").arg(problem.file, reason));
    }
    return lines.join(QLatin1Char('\n'));
}

QString ProgramData::lineOfProblem(const FileProblem& problem) const
{
    const QString reason = problemReason(problem);
    return problem.line > 0 ? messagesOf(locale).LineReason12.arg(QString::number(problem.line), reason) : reason;
}

void ProgramData::initInterpreter()
{
    interp = CommandsHandler::getInstance(nullptr)->tclInterp();
    Tcl_Init(interp);
    // Lets Tcl service its events when a foreign loop, such as Qt's, runs the thread.
    Tcl_SetServiceMode(TCL_SERVICE_ALL);
}

// Takes ownership of table, which must come from new, and deletes the previous one, so references
// into the old table end here. Null installs a default table.
void ProgramData::initLocale(Locale* table)
{
    delete locale;
    locale = table ? table : new Locale();
}

void ProgramData::initPaths(const QString& settingsFileName, const QString& stateFileName)
{
    setPaths(QCoreApplication::applicationDirPath(), settingsFileName, stateFileName);
    // mkpath also succeeds when the folder already exists, so just a real failure goes on to the
    // report and exit.
    if (QDir().mkpath(homeDir))
        return;
    const QString text = locale->messages.DirectoryCannotBeCreated1.arg(homeDir);
    reportError(text);
    fatalExit(1, text);
}

void ProgramData::findConfigurationFile()
{
    const QString first = programConfigFilePath;
    // Tried in order, each file paired with its folder. With appDir /opt/x/bin these are
    // /opt/x/bin/../configs/config.ini, /opt/x/bin/configs/config.ini and /opt/x/bin/config.ini;
    // the first regular file sets both path members, which keeps them in step.
    const QString candidates[][2] = {
        {first, programConfigDirPath},
        {QStringLiteral("%1/configs/config.ini").arg(appDir), QStringLiteral("%1/configs").arg(appDir)},
        {QStringLiteral("%1/config.ini").arg(appDir), appDir},
    };
    // A folder, a FIFO or a device where the file belongs is no
    // configuration: the search goes on, and names it when nothing is found.
    QString refused;
    QString refusal;
    for (const auto& candidate : candidates) {
        if (QFileInfo(candidate[0]).isFile()) {
            programConfigFilePath = candidate[0];
            programConfigDirPath = candidate[1];
            return;
        }
        // Just the first such candidate is remembered, and a later regular file still wins over
        // it.
        if (refused.isEmpty() && QFileInfo::exists(candidate[0])) {
            refused = candidate[0];
            refusal = regularFileProblem(candidate[0]);
        }
    }
    // Something does exist at this path, so the message gives the reason it was refused instead of
    // saying the file is not there.
    if (!refused.isEmpty()) {
        const QString text = locale->messages.FileCannotBeRead12.arg(refused, refusal);
        reportError(text);
        fatalExit(1, QStringLiteral("%1: %2").arg(QDir::cleanPath(refused), refusal));
    }
    // Started outside an installation (a build folder, say): say how to
    // start it.
    const QString program = QCoreApplication::instance()
                              ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                              : QStringLiteral("The program");
    const QString advice =
        QStringLiteral("%1 reads the configuration of its installation from configs/config.ini in the folder above "
                       "its own folder (%2). Start it from the bin folder of an installation; the repository's "
                       "scripts/run-demo.sh lays out the demo installation in build/release/demo-install.")
            .arg(program, QDir::cleanPath(cadDir));
    reporter()->report({Problem::Critical, locale->messages.Error, locale->messages.FileNotExist1.arg(first), advice,
                        {locale->buttons.Ok}, locale->buttons.ShowDetails});
    fatalExit(1, QStringLiteral("%1: the configuration file %2 does not exist.\n%3")
                     .arg(program, QDir::cleanPath(first), advice));
}

void ProgramData::initSystem()
{
#ifdef Q_OS_WIN
    operatingSystem = Windows;
#else
    // Every platform other than Windows counts as Linux here, macOS included.
    operatingSystem = Linux;
#endif
}

void ProgramData::initResources()
{
    initCoreResources();
    // Icons are loaded just once, while styles are added on each call. Both folders come from
    // setPaths, which must have run.
    if (!icons)
        icons = loadProgramIcons(iconsDir);
    styles += loadStyles(stylesDir);
}

void ProgramData::initToolsData()
{
    delete toolsData;
    toolsData = new ProgramToolsData();
    qDeleteAll(__toolsData);
    __toolsData.clear();
}

void ProgramData::showCellsErrors()
{
    if (cellsErrors.isEmpty())
        return;
    QString details;
    // An entry ("a", {"x", "y"}) becomes the lines a, x and y. The list is not emptied, so another
    // call shows it again.
    for (const auto& entry : cellsErrors)
        details += entry.first + QLatin1Char('\n') + entry.second.join(QLatin1Char('\n')) + QLatin1Char('\n');
    reporter()->report({Problem::Warning, locale->messages.Warning, locale->messages.Warning_Cells, details,
                        {locale->buttons.Ok}, locale->buttons.ShowDetails});
}

void ProgramData::initUserData(const QString& path)
{
    // The first start offers the user's home folder for projects.
    if (userProjectsDirPath.isEmpty())
        userProjectsDirPath = QDir::homePath();
    delete userData;
    userData = new UserData(path, this);
    // No file yet, or a damaged one moved aside: a first start.
    if (!QFileInfo::exists(path)) {
        userData->setApplicationStyle(QStringLiteral("Fusion"));
        // Looks again after the style has been set: just a file that still does not exist is
        // reported.
        if (!QFileInfo::exists(path))
            reportError(locale->messages.CannotOpenFile1.arg(path));
    }
    userProjectsDirPath = userData->getDefaultProjectsDir();
    // "rus" selects 1 and every other value 0, matching the codes in setCurrentLanguage.
    locale->setLanguage(userData->getLanguage() == QLatin1String("rus") ? 1 : 0);
}

void ProgramData::checkAllFilesAccessible()
{
    QStringList files;
    for (KelProjectData* core : kelProjects) {
        files << core->core_le_liberty << core->core_io_liberty << core->core_another_libertys
              << core->core_le_tcl << core->core_io_tcl << core->core_another_tcls
              << core->core_le_verilog << core->core_io_verilog << core->core_another_verilogs
              << core->core_cell_defines;
        for (KelProjectChip* chip : core->core_chips)
            files << chip->chip_index << chip->chip_place << chip->chip_spfiles_dir << chip->chip_ext;
        for (CellGroup* group : core->core_cell_groups)
            files << group->scriptPath << group->funcScriptPath;
    }
    // A null QString compares equal to an empty one, so this drops both and unset paths do not
    // reach the check.
    files.removeAll(QString());
    const QString details = unreadableFilesDetails(files);
    if (!details.isEmpty())
        reporter()->report({Problem::Warning, locale->messages.Warning,
                            locale->messages.CannotAccessSomeFiles + QStringLiteral("<br><br>"), details,
                            {locale->buttons.Ok}, locale->buttons.ShowDetails});
}

void ProgramData::initProject()
{
    setProjectData(newProject());
}

void ProgramData::initHistory(const QString& path)
{
    delete historyData;
    // HistoryData receives this object in its constructor; clearing the member first keeps a
    // deleted history from being reachable through it meanwhile.
    historyData = nullptr;
    historyData = new HistoryData(this, path);
}

int ProgramData::toolBarIconSide(int screenHeight)
{
    // Two percent of the height. Multiplying first matters in integer division: 1080 * 2 / 100 is
    // 21, while 1080 / 100 * 2 would give 20.
    return screenHeight * 2 / 100;
}

void ProgramData::initScreenSize()
{
    // Without a GUI application there is no screen to ask, and the size members keep their values.
    // The cast also yields null when no application object exists.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect geometry = screen->geometry();
    // QRect::right() is left + width - 1, hence the + 1: edges 0 and 1919 make 1920.
    const int width = geometry.right() - geometry.left() + 1;
    const int height = geometry.bottom() - geometry.top() + 1;
    primaryScreenSize = QSize(width, height);
    const int side = toolBarIconSide(height);
    toolBarIconBaseSize = QSize(side, side);
}

// Returns 0 on success and 1 on failure. The project is loaded aside, so a failed load is
// discarded without reaching setProjectData.
int ProgramData::loadProject(const QString& path)
{
    ProjectBase* project = newProject();
    if (project->load(path) == 1) {
        project->clear();
        delete project;
        return 1;
    }
    setProjectData(project);
    return 0;
}

// Codes 0 and 1 are also stored in the user data once that exists; another code goes to the locale
// table alone. The table must already be set.
void ProgramData::setCurrentLanguage(int language)
{
    if (userData && language == 0)
        userData->setLanguage(QStringLiteral("eng"));
    else if (userData && language == 1)
        userData->setLanguage(QStringLiteral("rus"));
    locale->setLanguage(language);
}

void ProgramData::saveWindowState(const QByteArray& state)
{
    QString reason;
    bool written = false;
    // A failure is reported but not returned, so the caller carries on. Without a table, a
    // temporary default Locale serves for this one call.
    if (!AtomicFileWriter::save(windowStateFilePath, state, &reason, &written))
        reporter()->report(saveProblem(locale ? *locale : Locale(), windowStateFilePath, reason, written));
}

QByteArray ProgramData::loadWindowState() const
{
    // A window state is a few kilobytes; anything else is no window state.
    // Nor is what does not read as a main window's state (version 0, as
    // both main windows save it): Qt's own reading trusts the file and
    // crashes on a damaged one.
    QByteArray state;
    QString reason;
    // The read comes first because it fills the state that the form check examines. A missing
    // file, one above 16 MiB (16777216 bytes) or a malformed state gives an empty array; reason is
    // dropped, so nothing is reported.
    if (!readRegularFile(windowStateFilePath, 16 * 1024 * 1024, &state, &reason) || !isMainWindowState(state, 0))
        return QByteArray();
    return state;
}

void ProgramData::slotProjectDirectoryChanged(const QString& path)
{
    emit signalProjectDirectoryChanged(path);
}
