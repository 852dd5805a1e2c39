// Loads the bundled demo installation and compares a listing of its cell
// library with the checked-in expectation (demo_celllib.expected).

#include "celllib/CellGroup.h"
#include "CellLibraryDump.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "programdata/ProgramData.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

TEST(DemoInstallation, CellLibraryMatchesExpectation)
{
    const QString root = sourcePath("/demo");
    ProgramData data(root + QStringLiteral("/bin"));
    RecordingReporter reports;
    // The reporter has to be in place before the configuration is read, or problems found while
    // loading would not reach it.
    data.setReporter(&reports);
    data.readConfiguration(root + QStringLiteral("/configs/config.ini"));
    // This check doesn't end the test, so the listing is still compared when loading has reported
    // problems.
    EXPECT_TRUE(reports.problems.isEmpty()) << reports.texts().join(QLatin1Char('\n')).toStdString();

    QString actual;
    for (const KelProjectData* core : data.getKelProjectDataList()) {
        actual += QStringLiteral("core %1\n").arg(core->core_name);
        actual += CellLibraryDump::groups(core->core_cell_groups);
        for (const KelProjectChip* chip : core->core_chips) {
            QStringList names;
            for (const CellGroup* group : chip->chip_cell_groups)
                names << group->name;
            actual += QStringLiteral("chip %1 groups: %2\n").arg(chip->chip_name, names.join(QStringLiteral(", ")));
        }
    }
    // Errors in the cell files are part of the listing: a new one, or one that goes away, changes
    // the text and fails the comparison.
    for (const auto& error : data.getCellsErrors())
        actual += QStringLiteral("cells errors %1: %2\n").arg(error.first, error.second.join(QLatin1Char(' ')));
    // Replaces the checkout's own path once the text is complete, so that the expectation fits any
    // directory.
    actual.replace(root, QStringLiteral("$ROOT"));

    QFile expectedFile(testDataPath("/demo_celllib.expected"));
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString expected = QString::fromUtf8(expectedFile.readAll());
    if (actual != expected) {
        // On a mismatch the listing is left in the working directory, where it can be compared
        // with the expected file.
        QFile out(QStringLiteral("demo_celllib.actual"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Text))
            out.write(actual.toUtf8());
    }
    EXPECT_EQ(expected.toStdString(), actual.toStdString());
}

} // namespace
