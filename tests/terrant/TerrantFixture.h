#pragma once
// Terrant started as the program does (program manager, whole start-up) in
// the test's HOME, with demo project copies and a history file.

#include "ProgramManager.h"
#include "TerrantResources.h"

#include "programdata/ProgramData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace terrant_test {

inline bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// A copy of the demo project in `folder`; the path of its project file.
inline QString demoProject(const QString& folder)
{
    copyTree(sourcePath("/demo/project"), folder);
    return folder + QStringLiteral("/demo.zkprj");
}

// The per-user folder of this test, emptied.
inline QString freshUserFolder()
{
    const QString folder = QDir::homePath() + QStringLiteral("/TERRANT");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

struct HistoryEntry {
    QString name, lastOpen, path;
};

inline void writeHistory(const QList<HistoryEntry>& entries)
{
    QJsonArray projects;
    for (const HistoryEntry& e : entries) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), e.name);
        o.insert(QStringLiteral("lastOpen"), e.lastOpen);
        o.insert(QStringLiteral("chip"), QStringLiteral("K1C100"));
        o.insert(QStringLiteral("core"), QStringLiteral("K1"));
        o.insert(QStringLiteral("path"), e.path);
        projects.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("projects"), projects);
    QFile file(QDir::homePath() + QStringLiteral("/TERRANT/history.json"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(QJsonDocument(root).toJson());
}

} // namespace terrant_test
