#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include "foundation/OutputLineBuffer.h"

#include <QProcess>
#include <QStringList>
#include <QWidget>

#include <memory>

class ExternalToolData;
class ProgramData;
class ProjectSession;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTextEdit;
class QVBoxLayout;
class ToolOption;
class ToolOptionWidget;

// The window of one external tool of the installation configuration: its
// options as rows grouped in boxes, a preview of the call, and Run / Clean
// Run / Set to defaults. A run starts the tool as a child process (merged
// output channels, arguments as a list); its start, output and end reach
// the console as text through signalMessageSent.
class ExternalToolWindow : public QWidget
{
    Q_OBJECT

public:
    // Exit code of a process killed by Stop.
    static constexpr int StoppedExitCode = 62097;

    ExternalToolWindow(ExternalToolData* data, ProgramData* programData, QWidget* parent);
    ~ExternalToolWindow() override;

    QStringList toStringList(bool joinByOption) const;
    QStringList toClearRunStringList(bool joinByOption) const;
    QStringList toUserStringList(bool joinByOption) const;
    void updateCallString();
    void applyProjectData();
    void updateLocale();

    void setInputs(const QStringList& list);
    void setOutputs(const QStringList& list);
    void setInouts(const QStringList& list);
    void setClocks(const QStringList& list);
    void setIOs(const QStringList& list);

    QList<ToolOptionWidget*> optionRows() const { return options; }
    QGroupBox* groupBox(const QString& name) const { return groupBoxes.value(name); }
    QString callStringPreview() const;
    QPushButton* runButton() const { return btnStart; }
    QPushButton* cleanRunButton() const { return btnCleanStart; }
    QPushButton* resetButton() const { return btnReset; }
    ExternalToolData* toolData() const { return externalToolData; }
    // The child processes still running.
    int runningProcesses() const;

signals:
    void signalMessageSent(const QString& text);

public slots:
    void slotStart();
    void slotCleanStart();
    void slotReset();
    void slotCancel();
    void slotOptionDataChanged(const QString& text);
    void slotOptionDataChanged(int state);
    void slotConsoleOutput();
    void slotConsoleOutputError();
    void slotProcessStarted();
    void slotProcessFinished(int code, QProcess::ExitStatus status);
    void slotOpen();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void initHeader();
    void initOptions();
    void initCallString();
    void initButtons();
    // Adds a row for `option`: in its group's box when it has a group.
    ToolOptionWidget* addRow(ToolOption* option, bool grouped);
    void start(bool cleanRun);
    // The candidates of the program for a run, in the order they are tried.
    QStringList programCandidates(bool cleanRun) const;
    QString workingDirectory() const;
    void prepareRows();
    void finishClose();
    QStringList collect(const QList<ToolOptionWidget*>& rows, bool joinByOption, bool userForm) const;
    QList<ToolOptionWidget*> cleanRunRows() const;
    // The console text of complete output lines; partial lines wait for
    // the next chunk or the end of the process.
    QString takeOutputLines(QProcess* process, bool atEnd);
    QString consoleLines(const QString& text) const;
    void setListFor(const QStringList& dataTypes, const QStringList& list);

    ExternalToolData* externalToolData = nullptr;
    QWidget* parentWidget = nullptr;
    ProgramData* p_data = nullptr;
    // Hands out the open project when it is needed; the window keeps none.
    ProjectSession* session = nullptr;
    QList<ToolOptionWidget*> options;
    QMap<QString, QGroupBox*> groupBoxes;
    QMap<QString, QVBoxLayout*> groupLayouts;
    QLabel* label = nullptr;
    QLabel* labelIcon = nullptr;
    QLabel* labelDescription = nullptr;
    QLabel* labelDescriptionText = nullptr;
    QWidget* headerWidget = nullptr;
    QWidget* optionsWidget = nullptr;
    QWidget* buttonsWidget = nullptr;
    QTextEdit* teCallString = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnCleanStart = nullptr;
    QGridLayout* layoutMain = nullptr;
    QVBoxLayout* layoutHeader = nullptr;
    QVBoxLayout* layoutOptions = nullptr;
    QHBoxLayout* layoutButtons = nullptr;
    bool closeByButton = false;

    std::unique_ptr<ToolOption> additionalOption;
    // Output of each running process not yet ended by a line break.
    QHash<QProcess*, OutputLineBuffer> pendingOutput;
};
