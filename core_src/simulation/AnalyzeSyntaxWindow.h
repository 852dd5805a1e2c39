#pragma once

#include "flow/LinterMessage.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

class Linter;
class ProgramData;
class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Code analysis": the user picks one of the configured checkers (Slang,
// iverilog, GHDL), ticks the project, test bench, library and added files
// it accepts, types extra options and runs the check; the checker's
// console text, messages and run start and end go to the main window's
// console panel. Check marks are remembered by path across refreshes and
// checker switches.
class AnalyzeSyntaxWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxOptionsLength = 200;

    AnalyzeSyntaxWindow(ProgramData* programData, QWidget* parent);
    ~AnalyzeSyntaxWindow() override;

    void updateLocale();
    void updateOptions();
    QStringList argumentsToStringList() const;

    const QList<Linter*>& runners() const { return linters; }
    QComboBox* checkerBox() const { return cbAnalyzer; }
    QTreeWidget* fileTree() const { return twAnalyzer; }
    QPlainTextEdit* optionsBox() const { return teAdditionalOptions; }
    QPushButton* runButton() const { return btnRun; }
    QPushButton* removeButton() const { return btnRemove; }
    enum Group { ProjectGroup = 0, TestbenchGroup, LibraryGroup, AdditionalGroup };
    QTreeWidgetItem* groupItem(int group) const;

public slots:
    void slotOk();
    void slotCancel();
    void slotAdd();
    void slotRemove();
    void slotSelectionChanged();
    void slotComboBoxChanged();

signals:
    void signalErrorsSent(const QList<LinterMessage>& messages);
    void signalMessageSent(const QString& text);
    void signalAnalysisStarted();
    void signalAnalysisFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Linter* chosenRunner() const;
    QString pathPattern(const Linter* runner) const;
    QStringList namePatterns(const Linter* runner) const;
    QTreeWidgetItem* addRow(QTreeWidgetItem* group, const QString& path, Qt::CheckState state);
    QStringList checkedPaths(QTreeWidgetItem* group) const;
    void rememberMarks(QTreeWidgetItem* group);

    ProgramData* p_data = nullptr;
    QList<Linter*> linters;
    QGridLayout* layout = nullptr;
    QLabel* lAnalyzer = nullptr;
    QComboBox* cbAnalyzer = nullptr;
    QTreeWidget* twAnalyzer = nullptr;
    QTreeWidgetItem* twAnalyzerDir = nullptr;
    QTreeWidgetItem* twAnalyzerTb = nullptr;
    QTreeWidgetItem* twAnalyzerLib = nullptr;
    QTreeWidgetItem* twAnalyzerAdd = nullptr;
    QPushButton* btnRun = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QPlainTextEdit* teAdditionalOptions = nullptr;
    QStringList files;
    QStringList libFiles;
    QStringList libFilesList;
    QHash<QString, Qt::CheckState> marks;
};
