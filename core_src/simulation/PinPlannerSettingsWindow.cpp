/*
 * Lets the user choose what Varlo's pin planner is started with, builds its command line and
 * passes its output on as messages. Each showing refills the boxes from the project: the category
 * picks the folder "hdl" or "synth", this fills the top files, and the chosen file fills the top
 * modules. slotRun finds the program, starts a process and closes the window. From then on the
 * process signals drive the console slots, which find the unfinished output of each process in
 * pendingOutput until it ends.
 */
#include "simulation/PinPlannerSettingsWindow.h"

#include "simulation/WindowFrame.h"

#include "config/ExternalToolData.h"
#include "config/KelProjectChip.h"
#include "flow/ToolProcess.h"
#include "foundation/ProcessLauncher.h"
#include "foundation/utils.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "resources/ProgramIcons.h"
#include "sources/SubDirectory.h"
#include "ui/DialogSeam.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// toolName marks the output and the start and end reports of a planner that runs; failureName
// marks the messages about one that could not be started.
const QString toolName = QStringLiteral("Pin Planner");
const QString failureName = QStringLiteral("Floor Planner");
// slotRun waits at most this long, 30 seconds, for the process to start.
constexpr int startTimeoutMs = 30000;
// Limit given to the output buffer of each process: 1 << 16 = 65536.
constexpr int pendingLimit = 1 << 16;

} // namespace

// init must run before updateLocale, which writes its texts into the labels, buttons and category
// box that init creates.
PinPlannerSettingsWindow::PinPlannerSettingsWindow(ProgramData* data, QWidget* parent)
    : QWidget(parent), p_data(data)
{
    init();
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(600, 200);
    if (const ProgramIcons* icons = p_data ? p_data->getIcons() : nullptr)
        setWindowIcon(QIcon(icons->PinPlanner));
    updateLocale();
}

// Builds the widgets without any text, so that updateLocale stays the one place for labels and can
// run again when the language changes.
void PinPlannerSettingsWindow::init()
{
    const ProgramIcons* icons = p_data ? p_data->getIcons() : nullptr;
    auto* mainLayout = new QGridLayout(this);
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    auto* headerWidget = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(headerWidget);
    lHeader = new QLabel(headerWidget);
    if (icons)
        lHeader->setPixmap(icons->PinPlanner.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    headerLayout->addWidget(lHeader, 0, Qt::AlignCenter);

    auto* optionsWidget = new QWidget(this);
    auto* optionsLayout = new QGridLayout(optionsWidget);
    optionsLayout->setColumnStretch(1, 1);
    auto label = [optionsWidget] {
        auto* l = new QLabel(optionsWidget);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    lCategory = label();
    lTopFile = label();
    lTopModule = label();
    lInoutFile = label();
    lMacroFile = label();
    lChip = label();
    cbCategory = new QComboBox(optionsWidget);
    cbTopFile = new QComboBox(optionsWidget);
    cbTopModule = new QComboBox(optionsWidget);
    cbInoutFile = new QComboBox(optionsWidget);
    // Editable, so that a path outside the listed files can be typed or set by the file dialog;
    // the macro box is editable for the same reason.
    cbInoutFile->setEditable(true);
    cbMacroFile = new QComboBox(optionsWidget);
    cbMacroFile->setEditable(true);
    for (QComboBox* box : {cbCategory, cbTopFile, cbTopModule, cbInoutFile, cbMacroFile})
        box->setMinimumWidth(150);
    leChip = new QLineEdit(optionsWidget);
    leChip->setReadOnly(true);
    QPalette palette = leChip->palette();
    // All three colour groups get the same grey, so the read-only chip field looks the same
    // whether the window is active, inactive or disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(Qt::gray).lighter(150));
        palette.setColor(group, QPalette::Text, QColor(Qt::darkGray));
    }
    leChip->setPalette(palette);
    btnOpenInout = new QPushButton(optionsWidget);
    btnOpenMacro = new QPushButton(optionsWidget);
    if (icons) {
        btnOpenInout->setIcon(QIcon(icons->open));
        btnOpenMacro->setIcon(QIcon(icons->open));
    }
    optionsLayout->addWidget(lCategory, 0, 0);
    optionsLayout->addWidget(cbCategory, 0, 1, 1, 4);
    optionsLayout->addWidget(lTopFile, 1, 0);
    optionsLayout->addWidget(cbTopFile, 1, 1, 1, 4);
    optionsLayout->addWidget(lTopModule, 2, 0);
    optionsLayout->addWidget(cbTopModule, 2, 1, 1, 4);
    optionsLayout->addWidget(lInoutFile, 3, 0);
    optionsLayout->addWidget(cbInoutFile, 3, 1, 1, 3);
    optionsLayout->addWidget(btnOpenInout, 3, 4);
    optionsLayout->addWidget(lMacroFile, 4, 0);
    optionsLayout->addWidget(cbMacroFile, 4, 1, 1, 3);
    optionsLayout->addWidget(btnOpenMacro, 4, 4);
    optionsLayout->addWidget(lChip, 5, 0);
    optionsLayout->addWidget(leChip, 5, 1, 1, 4);

    auto* buttonsWidget = new QWidget(this);
    auto* buttonsLayout = new QHBoxLayout(buttonsWidget);
    btnClearRun = new QPushButton(buttonsWidget);
    btnRun = new QPushButton(buttonsWidget);
    if (icons) {
        btnClearRun->setIcon(QIcon(icons->cleanRun));
        btnRun->setIcon(QIcon(icons->run));
    }
    buttonsLayout->addWidget(btnClearRun);
    buttonsLayout->addWidget(btnRun);

    mainLayout->addWidget(headerWidget, 0, 0);
    mainLayout->addWidget(WindowFrame::sunkenLine(this), 1, 0);
    mainLayout->addWidget(optionsWidget, 2, 0);
    mainLayout->addWidget(WindowFrame::sunkenLine(this), 3, 0);
    mainLayout->addWidget(buttonsWidget, 4, 0);

    // activated and textActivated are emitted for the user's choices only. Code that sets these
    // boxes itself must therefore call the slots too, as showEvent does.
    connect(cbCategory, QOverload<int>::of(&QComboBox::activated), this,
            &PinPlannerSettingsWindow::slotCbCategoryIndexChanged);
    connect(cbTopFile, QOverload<const QString&>::of(&QComboBox::textActivated), this,
            &PinPlannerSettingsWindow::slotCbTopFileChanged);
    connect(btnOpenInout, &QPushButton::clicked, this, &PinPlannerSettingsWindow::slotOpenInout);
    connect(btnOpenMacro, &QPushButton::clicked, this, &PinPlannerSettingsWindow::slotOpenMacro);
    // Both buttons lead to the same slot, which tells them apart by the sender.
    connect(btnRun, &QPushButton::clicked, this, &PinPlannerSettingsWindow::slotRun);
    connect(btnClearRun, &QPushButton::clicked, this, &PinPlannerSettingsWindow::slotRun);
}

void PinPlannerSettingsWindow::updateLocale()
{
    const Locale* t = p_data ? p_data->getLocale() : nullptr;
    if (!t)
        return;
    setWindowTitle(t->pinPlannerSettings.Header);
    lCategory->setText(t->pinPlannerSettings.Category_Label);
    lTopFile->setText(t->pinPlannerSettings.TopFile_Label);
    lTopModule->setText(t->pinPlannerSettings.TopModule_Label);
    lInoutFile->setText(t->pinPlannerSettings.InoutFile_Label);
    lMacroFile->setText(t->pinPlannerSettings.MacroFile_Label);
    lChip->setText(t->pinPlannerSettings.Chip_Label);
    // Clearing the box loses the selection, so it is kept and set again. A box that was never
    // filled gives -1, which becomes 0.
    const int index = cbCategory->currentIndex();
    cbCategory->clear();
    // The order is fixed: index 0 stands for the folder "hdl" and index 1 for "synth" wherever the
    // category is read.
    cbCategory->addItems({t->mainWindow.projectDock.Dir_Source, t->mainWindow.projectDock.Dir_Syntesized});
    cbCategory->setCurrentIndex(index < 0 ? 0 : index);
    btnRun->setText(t->buttons.Run);
    btnClearRun->setText(t->buttons.ClearRun);
}

void PinPlannerSettingsWindow::applyProjectData()
{
    slotCbCategoryIndexChanged(0);
    // setEditText changes only the shown text; the listed files stay until showEvent fills the
    // boxes again.
    cbInoutFile->setEditText(QString());
    cbMacroFile->setEditText(QString());
}

// Empty without a project or without a chip; slotRun refuses to start on an empty name.
QString PinPlannerSettingsWindow::chipName() const
{
    const ProjectData* project = ProjectData::of(p_data);
    const KelProjectChip* chip = project ? project->getKelProjectChipData() : nullptr;
    return chip ? chip->chip_name : QString();
}

// Fills the fields anew on each showing, so files added to the working folder since the last time
// appear and earlier choices in these boxes are lost.
void PinPlannerSettingsWindow::showEvent(QShowEvent* event)
{
    cbInoutFile->clear();
    cbMacroFile->clear();
    // The chip field always shows this project's chip (empty without one).
    leChip->setText(chipName());
    if (ProjectData* project = ProjectData::of(p_data)) {
        const SubDirectory* hdl = project->getSubDirectoryByName(QStringLiteral("hdl"));
        const SubDirectory* synth = project->getSubDirectoryByName(QStringLiteral("synth"));
        int category = 0;
        QString topFile;
        QString topModule;
        // A top module in "hdl" wins over one in "synth". Without either, "synth" is taken only if
        // it has files and "hdl" has none: with three sources and one netlist but no top module,
        // the category stays 0.
        if (hdl && hdl->topModule()) {
            topFile = hdl->topFilePath();
            topModule = hdl->topModuleName();
        } else if (synth && synth->topModule()) {
            category = 1;
            topFile = synth->topFilePath();
            topModule = synth->topModuleName();
        } else if (!(hdl && !hdl->files().isEmpty()) && synth && !synth->files().isEmpty()) {
            category = 1;
        }
        // The index must be set before the slot is called, because slotCbTopFileChanged, called
        // from there, reads the folder from the box and not from an argument.
        cbCategory->setCurrentIndex(category);
        slotCbCategoryIndexChanged(category);
        if (!topFile.isEmpty()) {
            // This box is not editable, so a path that is not in the list leaves the selection as
            // it is.
            cbTopFile->setCurrentText(topFile);
            // The slot empties and refills the module box, so the top module can be selected only
            // after it.
            slotCbTopFileChanged(topFile);
            if (!topModule.isEmpty())
                cbTopModule->setCurrentText(topModule);
        }
        // The blank first entry stands for no file: argumentsToStringList leaves out -p for an
        // empty text.
        cbInoutFile->addItem(QString());
        cbMacroFile->addItem(QString());
        // Only files directly in the working folder are listed, not those in folders below it;
        // others can be reached with the open buttons.
        const QDir folder(project->workingDirectory);
        for (const QString& name : folder.entryList({QStringLiteral("*.inout.tcl")}, QDir::Files))
            cbInoutFile->addItem(project->workingDirectory + QLatin1Char('/') + name);
        for (const QString& name : folder.entryList({QStringLiteral("*.macro.tcl")}, QDir::Files))
            cbMacroFile->addItem(project->workingDirectory + QLatin1Char('/') + name);
        cbInoutFile->setCurrentIndex(0);
        cbMacroFile->setCurrentIndex(0);
    }
    // Paired with endQuasiModal in closeEvent; it runs with or without a project.
    WindowFrame::beginQuasiModal(this);
    QWidget::showEvent(event);
}

// The close() calls in slotRun come through here as well, so the quasi-modal state also ends after
// a run or a failed start.
void PinPlannerSettingsWindow::closeEvent(QCloseEvent* event)
{
    WindowFrame::endQuasiModal(this);
    event->accept();
}

// Both boxes are emptied before the checks, so a missing project, an index other than 0 or 1, or a
// missing folder leaves them empty instead of showing files of the previous category.
void PinPlannerSettingsWindow::slotCbCategoryIndexChanged(int index)
{
    cbTopFile->clear();
    cbTopModule->clear();
    ProjectData* project = ProjectData::of(p_data);
    if (!project || index < 0 || index > 1)
        return;
    const SubDirectory* folder = project->getSubDirectoryByName(index == 0 ? QStringLiteral("hdl")
                                                                           : QStringLiteral("synth"));
    if (!folder)
        return;
    for (const HDLFileData* record : folder->filesDatas())
        cbTopFile->addItem(record->absoluteFilePath);
    const HDLFileData* top = project->getTopFile();
    // The project's top file is preferred if this folder lists it, else the first file. For an
    // empty folder itemText(0) is an empty string, and the module box stays empty.
    QString chosen = top && cbTopFile->findText(top->absoluteFilePath) >= 0 ? top->absoluteFilePath
                                                                             : cbTopFile->itemText(0);
    if (chosen.isEmpty())
        return;
    cbTopFile->setCurrentText(chosen);
    // Setting the text does not emit textActivated, so the modules are filled by a direct call.
    slotCbTopFileChanged(chosen);
}

// Looks the path up in the folder of the current category and lists the modules of that file; a
// path unknown there leaves the module box empty.
void PinPlannerSettingsWindow::slotCbTopFileChanged(const QString& path)
{
    cbTopModule->clear();
    ProjectData* project = ProjectData::of(p_data);
    const int index = cbCategory->currentIndex();
    if (!project || index < 0 || index > 1)
        return;
    const SubDirectory* folder = project->getSubDirectoryByName(index == 0 ? QStringLiteral("hdl")
                                                                           : QStringLiteral("synth"));
    HDLFileData* record = folder ? folder->getFileDataByPath(path) : nullptr;
    if (!record)
        return;
    QStringList names;
    for (const HdlConstruction* unit : record->modules)
        names << unit->name;
    cbTopModule->addItems(names);
    const HDLFileData* top = project->getTopFile();
    const HdlConstruction* topModule = project->getTopModule();
    // For the project's own top file the project's top module is selected, if there is one. For
    // another file the top is searched within that file alone and the first one found is taken. If
    // neither gives a name, the first module in the list stays selected.
    if (top == record) {
        if (topModule)
            cbTopModule->setCurrentText(topModule->name);
        return;
    }
    const QList<HdlConstruction*> found = ProjectData::findTopModuleInFiles({record});
    if (!found.isEmpty())
        cbTopModule->setCurrentText(found.first()->name);
}

// Puts the chosen path into the field without adding it to the list; an empty result leaves the
// field as it was. The dialog starts in the project's last folder.
void PinPlannerSettingsWindow::slotOpenInout()
{
    const ProjectData* project = ProjectData::of(p_data);
    const QString path = DialogSeam::getOpenFileName(nullptr, QStringLiteral("Select Files"),
                                                     project ? project->lastDir : QString(),
                                                     QStringLiteral("Inout (*.inout.tcl)"));
    if (!path.isEmpty())
        cbInoutFile->setEditText(path);
}

// Works as slotOpenInout does, with the macro filter and the macro field.
void PinPlannerSettingsWindow::slotOpenMacro()
{
    const ProjectData* project = ProjectData::of(p_data);
    const QString path = DialogSeam::getOpenFileName(nullptr, QStringLiteral("Select Files"),
                                                     project ? project->lastDir : QString(),
                                                     QStringLiteral("Macro (*.macro.tcl)"));
    if (!path.isEmpty())
        cbMacroFile->setEditText(path);
}

// Builds the command line of Run from the current fields, and is empty without a project. For the
// active sources a.v and b.v, top module m, chip X1 and no other files it gives -i a.v -i b.v -top
// m -c X1 -pp.
QStringList PinPlannerSettingsWindow::argumentsToStringList() const
{
    QStringList args;
    const ProjectData* project = ProjectData::of(p_data);
    if (!project)
        return args;
    // The source category passes the active HDL files of "hdl", whatever the top file box shows;
    // the other category passes just the one file chosen in that box.
    if (cbCategory->currentIndex() == 0) {
        // Only the end of the path counts, and case matters: top.sv matches, top.SV does not.
        // Being static, the expression is built once.
        static const QRegularExpression sources(QStringLiteral("\\.(v|vh|vlg|sv|svh|vhd|vhdl)$"));
        const SubDirectory* hdl = project->getSubDirectoryByName(QStringLiteral("hdl"));
        // A path that comes up twice is passed once, at its first place.
        QStringList seen;
        for (const QString& path : hdl ? hdl->getActiveFiles() : QStringList())
            if (sources.match(path).hasMatch() && !seen.contains(path)) {
                seen << path;
                args << QStringLiteral("-i") << path;
            }
    } else if (!cbTopFile->currentText().isEmpty()) {
        args << QStringLiteral("-i") << cbTopFile->currentText();
    }
    if (!cbTopModule->currentText().isEmpty())
        args << QStringLiteral("-top") << cbTopModule->currentText();
    // The cell library is passed only if the file exists at this moment, so a path left in the
    // project after the file was removed adds no argument.
    if (!project->cellsTclFile.isEmpty() && QFileInfo(project->cellsTclFile).isFile())
        args << QStringLiteral("-l") << project->cellsTclFile;
    // The inout and macro files use the same switch; the inout file goes first.
    if (!cbInoutFile->currentText().isEmpty())
        args << QStringLiteral("-p") << cbInoutFile->currentText();
    if (!cbMacroFile->currentText().isEmpty())
        args << QStringLiteral("-p") << cbMacroFile->currentText();
    // mid(1) drops the leading -pp of the Clean Run list and keeps -c with the chip; -pp then goes
    // to the end.
    args << cleanRunArguments().mid(1);
    args << QStringLiteral("-pp");
    return args;
}

// argumentsToStringList relies on -pp being the first item here, so a change of this order must be
// made there too.
QStringList PinPlannerSettingsWindow::cleanRunArguments() const
{
    return {QStringLiteral("-pp"), QStringLiteral("-c"), chipName()};
}

// The first configured tool with a matching name, compared without regard to case, decides the
// result. If its program is not found, the result is empty and the "varlo" beside this program is
// not tried instead.
QString PinPlannerSettingsWindow::varloProgram(QString* failure) const
{
    for (const ExternalToolData* tool : p_data ? p_data->__getToolsData() : QList<ExternalToolData*>()) {
        const QString name = tool->name.toLower();
        if (name != QLatin1String("varlo") && name != QLatin1String("var-lo"))
            continue;
        // Three places are offered: the entry as written, the entry under root_dir, and the same
        // under the configuration folder. With exec v, root_dir t and configDir /c these are v,
        // t/v and /c/t/v.
        const QString program =
            checkExecPath(tool->exec, tool->root_dir + QLatin1Char('/') + tool->exec,
                          absolutePath(tool->configDir + QLatin1Char('/') + tool->root_dir + QLatin1Char('/')
                                           + tool->exec,
                                       QString()));
        // The text for the message is written only on failure and only if the caller asked for it.
        if (program.isEmpty() && failure)
            *failure = tool->exec;
        return program;
    }
    // Without a configured tool the path is built from the program's folder. ".exe" is added only
    // if such a file exists; otherwise the plain path is returned unchecked, and a failed start is
    // reported by slotRun.
    QString program = absolutePath(p_data->getAppDir() + QStringLiteral("/varlo"), QString());
    if (!program.endsWith(QLatin1String(".exe")) && QFileInfo::exists(program + QStringLiteral(".exe")))
        program += QStringLiteral(".exe");
    return program;
}

// Each way out closes the window, with a message first if nothing was started. The process made
// here has no parent, so it must be released by this method or by slotProcessFinished.
void PinPlannerSettingsWindow::slotRun()
{
    // Only the Clean Run button gives the short argument list; a call from elsewhere counts as
    // Run.
    const bool clean = sender() == btnClearRun;
    // Both argument lists contain -c with the chip name, so neither kind of run can go on without
    // one.
    if (chipName().isEmpty()) {
        emit signalMessageSent(QStringLiteral("%1 -- [ERROR]: The project has no chip.").arg(failureName));
        close();
        return;
    }
    QString missing;
    const QString program = varloProgram(&missing);
    if (program.isEmpty()) {
        emit signalMessageSent(QStringLiteral("%1 -- [ERROR]: %2: %3")
                                   .arg(failureName, pocessErrorEnumToString(QProcess::FailedToStart), missing));
        emit signalMessageSent(QStringLiteral("%1 -- Process message: %2")
                                   .arg(failureName, QStringLiteral("The configured program was not found.")));
        close();
        return;
    }
    // The planner outlives the window and Stop; it is released when it ends.
    // It may outlive this program too: no temporary folder of its own, and it
    // leads a group of its own that this program's end leaves alone.
    auto* process = new ToolProcess;
    process->setOutlivesThisProgram(true);
    // Error output is merged into standard output, because only readyReadStandardOutput is
    // connected.
    process->setProcessChannelMode(QProcess::MergedChannels);
    const ProjectData* project = ProjectData::of(p_data);
    process->setWorkingDirectory(project ? project->workingDirectory : QString());
    // Connected before the start, so that the started signal and the first output are not missed.
    connect(process, &QProcess::readyReadStandardOutput, this, &PinPlannerSettingsWindow::slotConsoleOutput);
    connect(process, &QProcess::started, this, &PinPlannerSettingsWindow::slotProcessStarted);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &PinPlannerSettingsWindow::slotProcessFinished);
    // The entry must exist before output arrives: slotConsoleOutput returns without reading when
    // it finds none for the process.
    pendingOutput.insert(process, OutputLineBuffer(pendingLimit));
    p_data->processLauncher()->start(*process, program, clean ? cleanRunArguments() : argumentsToStringList());
    // This blocks the window until the process has started, has failed or the time is up.
    if (!process->waitForStarted(startTimeoutMs)) {
        emit signalMessageSent(QStringLiteral("%1 -- [ERROR]: %2: %3")
                                   .arg(failureName, pocessErrorEnumToString(process->error()), program));
        emit signalMessageSent(QStringLiteral("%1 -- Process message: %2").arg(failureName, process->errorString()));
        // A process that fails to start emits no finished signal, so its buffer and the object are
        // released here and not in slotProcessFinished.
        pendingOutput.remove(process);
        process->deleteLater();
    } else {
        // Closing the input lets the planner see the end of its input instead of waiting for data.
        process->closeWriteChannel();
    }
    // Closing the window does not cut the connections; output is still reported as long as the
    // window object exists.
    close();
}

// Runs on new output and once more from slotProcessFinished. In both cases sender() is the
// process, since a direct call inside a slot keeps the sender.
void PinPlannerSettingsWindow::slotConsoleOutput()
{
    auto* process = qobject_cast<QProcess*>(sender());
    auto it = process ? pendingOutput.find(process) : pendingOutput.end();
    if (it == pendingOutput.end())
        return;
    it->append(process->readAllStandardOutput());
    const bool atEnd = process->state() == QProcess::NotRunning;
    // The flag is true once the process has ended or the buffer has passed its limit, so that text
    // is not held back when no more will come or too much has gathered. An empty chunk sends no
    // message.
    const QByteArray chunk = it->take(atEnd || it->overLimit());
    if (!chunk.isEmpty())
        emit signalMessageSent(WindowFrame::prefixedLines(chunk, toolName + QStringLiteral(": ")));
}

// Lists the arguments one to a line: a Clean Run for chip X1 shows -pp, -c and X1 on three lines.
void PinPlannerSettingsWindow::slotProcessStarted()
{
    auto* process = qobject_cast<QProcess*>(sender());
    if (!process)
        return;
    emit signalMessageSent(QStringLiteral("%1 -- [STARTING]\nProgram: %2\nArguments: \n%3\n")
                               .arg(toolName, process->program(), process->arguments().join(QLatin1Char('\n'))));
}

void PinPlannerSettingsWindow::slotProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // Cast to ToolProcess and not to QProcess, because the end report is made by that class.
    auto* process = qobject_cast<ToolProcess*>(sender());
    if (!process)
        return;
    // The remaining output must be read while the buffer is still in pendingOutput, and before the
    // end report, so that the report comes last in the console.
    slotConsoleOutput();
    pendingOutput.remove(process);
    emit signalMessageSent(process->endReport(toolName, exitCode, exitStatus) + QLatin1Char('\n'));
    // deleteLater, because the process is still emitting the signal that led here and must not be
    // deleted at once.
    process->deleteLater();
}
