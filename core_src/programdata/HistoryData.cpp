#include "programdata/HistoryData.h"

#include "config/KelProjectData.h"
#include "foundation/FatalExit.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

namespace {
const QString kProjects = QStringLiteral("projects");
}

HistoryData::HistoryData(ProgramData* data, const QString& path)
    : filepath(path)
    , programData(data)
{
    if (!QFileInfo::exists(filepath)) {
        QFile file(filepath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            const QString text = texts().messages.FileCannotBeCreated1.arg(filepath);
            criticalBox(text);
            fatalExit(1, text);
        }
    }
    load();
}

const Locale& HistoryData::texts() const
{
    static const Locale english;
    return programData && programData->getLocale() ? *programData->getLocale() : english;
}

void HistoryData::report(Problem::Severity severity, const QString& title, const QString& text) const
{
    static StderrReporter headless;
    ProblemReporter* reporter = programData ? programData->reporter() : &headless;
    reporter->report({severity, title, text, QString(), {texts().buttons.Ok}, QString()});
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

void HistoryData::loadFromJson()
{
    QFile file(filepath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        criticalBox(texts().messages.CannotOpenFile1.arg(filepath));
        return;
    }
    const QString text = QString::fromUtf8(file.readAll().constData());
    file.close();
    if (text.trimmed().isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        keepUnreadableFile();
        return;
    }
    for (const QJsonValue& element : document.object().value(kProjects).toArray()) {
        HistoryUnit unit(element.toObject());
        completeCore(unit);
        historyUnits.append(unit);
    }
}

void HistoryData::keepUnreadableFile()
{
    QString kept = filepath + QStringLiteral(".unreadable");
    for (int n = 1; QFileInfo::exists(kept) && n < 1000; ++n)
        kept = QStringLiteral("%1.unreadable.%2").arg(filepath).arg(n);
    if (QFileInfo::exists(kept) || !QFile::rename(filepath, kept)) {
        writeProtected = true;
        criticalBox(texts().messages.CannotOpenFile1.arg(filepath));
        return;
    }
    report(Problem::Warning, texts().messages.Warning, texts().messages.HistoryFileUnreadable12.arg(filepath, kept));
}

void HistoryData::loadFromFile()
{
    QFile file(filepath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        criticalBox(texts().messages.CannotOpenFile1.arg(filepath));
        return;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine().trimmed().constData());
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

    for (int i = historyUnits.size() - 1; i >= 0; --i) {
        if (historyUnits.at(i)._path == projectPath)
            historyUnits.removeAt(i);
    }
    historyUnits.append(unit);
    save();
}

int HistoryData::removeUnit(const QString& projectPath)
{
    int result = 0;
    for (int i = 0; i < historyUnits.size(); ++i) {
        if (historyUnits.at(i)._path == projectPath) {
            historyUnits.removeAt(i);
            result = 1;
            break;
        }
    }
    save();
    return result;
}

void HistoryData::setChip(const QString& projectPath, const QString& projectChip)
{
    for (HistoryUnit& unit : historyUnits) {
        if (unit._path != projectPath)
            continue;
        unit._chipName = projectChip;
        unit._coreName = coreOfChip(projectChip);
        save();
        return;
    }
}

void HistoryData::save()
{
    if (filepath.endsWith(QLatin1String(".hst")))
        filepath = filepath.left(filepath.lastIndexOf(QLatin1String(".hst"))) + QStringLiteral(".json");
    if (writeProtected)
        return;
    QJsonArray projects;
    for (const HistoryUnit& unit : historyUnits)
        projects.append(unit.toJson());
    QJsonObject root;
    root.insert(kProjects, projects);

    QSaveFile file(filepath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        criticalBox(texts().messages.CannotOpenFile1.arg(filepath));
        return;
    }
    file.write(QJsonDocument(root).toJson());
    if (!file.commit())
        criticalBox(texts().messages.CannotOpenFile1.arg(filepath));
}
