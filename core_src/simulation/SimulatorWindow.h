#pragma once

#include "foundation/MadeFiles.h"
#include "foundation/OutputLineBuffer.h"

#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>

class ChipPvt;
class Locale;
class ProgramData;
class ProjectData;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class ToolProcess;

// The frame of the simulator windows (Icarus Verilog, GHDL, OSS CVC): the
// test bench file and module, the source files in four groups (test bench,
// project, library, additional) with remembered check marks, extra files
// and options kept in the project, and a run in two steps (the second only
// after the first ended with 0) whose console protocol and running process
// go to the main window. Subclasses name the tools, programs, argument
// lists, file patterns and the library scan.
//
// Check marks are remembered by path, so a list that shrinks or a new
// project never meets a stale index. A project file's mark is remembered
// only when the user set it; otherwise it follows the chosen test bench:
// the files that hold the units the test bench uses are ticked (with the
// synthesis top), so the default run finds its modules. Showing the window
// changes nothing in the project: the test bench it selects on its own is
// not made the project's, only one the user chooses is.
class SimulatorWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxOptionsLength = 200;
    static constexpr int startTimeoutMs = 30000;

    SimulatorWindow(ProgramData* data, QWidget* parent);
    ~SimulatorWindow() override;

    virtual void updateLocale();
    // Rebuilds the four groups from the open project; `projectChanged`
    // forgets the remembered marks and the corner first.
    void updateOptions(bool projectChanged = false);
    // The first step's arguments.
    virtual QStringList argumentsToStringList() const = 0;

    // For tests and the main window.
    QComboBox* testBenchBox() const { return cbTestBench; }
    QComboBox* testBenchModuleBox() const { return cbTestBenchModule; }
    QTreeWidget* sourceTree() const { return tSourceFiles; }
    QPlainTextEdit* optionsBox() const { return teAdditionalOptions; }
    QPushButton* runButton() const { return btnRun; }
    QPushButton* removeButton() const { return btnRemoveFiles; }
    QTreeWidgetItem* groupItem(int group) const;
    // Paths of the checked file items in tree order.
    QStringList checkedFiles() const;
    QString currentTestBenchPath() const { return currentTestBench; }
    // The project and library files the chosen test bench needs,
    // dependencies first.
    QStringList neededFiles() const { return needed; }
    QString currentTestBenchModuleName() const { return currentTestBenchModule; }
    // The running step's process; null when idle.
    QProcess* runningProcess() const;

    enum Group { TestbenchGroup = 0, ProjectGroup, LibraryGroup, AdditionalGroup };

public slots:
    void slotRun();
    void slotAddFiles();
    void slotAddTestBench();
    void slotRemoveFiles();

signals:
    void signalMessageSent(const QString& text);
    void signalProcessChanged(QProcess* process);
    void signalSimulateFileAdded(const QStringList& files);
    void signalTopTestBenchFileChanged(const QString& path);
    void signalTopTestBenchModuleChanged(const QString& module);

protected:
    // What a simulator is made of.
    struct Tools {
        QString stepName[2];     // console names of the two steps
        QString sourcePattern;   // paths of the project, test bench and extra files
        QString simulateSubstring; // plain test on files of simulate_flow folders
        QStringList libraryMarkers; // project files that go to the library group
        QString testBenchFilter;
        QString addFilesFilter;
        bool specify = false;    // the 'specify' check box
        bool textButtons = false; // Add test bench, Add, Remove show texts
        bool rememberOnProjectChange = false;
        bool testBenchBoxUnfiltered = false; // the box offers every "sim" file
    };
    const Tools& tools() const { return tool; }
    void setTools(const Tools& tools) { tool = tools; }
    ProgramData* programData() const { return p_data; }
    ProjectData* project() const;
    bool specifyChecked() const;
    QString optionsText() const;

    // The project's extra files and options of this simulator.
    virtual QStringList extraFiles(const ProjectData& project) const = 0;
    virtual void addExtraFile(ProjectData& project, const QString& path) = 0;
    virtual void removeExtraFile(ProjectData& project, const QString& path) = 0;
    virtual QString extraOptions(const ProjectData& project) const = 0;
    virtual void setExtraOptions(ProjectData& project, const QString& text) = 0;
    // Library files of the corner; `full` at construction, else after a
    // change of corner.
    virtual QStringList cornerScan(const ChipPvt& pvt, bool full) const = 0;
    // Checks of a library item with no remembered mark, and whether the
    // remembered marks are kept over a showing.
    virtual Qt::CheckState libraryDefault(bool projectLibrary) const = 0;
    virtual bool libraryMarksKeptOnShow() const { return true; }
    // Program and arguments of step `step` (0 or 1); an empty program ends
    // the run (the subclass has reported why).
    virtual QString stepProgram(int step) = 0;
    virtual QStringList stepArguments(int step) const = 0;
    // What step `step` writes in the project folder (relative paths): the
    // only entries of it the run notes as made.
    virtual QStringList stepOutputs(int step) const = 0;
    // The waveform files the test bench names ($dumpfile) inside the
    // project folder, relative to it.
    QStringList testBenchDumpFiles() const;
    // Runs before step 0 starts (CVC removes a stale simulator program).
    virtual void beforeFirstStep() {}
    // Header picture and window icon; title.
    virtual QPixmap headerPixmap() const = 0;
    virtual QString title(const Locale& texts) const = 0;

    // Files of "dir" (hdl, synth, sim ...) of the project.
    QStringList folderFiles(const QString& name) const;
    // The simulator's project sources: hdl and synth files matching the
    // pattern, then those of the simulate_flow folders.
    QStringList projectSources() const;
    bool isProjectLibraryFile(const QString& path) const;
    // Paths of the folder `dir` of the corner matching `patterns`, name order
    // ignoring case; with `parent`, the parent folder's files follow, less
    // techmap and extract files.
    static QStringList scanFolder(const QString& dir, const QStringList& patterns, bool parent);
    QString cornerDir(const ChipPvt& pvt) const;
    // Paths of a group's file items.
    QStringList groupPaths(QTreeWidgetItem* group) const;
    // The configured program: a "$" expression evaluated.
    QString evaluated(const QString& configured) const;
    // A configured program evaluated and looked up as given, then against
    // the configuration folder; empty when not found.
    QString findProgram(const QString& configured) const;
    void critical(const QString& text, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void slotSourceItemChanged(QTreeWidgetItem* item, int column);
    void slotCurrentTestBenchChanged(const QString& path);
    void slotCurrentTestBenchModuleChanged(const QString& module);
    void slotSelectionChanged();
    void slotConsoleOutput();
    void slotProcessStarted();
    void slotProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    void init();
    void reselectTestBench(const QStringList& paths);
    // Makes `path` (`module`) the window's test bench (module); `announce`
    // tells the main window, which makes it the project's.
    void selectTestBench(const QString& path, bool announce);
    void selectTestBenchModule(const QString& module, bool announce);
    // Ticks the files the test bench needs and unticks the others, where
    // the user set no mark.
    void applyDefaultMarks();
    QTreeWidgetItem* addFileItem(QTreeWidgetItem* group, const QString& path, Qt::CheckState state);
    void clearGroup(QTreeWidgetItem* group);
    void hideEmptyGroups();
    bool startStep(int step);
    QString takeLines(ToolProcess* process, bool atEnd);
    QString simTopPath() const;

    Tools tool;
    QString currentTestBench;
    QString currentTestBenchModule;
    const ChipPvt* pvt = nullptr;
    bool pvtKnown = false;
    ProgramData* p_data = nullptr;

    QLabel* lHeader = nullptr;
    QLabel* lTestBench = nullptr;
    QLabel* lTestBenchModule = nullptr;
    QLabel* lSourceFiles = nullptr;
    QLabel* lEnableSdf = nullptr;
    QComboBox* cbTestBench = nullptr;
    QComboBox* cbTestBenchModule = nullptr;
    QTreeWidget* tSourceFiles = nullptr;
    QCheckBox* ckEnableSdf = nullptr;
    QTreeWidgetItem* itemProjectFiles = nullptr;
    QTreeWidgetItem* itemTestbenchFiles = nullptr;
    QTreeWidgetItem* itemLibraryFiles = nullptr;
    QTreeWidgetItem* itemAdditionalFiles = nullptr;
    QPlainTextEdit* teAdditionalOptions = nullptr;
    QPushButton* btnAddTestBench = nullptr;
    QPushButton* btnAddFiles = nullptr;
    QPushButton* btnRemoveFiles = nullptr;
    QPushButton* btnRun = nullptr;
    QPushButton* btnCancel = nullptr;
    bool built = false;

    // Remembered marks by path; the project group's are the user's own.
    QHash<QString, Qt::CheckState> projectMarks;
    QHash<QString, Qt::CheckState> testbenchMarks;
    QHash<QString, Qt::CheckState> libraryMarks;
    QHash<QString, Qt::CheckState> userMarks;
    QStringList libraryItemsList;
    // The project's library files listed in the library group.
    QStringList projectLibraryItems;
    QStringList needed;

    int currentStep = 0;
    QPointer<ToolProcess> process;
    QHash<QProcess*, OutputLineBuffer> pendingOutput;
    // What the running step makes in the project folder: the project's own.
    ToolOutputs outputs;
};
