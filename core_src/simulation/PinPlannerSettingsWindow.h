#pragma once

#include "foundation/OutputLineBuffer.h"

#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QWidget>

class ProgramData;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Starts Varlo's pin planner on the open project: "Clean Run" with the
// chip only, "Run" with the design's sources or netlist, the top module,
// the user-cell library and an inout and a macro file. The program runs on
// by itself (Stop does not end it); its output reaches the console.
class PinPlannerSettingsWindow : public QWidget
{
    Q_OBJECT

public:
    PinPlannerSettingsWindow(ProgramData* data, QWidget* parent);

    void updateLocale();
    // A project was applied: category 0 and empty inout and macro fields.
    void applyProjectData();
    // Arguments of Run and of Clean Run.
    QStringList argumentsToStringList() const;
    QStringList cleanRunArguments() const;
    // The program started: the configured "varlo" (or "var-lo") tool, else
    // "varlo" beside this program; empty (reported) when a configured tool's
    // program is missing.
    QString varloProgram(QString* failure = nullptr) const;

    QComboBox* categoryBox() const { return cbCategory; }
    QComboBox* topFileBox() const { return cbTopFile; }
    QComboBox* topModuleBox() const { return cbTopModule; }
    QComboBox* inoutBox() const { return cbInoutFile; }
    QComboBox* macroBox() const { return cbMacroFile; }
    QLineEdit* chipField() const { return leChip; }
    QPushButton* runButton() const { return btnRun; }
    QPushButton* cleanRunButton() const { return btnClearRun; }

public slots:
    void slotCbCategoryIndexChanged(int index);
    void slotCbTopFileChanged(const QString& path);
    void slotOpenInout();
    void slotOpenMacro();
    void slotRun();

signals:
    void signalMessageSent(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void slotConsoleOutput();
    void slotProcessStarted();
    void slotProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    void init();
    QString chipName() const;

    ProgramData* p_data = nullptr;
    QLabel* lHeader = nullptr;
    QLabel* lCategory = nullptr;
    QLabel* lTopFile = nullptr;
    QLabel* lTopModule = nullptr;
    QLabel* lInoutFile = nullptr;
    QLabel* lMacroFile = nullptr;
    QLabel* lChip = nullptr;
    QComboBox* cbCategory = nullptr;
    QComboBox* cbTopFile = nullptr;
    QComboBox* cbTopModule = nullptr;
    QComboBox* cbInoutFile = nullptr;
    QComboBox* cbMacroFile = nullptr;
    QLineEdit* leChip = nullptr;
    QPushButton* btnOpenInout = nullptr;
    QPushButton* btnOpenMacro = nullptr;
    QPushButton* btnRun = nullptr;
    QPushButton* btnClearRun = nullptr;
    QHash<QProcess*, OutputLineBuffer> pendingOutput;
};
