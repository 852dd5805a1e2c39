#pragma once
// The demo installation with the project model installed, and a temporary
// folder holding a copy of the demo project.

#include "TestSupport.h"
#include "TextFileSupport.h"
#include "programdata/ProgramData.h"
#include "project/ChipChooser.h"
#include "project/ProjectData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

class StubChipChooser : public ChipChooser
{
public:
    QString answer;
    int calls = 0;
    QString chooseChip() override
    {
        ++calls;
        return answer;
    }
};

class ProjectFixture : public TextFileSupport
{
public:
    RecordingReporter reports;
    StubChipChooser chooser;
    QTemporaryDir tmp;
    std::unique_ptr<ProgramData> data;

    ProjectFixture()
    {
        const QString demo = sourcePath("/demo");
        data = std::make_unique<ProgramData>(demo + QStringLiteral("/bin"));
        data->setReporter(&reports);
        data->readConfiguration(demo + QStringLiteral("/configs/config.ini"));
        ProjectData::install(data.get());
        project()->setChipChooser(&chooser);
    }

    ProjectData* project() const { return ProjectData::of(data.get()); }
    // A fresh project of the model, as ProgramData::loadProject makes one.
    ProjectData* fresh()
    {
        data->setProjectData(data->newProject());
        project()->setChipChooser(&chooser);
        return project();
    }

    QString path(const QString& relative) const { return tmp.filePath(relative); }

    // The demo project copied to `relative`; the path of its project file,
    // empty when the copy failed.
    QString demoCopy(const QString& relative = QStringLiteral("demo"))
    {
        const QString folder = path(relative);
        if (!copyTree(sourcePath("/demo/project"), folder))
            return QString();
        QDir(folder + QStringLiteral("/Backup")).removeRecursively();
        return folder + QStringLiteral("/demo.zkprj");
    }
};
