/*
 * Sets up a complete program around files in a temporary folder, so that wizard tests can write
 * without touching the demo files. The constructor depends on its order: config.ini is extended
 * before it is read, and the project model is installed and given its chip chooser before the chip
 * is set. reports and chooser are passed on as pointers and declared before data, so they outlive
 * it.
 */
#pragma once
// The demo installation copied to a temporary folder, with a second core and
// more families (one family spread over both cores), the project model
// installed and the chip K1C100 chosen.

#include "../project/ProjectFixture.h"
#include "DialogTestSupport.h"

#include <QTemporaryDir>

class WizardFixture
{
public:
    RecordingReporter reports;
    StubChipChooser chooser;
    QTemporaryDir tmp;
    std::unique_ptr<ProgramData> data;

    WizardFixture()
    {
        const QString configs = tmp.filePath("configs");
        ProjectFixture::copyTree(sourcePath("/demo/configs"), configs);
        QFile config(configs + QStringLiteral("/config.ini"));
        config.open(QIODevice::Append | QIODevice::Text);
        config.write("\nproject K2 {\n"
                     "    core_library_dir = $TOP_LIB\n"
                     "    core_cell_defines = k1_cells.def\n"
                     "    core_executable = $bin + '/tesmor'\n"
                     "    core_flows = LUT\n"
                     "}\n");
        // Each entry is chip, project and family: family C appears under both K1 and K2, family X
        // twice under K1.
        for (const char* chip : {"C100 K1 C", "C200 K2 C", "X10 K1 X", "X100 K1 X"}) {
            const QStringList p = QString::fromLatin1(chip).split(' ');
            config.write(QStringLiteral("chip %1 {\n    chip_project = %2\n    chip_family = %3\n"
                                        "    chip_manufacturer = Example\n    chip_param_le = 10\n}\n")
                             .arg(p.at(0), p.at(1), p.at(2))
                             .toUtf8());
        }
        // Closed first so that buffered text is on disk when readConfiguration opens the file.
        config.close();
        data = std::make_unique<ProgramData>(sourcePath("/demo/bin"));
        data->setReporter(&reports);
        data->readConfiguration(configs + QStringLiteral("/config.ini"));
        data->initUserData(tmp.filePath("user_settings.cfg"));
        ProjectData::install(data.get());
        project()->setChipChooser(&chooser);
        project()->setChip(QStringLiteral("K1C100"));
    }

    ProjectData* project() const { return ProjectData::of(data.get()); }
    QString path(const QString& relative) const { return tmp.filePath(relative); }
};
