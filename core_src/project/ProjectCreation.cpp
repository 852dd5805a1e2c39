// Creating a new project.
#include "project/ProjectData.h"

#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "locale/Locale.h"
#include "programdata/HistoryData.h"
#include "programdata/ProgramData.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

// Returns 0 on success and 1 on failure. The path checks run before clear(), so a refused path
// leaves the open project as it was; a failure after clear() does not bring it back.
int ProjectData::createProject(const QString& projectFullPath, const QString& chipName)
{
    const Locale* texts = p_data->getLocale();
    auto text = [texts](QString LocaleMessages::*member) { return texts ? texts->messages.*member : QString(); };

    // Splits at both kinds of separator: "C:\work\demo.zkprj" gives the name "demo" and the folder
    // "C:/work". A bare file name gives an empty folder, which the folder pattern refuses.
    QStringList parts = projectFullPath.split(QRegularExpression(QStringLiteral("[\\\\/]")));
    const QString name = parts.takeLast().remove(QStringLiteral(".zkprj"));
    const QString folder = parts.join(QLatin1Char('/'));

    static const QRegularExpression folderChars(QStringLiteral("^[A-Za-z0-9:/\\\\_\\-.]+$"));
    static const QRegularExpression nameChars(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!folderChars.match(folder).hasMatch()) {
        critical(text(&LocaleMessages::InvalidSymbols1).arg(folder));
        return 1;
    }
    if (name.isEmpty()) {
        critical(text(&LocaleMessages::EmptyProjectName));
        return 1;
    }
    if (!nameChars.match(name).hasMatch()) {
        critical(text(&LocaleMessages::InvalidSymbols1).arg(name));
        return 1;
    }
    if (!QDir().mkpath(folder)) {
        critical(text(&LocaleMessages::DirectoryCannotBeCreated1).arg(folder));
        return 1;
    }
    if (QFileInfo::exists(projectFullPath)) {
        critical(text(&LocaleMessages::ProjectAlreadyExists1).arg(folder));
        return 1;
    }

    clear();
    // This can ask the user for another chip, so the chip data is tested only afterwards.
    setChip(chipName);
    // Emptied so that the test after chooseDefaultSynthesisTool() shows whether a tool was found
    // for this chip.
    currentCompilerData = nullptr;
    synthesisTool.clear();
    if (!kelProjectData || !kelProjectChip) {
        critical(text(&LocaleMessages::CannotFindDataForChipOrKelProject));
        clear();
        return 1;
    }
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    const QString time = QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat);
    projectName = name;
    workingDirectory = folder;
    lastDir = folder;
    backupDirectory = folder + QStringLiteral("/Backup");
    fullPath = projectFullPath;
    creationDate = date;
    lastChangeDate = date;
    creationTime = time;
    lastChangeTime = time;
    chooseDefaultSynthesisTool();
    setFlow(flow);
    watchFolder(folder);
    if (!currentCompilerData)
        return 1;
    // save() returns true when nothing was written.
    if (save()) {
        critical(text(&LocaleMessages::ErrorWhileLoadingProject));
        return 1;
    }
    // Takes the name from the chip in use, which differs from chipName when the user picked
    // another one.
    if (HistoryData* history = p_data->getHistoryData())
        history->addUnit(fullPath, kelProjectChip->chip_name);
    return 0;
}
