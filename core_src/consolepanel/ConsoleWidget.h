#pragma once

#include "flow/LinterMessage.h"

#include <QFont>
#include <QString>
#include <QWidget>

class ErrorsWidget;
class QDateTime;
class ProgramData;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QtclConsole;
class SCodeEditor;

// The bottom panel of the main window: the output of the started tools
// (kept as the project's log text), the lines of that output that speak of
// errors, warnings, notes and run states (as text and as a message list),
// the code-analysis message list and the process's Tcl console with the
// program's query commands.
class ConsoleWidget : public QWidget
{
    Q_OBJECT

public:
    enum OutputType { StdOut = 0, OutErr = 1, Analyze = 2, TclConsole = 3 };

    ConsoleWidget(ProgramData* pd, QWidget* parent);
    // A bare panel: no program data, no views.
    explicit ConsoleWidget(QWidget* parent);
    // The Tcl console is the process's: it outlives the panel.
    ~ConsoleWidget() override;

    // Prints to the Output view and sorts the lines out.
    void printText(QString text);
    void printToOutput(QString text);
    void printToErrorsAndWarnings(QString text);
    // The log of an earlier run (written at `written`) in the Output view,
    // between a heading and an end line that say so. Its lines are part of
    // the log text but fill no message list: those hold this session's runs.
    void printEarlierLog(const QString& text, const QDateTime& written);
    QByteArray getOutput() const;
    QByteArray getErrorsAndWarnings() const;
    void clearAll();
    // Writes the log text to "<project folder>/<project name>.log".
    void saveLog();
    void setTextFont(QFont font);
    void updateStyle();
    void updateLocale();
    void scrollDown();
    void setClearButtonEnabled(bool enabled);
    void interpCommand(QString command);
    void setPrintingToErrorsList(bool print) { printErrors = print; }

    int currentIndex() const;
    ErrorsWidget* outputErrors() const { return outputErrorsWidget; }
    ErrorsWidget* codeAnalysis() const { return codeAnalysisWidget; }
    SCodeEditor* output() const { return consoleOutput; }
    QtclConsole* tclConsole() const { return consoleTcl; }
    QToolButton* clearButton() const { return btnClearConsole; }
    QPushButton* infoFilterButton() const { return infoButton; }
    QPushButton* warningFilterButton() const { return warnButton; }
    QPushButton* errorFilterButton() const { return erroButton; }

public slots:
    void slotClearConsole();
    void slotCurrentWidChanged(int index);
    void slotLinterErrorsAdded(const QList<LinterMessage>& messages);
    void slotMessageFilterButtonClicked(bool checked);
    void slotSwitchToWindow(ConsoleWidget::OutputType type);

signals:
    void signalErrorMessage(QString line);
    void signalAddLinterErrors(const QList<LinterMessage>& messages);
    void signalOpenError(QString file, int line, int position);
    void signalFilterChanged(int mask);
    void signalAnalysisStarted();
    void signalAnalysisFinished();

private:
    void initTcl();
    QWidget* viewOf(int index) const;
    // The filter buttons' "(n)" texts from the list of view 1 or 2.
    void updateFilterTexts();

    ProgramData* programData = nullptr;
    SCodeEditor* consoleOutput = nullptr;
    SCodeEditor* errAndWarnOutput = nullptr;
    ErrorsWidget* outputErrorsWidget = nullptr;
    ErrorsWidget* codeAnalysisWidget = nullptr;
    QtclConsole* consoleTcl = nullptr;
    QGridLayout* mainLayout = nullptr;
    QLabel* lSelect = nullptr;
    QComboBox* combSelectWid = nullptr;
    QToolButton* btnClearConsole = nullptr;
    QWidget* current = nullptr;
    QPushButton* infoButton = nullptr;
    QPushButton* warnButton = nullptr;
    QPushButton* erroButton = nullptr;
    bool printErrors = true;
    QString logText;
};
