/*
 * Keeps a list of opened projects in memory and in step with a file that another process may also
 * write. Loading picks the reader by the file name's ending: JSON, or a line-based text format.
 * Changes go through commit, which applies them to the list in memory and then, under a lock,
 * again to a fresh read of the file, so entries added from outside survive. A file that cannot be
 * read or set aside turns on writeProtected, after which changes stay in memory only.
 */
#include "programdata/HistoryData.h"

#include "config/KelProjectData.h"
#include "foundation/AtomicFileWriter.h"
#include "foundation/FatalExit.h"
#include "foundation/RegularFile.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/KeptAside.h"
#include "programdata/ProgramData.h"
#include "programdata/SaveProblem.h"
#include "programdata/SharedFileLock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {
const QString kProjects = QStringLiteral("projects");
}

HistoryData::HistoryData(ProgramData* data, const QString& path)
    : filepath(path)
    , programData(data)
{
    // Made empty when missing. Written but its folder not synced: a warning,
    // and the program goes on.
    QString reason;
    bool written = false;
    // The new file has zero bytes, which readJson accepts as an empty list.
    if (!QFileInfo::exists(filepath) && !AtomicFileWriter::save(filepath, QByteArray(), &reason, &written)) {
        Problem problem = saveProblem(texts(), filepath, reason, written);
        if (!written)
            problem.text = texts().messages.FileCannotBeCreated1.arg(filepath.toHtmlEscaped()) + QStringLiteral("<br>")
                         + reason.toHtmlEscaped();
        reporter()->report(problem);
        if (!written)
            fatalExit(1, problem.text);
    }
    load();
}

// The fallback is static because a reference is returned: it must outlive the call when there is
// no program data or no locale yet.
const Locale& HistoryData::texts() const
{
    static const Locale english;
    return programData && programData->getLocale() ? *programData->getLocale() : english;
}

ProblemReporter* HistoryData::reporter() const
{
    static StderrReporter headless;
    return programData ? programData->reporter() : &headless;
}

void HistoryData::report(Problem::Severity severity, const QString& title, const QString& text) const
{
    reporter()->report({severity, title, text, QString(), {texts().buttons.Ok}, QString()});
}

void HistoryData::criticalBox(const QString& text) const
{
    report(Problem::Critical, texts().messages.Error, text);
}

QString HistoryData::coreOfChip(const QString& chip) const
{
    KelProjectData* core = programData ? programData->getKelProjectByChipName(chip) : nullptr;
    return core ? core->core_name : QString();
}

// Fills in a missing core only; a core stored in the file is kept even if the chip's project data
// names another one.
void HistoryData::completeCore(HistoryUnit& unit) const
{
    if (!unit._chipName.isEmpty() && unit._coreName.isEmpty())
        unit._coreName = coreOfChip(unit._chipName);
}

void HistoryData::load()
{
    if (filepath.endsWith(QLatin1String(".json")))
        loadFromJson();
    else
        loadFromFile();
}

// Fills the caller's list rather than historyUnits, so commitUnderLock can look at the file
// without losing the list in memory. The list is cleared first and stays empty unless the result
// is Read.
HistoryData::ReadResult HistoryData::readJson(QList<HistoryUnit>* units) const
{
    units->clear();
    readProblem.clear();
    if (!QFileInfo::exists(filepath))
        return ReadResult::Missing;
    // The whole file: a NUL byte must not cut it short. A FIFO or a folder
    // is not read at all.
    QByteArray bytes;
    if (!readRegularFile(filepath, maxFileBytes, &bytes, &readProblem))
        return ReadResult::CannotOpen;
    // A blank file has to be caught before parsing, since QJsonDocument reports empty input as an
    // error and the file would then count as Invalid.
    if (bytes.trimmed().isEmpty())
        return ReadResult::Read;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !document.object().value(kProjects).isArray())
        return ReadResult::Invalid;
    for (const QJsonValue& element : document.object().value(kProjects).toArray()) {
        HistoryUnit unit(element.toObject());
        completeCore(unit);
        units->append(unit);
    }
    return ReadResult::Read;
}

void HistoryData::loadFromJson()
{
    switch (readJson(&historyUnits)) {
    case ReadResult::Missing:
    case ReadResult::Read:
        break;
    case ReadResult::CannotOpen:
        reportUnreadable();
        break;
    case ReadResult::Invalid:
        keepUnreadableFile();
        break;
    }
}

void HistoryData::reportUnreadable()
{
    writeProtected = true;
    // A FIFO, a device or a folder is named with its kind; the program runs
    // on with an empty history and leaves the path alone.
    if (!regularFileProblem(filepath).isEmpty())
        report(Problem::Warning, texts().messages.Warning,
               texts().messages.FileCannotBeRead12.arg(filepath, readProblem));
    else
        criticalBox(texts().messages.CannotOpenFile1.arg(filepath));
}

// When the file cannot be set aside, writing would replace its only copy, so writing is turned
// off. Otherwise historyUnits is left as it is and the next write starts a new file.
void HistoryData::keepUnreadableFile()
{
    const QString kept = keepFileAside(filepath);
    if (kept.isEmpty()) {
        writeProtected = true;
        criticalBox(texts().messages.CannotOpenFile1.arg(filepath));
        return;
    }
    report(Problem::Warning, texts().messages.Warning, texts().messages.HistoryFileUnreadable12.arg(filepath, kept));
}

// Appends without clearing, unlike readJson, so it expects historyUnits to be empty.
void HistoryData::loadFromFile()
{
    QFile file;
    if (!openRegularFile(file, filepath, &readProblem, QIODevice::Text)) {
        reportUnreadable();
        return;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine().trimmed().constData());
        // An entry needs at least four '#' separators: "a#b#c#d" has three and is skipped,
        // "a#b#c#d#e" is taken.
        if (line.isEmpty() || line.count(QLatin1Char('#')) <= 3)
            continue;
        HistoryUnit unit(line);
        completeCore(unit);
        historyUnits.append(unit);
    }
}

void HistoryData::addUnit(const QString& projectPath, const QString& projectChip)
{
    if (projectPath.isEmpty() || projectChip.isEmpty()) {
        criticalBox(texts().messages.ProjectCannotBeAddedToHistory);
        return;
    }
    HistoryUnit unit;
    // Splits on both kinds of slash whatever the platform: "C:\work\blink.zkprj" gives "C:",
    // "work" and "blink.zkprj", and so the name "blink".
    const QStringList pieces = projectPath.split(QRegularExpression(QStringLiteral("[/\\\\]")),
                                                 Qt::SkipEmptyParts);
    unit._name = pieces.isEmpty() ? QString() : pieces.last();
    unit._name.remove(QStringLiteral(".zkprj"));
    const QDateTime now = QDateTime::currentDateTime();
    unit._lastOpenDate = now.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ')
                         + now.toString(QStringLiteral("HH:mm:ss"));
    unit._chipName = projectChip;
    unit._coreName = coreOfChip(projectChip);
    unit._path = projectPath;

    // This may run twice, on the list in memory and on the one from disk, so it removes old
    // entries before appending. Going backwards keeps removeAt from shifting entries not yet
    // visited. The newest project ends up last.
    commit([&unit](QList<HistoryUnit>& units) {
        // One entry per project file: a link to it is the same project.
        for (int i = units.size() - 1; i >= 0; --i) {
            if (units.at(i)._path == unit._path || sameLocation(units.at(i)._path, unit._path))
                units.removeAt(i);
        }
        units.append(unit);
    });
}

// Returns 1 if the path was in the list in memory, otherwise 0. The commit runs either way,
// because the file may hold an entry that memory lacks. Paths must match exactly here; links are
// not resolved as in addUnit.
int HistoryData::removeUnit(const QString& projectPath)
{
    int result = 0;
    for (const HistoryUnit& unit : historyUnits) {
        if (unit._path == projectPath)
            result = 1;
    }
    commit([&projectPath](QList<HistoryUnit>& units) {
        for (int i = 0; i < units.size(); ++i) {
            if (units.at(i)._path == projectPath) {
                units.removeAt(i);
                break;
            }
        }
    });
    return result;
}

// A project unknown to the list in memory is ignored, and the file is not touched.
void HistoryData::setChip(const QString& projectPath, const QString& projectChip)
{
    const bool known = std::any_of(historyUnits.cbegin(), historyUnits.cend(),
                                   [&projectPath](const HistoryUnit& unit) { return unit._path == projectPath; });
    if (!known)
        return;
    const QString core = coreOfChip(projectChip);
    commit([&](QList<HistoryUnit>& units) {
        for (HistoryUnit& unit : units) {
            if (unit._path != projectPath)
                continue;
            unit._chipName = projectChip;
            unit._coreName = core;
            return;
        }
    });
}

void HistoryData::commit(const Change& change)
{
    // Done before the write check, so the change holds for this session even when the file is
    // write-protected.
    change(historyUnits);
    // A history loaded from "history.hst" is saved as "history.json". The path changes before
    // locking, so that the lock, the fresh read and the write all use the new name.
    if (filepath.endsWith(QLatin1String(".hst")))
        filepath = filepath.left(filepath.lastIndexOf(QLatin1String(".hst"))) + QStringLiteral(".json");
    if (writeProtected)
        return;
    lockedSave(
        filepath, texts(), [&] { commitUnderLock(change); }, [this](const QString& text) { criticalBox(text); },
        [this](const QString& text) { report(Problem::Warning, texts().messages.Warning, text); });
}

// A readable file wins over memory. With A and B in memory and A, B and C on disk, removing A
// leaves B and C in both. If the file is missing or was set aside, the list in memory, already
// changed by commit, is written instead.
void HistoryData::commitUnderLock(const Change& change)
{
    QList<HistoryUnit> onDisk;
    switch (readJson(&onDisk)) {
    case ReadResult::Missing:
        break;
    case ReadResult::Read:
        change(onDisk);
        historyUnits = onDisk;
        break;
    case ReadResult::CannotOpen:
        reportUnreadable();
        return;
    case ReadResult::Invalid:
        keepUnreadableFile();
        if (writeProtected)
            return;
        break;
    }
    writeFile();
}

// With an empty change, a readable file is read back into memory and rewritten; memory is the
// source only when the file is missing or was set aside.
void HistoryData::save()
{
    commit([](QList<HistoryUnit>&) {});
}

// Replaces the whole file, so it belongs inside the lock, after commitUnderLock has merged the
// disk's entries. A failure is reported and does not end the program, unlike in the constructor.
void HistoryData::writeFile()
{
    QJsonArray projects;
    for (const HistoryUnit& unit : historyUnits)
        projects.append(unit.toJson());
    QJsonObject root;
    root.insert(kProjects, projects);

    QString reason;
    bool written = false;
    if (!AtomicFileWriter::save(filepath, QJsonDocument(root).toJson(), &reason, &written))
        reporter()->report(saveProblem(texts(), filepath, reason, written));
}
