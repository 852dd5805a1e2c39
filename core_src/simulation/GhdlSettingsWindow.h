#pragma once

#include "simulation/SimulatorWindow.h"

// Simulates the project's VHDL test bench with GHDL: analysis of the
// checked files (design files before the test bench), then elaboration and
// run of the test-bench unit writing "<project>.vcd" in the working folder.
class GhdlSettingsWindow : public SimulatorWindow
{
    Q_OBJECT

public:
    GhdlSettingsWindow(ProgramData* data, QWidget* parent);

    QStringList argumentsToStringList() const override;
    QStringList elaborationArguments() const;

protected:
    QStringList extraFiles(const ProjectData& project) const override;
    void addExtraFile(ProjectData& project, const QString& path) override;
    void removeExtraFile(ProjectData& project, const QString& path) override;
    QString extraOptions(const ProjectData& project) const override;
    void setExtraOptions(ProjectData& project, const QString& text) override;
    QStringList cornerScan(const ChipPvt& pvt, bool full) const override;
    Qt::CheckState libraryDefault(bool) const override { return Qt::Checked; }
    bool libraryMarksKeptOnShow() const override { return false; }
    QString stepProgram(int step) override;
    QStringList stepArguments(int step) const override;
    QStringList stepOutputs(int step) const override;
    QPixmap headerPixmap() const override;
    QString title(const Locale& texts) const override;
};
