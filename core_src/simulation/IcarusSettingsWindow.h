#pragma once

#include "simulation/SimulatorWindow.h"

// Simulates the project's Verilog test bench with Icarus Verilog: iverilog
// compiles the checked files into "<project>.ivg" in the working folder,
// then vvp runs it (LXT2 waveform).
class IcarusSettingsWindow : public SimulatorWindow
{
    Q_OBJECT

public:
    IcarusSettingsWindow(ProgramData* data, QWidget* parent);

    QStringList argumentsToStringList() const override;
    // The runtime's arguments.
    QStringList vvpArguments() const;

protected:
    QStringList extraFiles(const ProjectData& project) const override;
    void addExtraFile(ProjectData& project, const QString& path) override;
    void removeExtraFile(ProjectData& project, const QString& path) override;
    QString extraOptions(const ProjectData& project) const override;
    void setExtraOptions(ProjectData& project, const QString& text) override;
    QStringList cornerScan(const ChipPvt& pvt, bool full) const override;
    Qt::CheckState libraryDefault(bool projectLibrary) const override;
    QString stepProgram(int step) override;
    QStringList stepArguments(int step) const override;
    QStringList stepOutputs(int step) const override;
    QPixmap headerPixmap() const override;
    QString title(const Locale& texts) const override;

private:
    QString compiledFile() const;
};
