#pragma once
// The demo installation and a copy of the demo project, loaded with its
// hierarchy built, plus stand-in tools written as shell scripts.

#include "../project/ProjectFixture.h"

#include "config/CompilerData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"

#include <QFile>

class FlowFixture : public ProjectFixture
{
public:
    QString projectFile;
    QString projectDir;

    // Loads the demo copy; false when it did not load.
    bool loadDemo()
    {
        projectFile = demoCopy();
        if (projectFile.isEmpty())
            return false;
        projectDir = QFileInfo(projectFile).absolutePath();
        if (project()->load(projectFile) != 0)
            return false;
        rebuildHierarchy();
        return project()->getTopModule() != nullptr;
    }

    void rebuildHierarchy()
    {
        project()->startHierarchyRebuild();
        project()->waitForHierarchy();
    }

    CompilerData* tool() const { return project()->currentCompilerData; }
    KelProjectData* core() const { return project()->kelProjectData; }
    KelProjectChip* chip() const { return project()->kelProjectChip; }

    // An executable shell script in the temporary folder.
    QString script(const QString& name, const QString& body)
    {
        const QString file = path(QStringLiteral("bin/") + name);
        write(file, QStringLiteral("#!/bin/sh\n") + body);
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return file;
    }
};
