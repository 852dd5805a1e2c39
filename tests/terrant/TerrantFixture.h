#pragma once
// Terrant started as the program does (program manager, whole start-up) in
// the test's HOME, with demo project copies and a history file; the demo
// installation; a project opened from the start page.

#include "ProgramManager.h"
#include "StartWidget.h"
#include "TerrantResources.h"
#include "ZK_GUI.h"

#include "programdata/ProgramData.h"
#include "TextFileSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>
#include <QtTest>

namespace terrant_test {

// A folder tree without its hidden entries.
inline bool copyTree(const QString& from, const QString& to)
{
    return TextFileSupport::copyTree(from, to, QDir::Filters());
}

// A copy of the demo project in `folder`; the path of its project file,
// empty when the copy failed.
inline QString demoProject(const QString& folder)
{
    if (!copyTree(sourcePath("/demo/project"), folder))
        return QString();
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

// The demo installation laid out by the script in `root`; its project
// folder, empty on failure.
inline QString installDemo(const QString& root)
{
    QProcess install;
    install.start("sh", {sourcePath("/scripts/install-demo.sh"), root});
    if (!install.waitForFinished(30000) || install.exitCode() != 0)
        return QString();
    return root + "/project";
}

// A program started with the history naming `path` (as project `name`),
// the project opened with the start page's Open selected project.
inline ProgramManager* openFromHistory(const QString& path, const QString& name = QStringLiteral("demo"))
{
    writeHistory({{name, QStringLiteral("01.01.2024 10:00:00"), path}});
    auto* program = new ProgramManager(0, nullptr);
    StartWidget* start = program->g_startWidget;
    if (!start || start->tree()->topLevelItemCount() != 1)
        return program;
    start->tree()->setCurrentItem(start->tree()->topLevelItem(0));
    QTest::mouseClick(start->openSelectedButton(), Qt::LeftButton);
    return program;
}

// Deletes a program's windows once they are closed: every start of a
// program sets the application's style, which visits every live widget.
inline void dropProgram(ProgramManager* program)
{
    delete program->g_gui;
    delete program->g_startWidget;
    delete program;
}

} // namespace terrant_test
