#pragma once

#include "simulation/SimulatorWindow.h"

// Simulates the project's test bench with OSS CVC: the compiler turns the
// checked files into the program "cvcsim" in the working folder, which
// then runs there without arguments.
class OssCvcSettingsWindow : public SimulatorWindow
{
    Q_OBJECT

public:
    OssCvcSettingsWindow(ProgramData* data, QWidget* parent);

    QStringList argumentsToStringList() const override;
    QString simulatorProgram() const;

protected:
    QStringList extraFiles(const ProjectData& project) const override;
    void addExtraFile(ProjectData& project, const QString& path) override;
    void removeExtraFile(ProjectData& project, const QString& path) override;
    QString extraOptions(const ProjectData& project) const override;
    void setExtraOptions(ProjectData& project, const QString& text) override;
    QStringList cornerScan(const ChipPvt& pvt, bool full) const override;
    Qt::CheckState libraryDefault(bool) const override { return Qt::Checked; }
    QString stepProgram(int step) override;
    QStringList stepArguments(int step) const override;
    QStringList stepOutputs(int step) const override;
    void beforeFirstStep() override;
    QPixmap headerPixmap() const override;
    QString title(const Locale& texts) const override;

private:
    // What stood at "cvcsim" before the compile.
    MadeFiles::Look programBefore;
};
