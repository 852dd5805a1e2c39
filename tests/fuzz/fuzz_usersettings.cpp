// Per-user files: the first byte picks the user settings, the history in
// JSON, the older line-based history or the record of what a project lists
// outside its folder; the rest is the file. What was read is saved and read
// back: the settings both into the file itself (which keeps its other
// lines) and into a new file, the history into its JSON file, the record
// over itself. What comes back must equal what was saved.
#include <QDir>
#include <QSet>

#include <cstdio>
#include <cstdlib>

#include "CoreFuzzSupport.h"
#include "programdata/HistoryData.h"
#include "programdata/UserData.h"
#include "project/ProjectRemovalRecord.h"

namespace {

std::unique_ptr<ProgramData> model;
QString folder;

QStringList settingsState(const UserData& settings)
{
    QStringList out{settings.getLanguage(), settings.getDefaultProjectsDir(), settings.getEditorFont().toString(),
                    settings.getApplicationFont().toString(), settings.getConsoleFont().toString(),
                    settings.getApplicationStyle()};
    for (const auto& pair : settings.getOtherVarsList())
        out << pair.first + QStringLiteral(" = ") + pair.second;
    return out;
}

QStringList historyState(const HistoryData& history)
{
    QStringList out;
    for (const HistoryUnit& unit : history.getHistory())
        out << unit.toString();
    return out;
}

void compare(const char* what, const QStringList& saved, const QStringList& read)
{
    if (saved == read)
        return;
    std::fprintf(stderr, "%s read back differ from what was saved:\n", what);
    for (int i = 0; i < qMax(saved.size(), read.size()); ++i)
        if (saved.value(i) != read.value(i)) {
            std::fprintf(stderr, "  saved: %s\n  read:  %s\n", qPrintable(saved.value(i)), qPrintable(read.value(i)));
            break;
        }
    std::abort();
}

// Sets the values of `from` into `to`, which writes them (every setter
// saves: the fonts and the style only with `all`, saves being slow).
void copySettings(const UserData& from, UserData& to, bool all)
{
    for (const auto& pair : from.getOtherVarsList())
        to.setOtherVar(pair.first, pair.second);
    if (all) {
        to.setEditorFont(from.getEditorFont().toString());
        to.setApplicationFont(from.getApplicationFont().toString());
        to.setConsoleFont(from.getConsoleFont().toString());
        to.setApplicationStyle(from.getApplicationStyle());
    }
    to.setDefaultProjectsDir(from.getDefaultProjectsDir());
    to.setLanguage(from.getLanguage());
}

void settingsRoundTrip(const QString& path)
{
    UserData settings(path, model.get());
    const QStringList read = settingsState(settings);
    copySettings(settings, settings, false);
    compare("settings", read, settingsState(settings));
    compare("settings saved in place", read, settingsState(UserData(path, model.get())));
    const QString fresh = folder + QStringLiteral("/fresh.cfg");
    {
        UserData written(fresh, model.get());
        copySettings(settings, written, true);
    }
    if (QFileInfo(fresh).isFile())
        compare("settings saved in a new file", read, settingsState(UserData(fresh, model.get())));
}

void historyRoundTrip(const QString& path)
{
    HistoryData history(model.get(), path);
    const QStringList read = historyState(history);
    history.save();
    const QString saved = history.getFilePath();
    if (!saved.endsWith(QLatin1String(".json")) || !QFileInfo(saved).isFile())
        return;
    compare("history", read, historyState(HistoryData(model.get(), saved)));
}

// The record of a project in /p: what it read is written again, and what
// that reads as must be written unchanged (files of /p itself dropped).
const QString listingProject = QStringLiteral("/p/demo.zkprj");

void listingRoundTrip()
{
    QStringList read;
    if (!ProjectRemovalRecord::read(folder, listingProject, &read))
        return;
    ProjectRemovalRecord::note(folder, listingProject, read);
    QStringList noted;
    ProjectRemovalRecord::read(folder, listingProject, &noted);
    QSet<QString> cleaned;
    for (const QString& file : qAsConst(read))
        cleaned.insert(QDir::cleanPath(file));
    for (const QString& file : qAsConst(noted))
        if (!cleaned.contains(file)) {
            std::fprintf(stderr, "the record noted %s, which it never read\n", qPrintable(file));
            std::abort();
        }
    ProjectRemovalRecord::note(folder, listingProject, noted);
    QStringList again;
    ProjectRemovalRecord::read(folder, listingProject, &again);
    compare("the record", noted, again);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv, [] {
        model = fuzz::demoModel();
        model->initResources();
    });
    folder = QString::fromStdString(fuzz::scratchPath("user"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::TclRun run(fuzz::coreInterp());
    if (size < 1)
        return 0;
    // Unreadable histories are moved aside: start from an empty folder.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    static const char* const names[] = {"user_settings.cfg", "history.json", "history.hst"};
    const unsigned kind = data[0] % 4;
    const QString path = kind == 3 ? ProjectRemovalRecord::recordPath(folder, listingProject)
                                   : folder + QLatin1Char('/') + QLatin1String(names[kind]);
    fuzz::writeFile(path.toStdString(), std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    try {
        if (kind == 0)
            settingsRoundTrip(path);
        else if (kind == 3)
            listingRoundTrip();
        else
            historyRoundTrip(path);
    } catch (const fuzz::FatalStop&) {
    }
    return 0;
}
