#pragma once
// An installation for the tool and settings windows: a configuration written
// into a temporary folder (or the demo one), per-user settings under the
// test's HOME, the project model, recorded processes and scripted dialogs.

#include "DialogTestSupport.h"
#include "ProcessTestSupport.h"
#include "TestSupport.h"
#include "TextFileSupport.h"

#include "programdata/ProgramData.h"
#include "programdata/UserData.h"
#include "project/ProjectData.h"
#include "ui/WidgetApplicationLook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

class ToolWindowsFixture : public TextFileSupport
{
public:
    QTemporaryDir tmp;
    RecordingReporter reports;
    ScriptedDialogs dialogs;
    RecordingProcessLauncher launcher;
    WidgetApplicationLook look;
    std::unique_ptr<ProgramData> data;

    // `config`: the text of an installation configuration; empty for the
    // demo installation.
    explicit ToolWindowsFixture(const QString& config = QString())
    {
        QDir(QDir::homePath() + QStringLiteral("/TERRANT")).removeRecursively();
        QString configFile = sourcePath("/demo/configs/config.ini");
        if (!config.isEmpty()) {
            configFile = tmp.filePath(QStringLiteral("configs/config.ini"));
            write(configFile, config);
        }
        data = std::make_unique<ProgramData>(tmp.filePath(QStringLiteral("bin")));
        data->setReporter(&reports);
        data->setApplicationLook(&look);
        data->initPaths(QStringLiteral("user_settings.cfg"), QStringLiteral("win_state.ws"));
        data->initResources();
        data->readConfiguration(configFile);
        data->initUserData(data->getUserSettingsFilePath());
        ProjectData::install(data.get());
        data->setProcessLauncher(&launcher);
    }

    ~ToolWindowsFixture() { data->setProcessLauncher(nullptr); }

    QString settingsText() const { return read(data->getUserSettingsFilePath()); }

    // A copy of the demo project, opened; the path of its project file.
    QString openDemoProject()
    {
        const QString folder = tmp.filePath(QStringLiteral("demo"));
        if (!copyTree(sourcePath("/demo/project"), folder))
            return QString();
        QDir(folder + QStringLiteral("/Backup")).removeRecursively();
        const QString file = folder + QStringLiteral("/demo.zkprj");
        if (data->loadProject(file) != 0)
            return QString();
        return file;
    }

    // An executable shell script.
    QString script(const QString& name, const QString& body)
    {
        const QString path = tmp.filePath(name);
        write(path, QStringLiteral("#!/bin/sh\n") + body);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return path;
    }
};
