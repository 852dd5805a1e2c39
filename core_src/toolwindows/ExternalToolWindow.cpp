/*
 * Turns a configured tool into a window of option rows and runs the tool from it. A change in a
 * row rebuilds the call preview; a start collects the arguments from the rows, looks for the
 * program, launches a child process and closes the window without waiting for the tool to end.
 * Output passes through a line buffer kept per process in pendingOutput, and a process without an
 * entry there is ignored by the output slots. The rows must be backed up when the window opens,
 * since cancelling restores that backup.
 */
#include "toolwindows/ExternalToolWindow.h"

#include "config/ExternalToolData.h"
#include "config/OptionsGroup.h"
#include "config/ToolOption.h"
#include "foundation/ChildProcess.h"
#include "foundation/ProcessLauncher.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "options/ToolOptionWidget.h"
#include "programdata/ConfigExpressions.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "project/ProjectSession.h"
#include "resources/ProgramIcons.h"
#include "toolwindows/WindowSupport.h"
#include "ui/WidgetHelpers.h"
#include "ui/messageBox.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QFrame* sunkenLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Output without a line break is passed on once it grows this large.
constexpr int kMaxPendingOutput = 1 << 20;

} // namespace

ExternalToolWindow::ExternalToolWindow(ExternalToolData* data, ProgramData* programData, QWidget* parent)
    : QWidget(parent), externalToolData(data), parentWidget(parent), p_data(programData),
      session(ProjectSession::of(programData))
{
    // The four parts are created first, because the grid below places the widgets they make.
    initHeader();
    initOptions();
    initCallString();
    initButtons();

    layoutMain = new QGridLayout(this);
    layoutMain->setContentsMargins(0, 0, 0, 0);
    layoutMain->setSpacing(0);
    layoutMain->addWidget(headerWidget, 0, 0);
    layoutMain->addWidget(sunkenLine(this), 1, 0);
    layoutMain->addWidget(optionsWidget, 2, 0);
    layoutMain->addWidget(sunkenLine(this), 3, 0);
    layoutMain->addWidget(teCallString, 4, 0);
    layoutMain->addWidget(sunkenLine(this), 5, 0);
    layoutMain->addWidget(buttonsWidget, 6, 0);

    setWindowTitle(externalToolData->showing_name);
    setWindowIcon(iconFromFile(absolutePath(externalToolData->icon, externalToolData->configDir)));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(600, 200);
}

ExternalToolWindow::~ExternalToolWindow()
{
    // Tools still running end on their own time, with nothing to report to.
    for (QProcess* process : pendingOutput.keys())
        ChildProcess::release(process);
    // From here on the output slots find no entry for a process and return early.
    pendingOutput.clear();
    // the rows refer to the additional option until they are gone
    qDeleteAll(options);
    // Left to their parent widget, the rows would be deleted in the QWidget destructor, when
    // additionalOption has already been destroyed as a member.
    options.clear();
}

// ---- Construction -----------------------------------------------------------

void ExternalToolWindow::initHeader()
{
    headerWidget = new QWidget(this);
    layoutHeader = new QVBoxLayout(headerWidget);
    const ExternalToolData& tool = *externalToolData;
    if (!tool.icon.isEmpty()) {
        labelIcon = new QLabel(headerWidget);
        const QPixmap picture = pictureFromFile(absolutePath(tool.icon, tool.configDir));
        // An unreadable picture leaves an empty label in the layout. A readable one is stretched
        // to 128 by 128 whatever its proportions, so a 64 by 32 icon comes out square.
        if (!picture.isNull())
            labelIcon->setPixmap(picture.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        layoutHeader->addWidget(labelIcon, 4, Qt::AlignHCenter);
    }
    if (!tool.showing_name.isEmpty()) {
        label = new QLabel(tool.showing_name, headerWidget);
        layoutHeader->addWidget(label, 4, Qt::AlignHCenter);
    }
    // Both labels stay null for a tool without a description, which is why updateLocale() tests
    // them.
    if (!tool.description.isEmpty()) {
        labelDescription = new QLabel(textsOf(p_data).externalTool.description, headerWidget);
        layoutHeader->addWidget(labelDescription, 1, Qt::AlignLeft);
        labelDescriptionText = new QLabel(tool.description, headerWidget);
        labelDescriptionText->setAlignment(Qt::AlignJustify);
        labelDescriptionText->setWordWrap(true);
        layoutHeader->addWidget(labelDescriptionText, 0);
    }
}

// Creates the row, places it and connects its changes to the preview. A group's box is made when
// its first option arrives, so boxes stand in order of first use: options with the groups A, none,
// A give box A holding two rows, followed by the plain row.
ToolOptionWidget* ExternalToolWindow::addRow(ToolOption* option, bool grouped)
{
    auto* row = new ToolOptionWidget(option, p_data, optionsWidget, ToolOptionWidget::DefaultType);
    const QString group = grouped ? option->option_group : QString();
    if (group.isEmpty()) {
        layoutOptions->addWidget(row);
    } else if (QVBoxLayout* layout = groupLayouts.value(group)) {
        layout->addWidget(row);
    } else {
        auto* box = new QGroupBox(group, optionsWidget);
        box->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(1, 1, 1, 1);
        boxLayout->setSpacing(1);
        boxLayout->addWidget(row);
        layoutOptions->addWidget(box);
        groupBoxes.insert(group, box);
        groupLayouts.insert(group, boxLayout);
    }
    // The order of this list, not the placement in boxes, is the order of the arguments in a run.
    options.append(row);
    // The slot name has two overloads, so each connection must pick one by its parameter type.
    connect(row, &ToolOptionWidget::signalValueChanged, this,
            QOverload<const QString&>::of(&ExternalToolWindow::slotOptionDataChanged));
    connect(row, &ToolOptionWidget::signalStateChanged, this,
            QOverload<int>::of(&ExternalToolWindow::slotOptionDataChanged));
    return row;
}

void ExternalToolWindow::initOptions()
{
    optionsWidget = new QWidget(this);
    layoutOptions = new QVBoxLayout(optionsWidget);
    for (ToolOption* option : externalToolData->options)
        addRow(option, true);
    for (QGroupBox* box : groupBoxes)
        box->resize(box->minimumSizeHint());

    // One more string option goes after the configured ones, so its pieces come last in the call.
    // The window owns this option itself, because it is not in externalToolData->options.
    additionalOption = std::make_unique<ToolOption>();
    additionalOption->data_type = QStringLiteral("string");
    additionalOption->desc_short_eng = QStringLiteral("Additional options");
    additionalOption->desc_short_rus = QString::fromUtf8("Дополнительные опции");
    additionalOption->without_signature = QStringLiteral("1");
    additionalOption->is_static = QStringLiteral("0");
    addRow(additionalOption.get(), false);

    ToolOptionWidget::alignLabels(options);
    // Dependencies are resolved only now, because each row is handed the complete list, including
    // rows added after it.
    for (ToolOptionWidget* row : options)
        row->updateDependencies(options);
    layoutOptions->setContentsMargins(3, 3, 3, 3);
    layoutOptions->setSpacing(3);
}

void ExternalToolWindow::initCallString()
{
    teCallString = new QTextEdit(this);
    teCallString->setReadOnly(true);
    // The configured call string shows only while the preview is empty; updateCallString() covers
    // it with the real call.
    teCallString->setPlaceholderText(externalToolData->callString);
    QPalette palette = teCallString->palette();
    // All three colour groups are set, so that the preview keeps its grey look while the window is
    // inactive or disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(Qt::gray).lighter(150));
        palette.setColor(group, QPalette::Text, Qt::darkGray);
    }
    teCallString->setPalette(palette);
}

void ExternalToolWindow::initButtons()
{
    buttonsWidget = new QWidget(this);
    layoutButtons = new QHBoxLayout(buttonsWidget);
    const Locale& texts = textsOf(p_data);
    btnReset = new QPushButton(iconOf(p_data, &ProgramIcons::setToDefaults), texts.buttons.SetToDefaults, buttonsWidget);
    btnCleanStart = new QPushButton(iconOf(p_data, &ProgramIcons::cleanRun), texts.buttons.ClearRun, buttonsWidget);
    btnStart = new QPushButton(iconOf(p_data, &ProgramIcons::run), texts.buttons.Run, buttonsWidget);
    layoutButtons->addWidget(btnReset);
    layoutButtons->addWidget(btnCleanStart);
    layoutButtons->addWidget(btnStart);
    connect(btnReset, &QPushButton::clicked, this, &ExternalToolWindow::slotReset);
    connect(btnCleanStart, &QPushButton::clicked, this, &ExternalToolWindow::slotCleanStart);
    connect(btnStart, &QPushButton::clicked, this, &ExternalToolWindow::slotStart);
}

// ---- Argument lists ---------------------------------------------------------

QStringList ExternalToolWindow::collect(const QList<ToolOptionWidget*>& rows, bool joinByOption, bool userForm) const
{
    // Rows without pieces are skipped and empty pieces dropped. The pieces "-o", "" and "a b" of
    // one row become the single entry "-o a b" when joined, or the two entries "-o" and "a b" when
    // not. Only the second form suits a process, since the space inside "a b" must not separate
    // arguments.
    QStringList out;
    for (const ToolOptionWidget* row : rows) {
        const QStringList pieces = userForm ? row->toUserCallString() : row->toCallString();
        if (pieces.isEmpty())
            continue;
        QStringList kept;
        for (const QString& piece : pieces) {
            if (!piece.isEmpty())
                kept << piece;
        }
        // A row whose pieces are all empty still adds one empty entry when joined, but adds
        // nothing when the pieces are kept apart.
        if (joinByOption)
            out << kept.join(QLatin1Char(' '));
        else
            out << kept;
    }
    return out;
}

// Picks the rows that take part in a clean run, in their usual order. The flag is text, and
// toInt() gives 0 for empty or non-numeric text, so an option without a number there is left out.
// The additional option is excluded whatever its flag says.
QList<ToolOptionWidget*> ExternalToolWindow::cleanRunRows() const
{
    QList<ToolOptionWidget*> rows;
    for (ToolOptionWidget* row : options) {
        const ToolOption* option = row->getToolOption();
        if (option && option != additionalOption.get() && option->add_to_clear_run.toInt() != 0)
            rows << row;
    }
    return rows;
}

QStringList ExternalToolWindow::toStringList(bool joinByOption) const
{
    return collect(options, joinByOption, false);
}

QStringList ExternalToolWindow::toClearRunStringList(bool joinByOption) const
{
    return collect(cleanRunRows(), joinByOption, false);
}

// Differs from toStringList() only in asking each row for its user form of the call; the filtering
// and joining are the same.
QStringList ExternalToolWindow::toUserStringList(bool joinByOption) const
{
    return collect(options, joinByOption, true);
}

// Rebuilds the whole preview from the program and the rows: exec "tool" with the pieces "-v" in
// one row and "-o", "x" in the next gives "tool -v -o x". The text is for reading only. start()
// asks the rows again instead of splitting this line, so a value with spaces remains one argument.
void ExternalToolWindow::updateCallString()
{
    QString text = externalToolData->exec;
    for (const ToolOptionWidget* row : options) {
        const QStringList pieces = row->toCallString();
        if (!pieces.isEmpty())
            text += QLatin1Char(' ') + pieces.join(QLatin1Char(' '));
    }
    teCallString->setPlainText(text);
}

QString ExternalToolWindow::callStringPreview() const
{
    return teCallString->toPlainText();
}

// Copies the state and value stored in each option into its row. The state is text, and only a
// non-zero number counts as on.
void ExternalToolWindow::applyProjectData()
{
    for (ToolOptionWidget* row : options) {
        const ToolOption* option = row->getToolOption();
        row->setData(option->state.toInt() != 0, option->value);
    }
}

// Offers the list to the rows whose option has one of the given data types and leaves the others
// alone. Each port setter below names two types, a plain one and its "_list" partner, so
// setInputs() reaches both input_ports and input_ports_list.
void ExternalToolWindow::setListFor(const QStringList& dataTypes, const QStringList& list)
{
    for (ToolOptionWidget* row : options) {
        if (dataTypes.contains(row->getToolOption()->data_type))
            row->setComboList(list);
    }
}

void ExternalToolWindow::setInputs(const QStringList& list)
{
    setListFor({QStringLiteral("input_ports"), QStringLiteral("input_ports_list")}, list);
}

void ExternalToolWindow::setOutputs(const QStringList& list)
{
    setListFor({QStringLiteral("output_ports"), QStringLiteral("output_ports_list")}, list);
}

void ExternalToolWindow::setInouts(const QStringList& list)
{
    setListFor({QStringLiteral("inout_ports"), QStringLiteral("inout_ports_list")}, list);
}

void ExternalToolWindow::setClocks(const QStringList& list)
{
    setListFor({QStringLiteral("clock_ports"), QStringLiteral("clock_ports_list")}, list);
}

void ExternalToolWindow::setIOs(const QStringList& list)
{
    setListFor({QStringLiteral("all_ports"), QStringLiteral("all_ports_list")}, list);
}

// ---- Texts ------------------------------------------------------------------

void ExternalToolWindow::updateLocale()
{
    const Locale& texts = textsOf(p_data);
    // Language 1 selects the Russian texts; any other value falls back to the main description and
    // group titles.
    const bool russian = texts.currentLanguage() == 1;
    if (labelDescription)
        labelDescription->setText(texts.externalTool.description);
    if (labelDescriptionText)
        labelDescriptionText->setText(russian ? externalToolData->description_alt : externalToolData->description);
    for (ToolOptionWidget* row : options)
        row->updateLocale();
    // Texts in another language have other widths, so the labels must be aligned again after the
    // change.
    ToolOptionWidget::alignLabels(options);
    if (p_data) {
        // Boxes are stored under the group's name rather than its visible title, so they are still
        // found after a title has been translated. Groups with no option in this window have no
        // box and are skipped.
        for (const OptionsGroup* group : p_data->getOptionsGroups()) {
            if (QGroupBox* box = groupBoxes.value(group->name))
                box->setTitle(russian ? group->shown_name_rus : group->shown_name);
        }
    }
    // each tool window keeps its tool's name as its title
    setWindowTitle(externalToolData->showing_name);
    btnReset->setText(texts.buttons.SetToDefaults);
    btnCleanStart->setText(texts.buttons.ClearRun);
    btnStart->setText(texts.buttons.Run);
}

// ---- Opening and closing ----------------------------------------------------

void ExternalToolWindow::prepareRows()
{
    // Sets the starting point for an edit. The backup is what Cancel and the answer No return to,
    // and the changed flag is cleared last, so that nothing done by the variant refresh counts as
    // an edit by the user.
    for (ToolOptionWidget* row : options) {
        row->makeBackup();
        row->slotUpdateVariants(QString());
        row->setDataChanged(false);
    }
}

// A tool with a non-zero direct_call runs at once, without its window. showEvent() does not happen
// in that case, so the rows are prepared here before the start.
void ExternalToolWindow::slotOpen()
{
    if (externalToolData->direct_call.toInt() == 0) {
        show();
        return;
    }
    prepareRows();
    slotStart();
}

void ExternalToolWindow::showEvent(QShowEvent* event)
{
    prepareRows();
    updateCallString();
    if (parentWidget) {
        const QRect parent = parentWidget->frameGeometry();
        const QRect own = frameGeometry();
        // Centres the window over its parent, frames included. With a parent from x = 100 to 899
        // and a window 600 wide, this gives 499 - 299 = 200.
        move((parent.left() + parent.right()) / 2 - (own.right() - own.left()) / 2,
             (parent.top() + parent.bottom()) / 2 - (own.bottom() - own.top()) / 2);
        // Keeps the user out of the parent while this window is open; finishClose() must enable it
        // again.
        parentWidget->setEnabled(false);
    }
    // Disabling the parent disables its children too, this window among them. A child that is a
    // window can be enabled on its own, but only after the parent has been disabled, so this line
    // must stay behind that step.
    setEnabled(true);
    QWidget::showEvent(event);
}

// Called wherever closeEvent() accepts: it hands control back to the parent and saves the project.
// Rows that should lose their edits must therefore be restored before this call.
void ExternalToolWindow::finishClose()
{
    if (parentWidget)
        parentWidget->setEnabled(true);
    // without an open project there is no file to write
    ProjectData* project = session ? session->project() : nullptr;
    if (project && !project->fullPath.isEmpty())
        project->save();
}

void ExternalToolWindow::closeEvent(QCloseEvent* event)
{
    bool changed = false;
    for (const ToolOptionWidget* row : options)
        changed = changed || row->isDataChanged();
    // A close that comes from a start or from slotCancel() asks nothing. The flag is cleared at
    // once, so that the next close by the title bar asks again when a row has changed.
    if (closeByButton || !changed) {
        closeByButton = false;
        event->accept();
        finishClose();
        return;
    }
    const Locale& texts = textsOf(p_data);
    const int answer = messageBox(this, QMessageBox::Question, texts.messages.Question,
                                  texts.messages.Question_OptionsChangedSaveChanges, texts.buttons.Yes,
                                  texts.buttons.No, texts.buttons.Cancel);
    // The answers count the buttons from 0. Yes keeps the edits, No puts the backup back first,
    // and both then save the project through finishClose().
    if (answer == 0 || answer == 1) {
        if (answer == 1) {
            for (ToolOptionWidget* row : options)
                row->applyBackup();
        }
        event->accept();
        finishClose();
        return;
    }
    // Cancel: the window stays, and the unconfirmed edits stay out of the
    // project file
    event->ignore();
}

void ExternalToolWindow::slotReset()
{
    for (ToolOptionWidget* row : options)
        row->setToDefaults();
}

// The backup is restored before close(), because closing saves the project. The flag keeps
// closeEvent() from asking about edits that are being dropped anyway.
void ExternalToolWindow::slotCancel()
{
    closeByButton = true;
    for (ToolOptionWidget* row : options)
        row->applyBackup();
    close();
}

// The argument is not needed, since the preview is read afresh from all rows; the overload below
// works the same way.
void ExternalToolWindow::slotOptionDataChanged(const QString&)
{
    updateCallString();
}

void ExternalToolWindow::slotOptionDataChanged(int)
{
    updateCallString();
}

// ---- Running ----------------------------------------------------------------

QString ExternalToolWindow::workingDirectory() const
{
    // An empty result leaves the process in the program's own working directory. That is the
    // outcome for a tool without a working_dir and for a $ expression without a usable value.
    const ExternalToolData& tool = *externalToolData;
    if (tool.working_dir.isEmpty())
        return QString();
    if (!tool.working_dir.startsWith(QLatin1Char('$')))
        return absolutePath(tool.working_dir, tool.configDir);
    const QString value = p_data ? p_data->expressions().getValue(tool.working_dir) : QString();
    // The evaluator's error word is treated like an empty value, as it would otherwise be taken
    // for a folder name.
    if (value.isEmpty() || value == QLatin1String("INCORRECT_COMMAND"))
        return QString();
    return absolutePath(value, tool.configDir);
}

QStringList ExternalToolWindow::programCandidates(bool cleanRun) const
{
    const ExternalToolData& tool = *externalToolData;
    // A relative location is taken in the configuration's folder, never in
    // whatever folder the program happens to run in.
    auto located = [&tool](const QString& path) {
        // Empty paths, absolute paths and bare names pass through unchanged. With configDir /cfg,
        // "bin/tool" becomes /cfg/bin/tool, while "tool" stays "tool".
        if (path.isEmpty() || !path.contains(QLatin1Char('/')) || !QFileInfo(path).isRelative())
            return path;
        return QDir::cleanPath(QDir(tool.configDir).filePath(path));
    };
    const QString rootExec = tool.root_dir.isEmpty() ? tool.exec : tool.root_dir + QLatin1Char('/') + tool.exec;
    // For a relative root_dir this is the same place as the located rootExec. The two differ for
    // an absolute one: root_dir /opt and exec tool give /opt/tool there and /cfg/opt/tool here.
    const QString configExec =
        QDir::cleanPath(tool.configDir + QLatin1Char('/') + tool.root_dir + QLatin1Char('/') + tool.exec);
    // A clean run puts the plain exec first, while a normal run leaves it as the last resort after
    // the two locations built with root_dir.
    if (cleanRun)
        return {located(tool.exec), located(rootExec), located(configExec)};
    return {located(rootExec), located(configExec), located(tool.exec)};
}

void ExternalToolWindow::slotStart()
{
    start(false);
}

void ExternalToolWindow::slotCleanStart()
{
    start(true);
}

// Carries out one run and closes the window whether or not the tool could be started; failures are
// reported as messages. Each call has its own process and output buffer, so a new run does not
// disturb one that is still going.
void ExternalToolWindow::start(bool cleanRun)
{
    // Set before both calls of close() below, so that starting a tool with edited options does not
    // raise the question about saving; the edits are kept.
    closeByButton = true;
    const QString name = externalToolData->showing_name;
    const QStringList candidates = programCandidates(cleanRun);
    const QString program = checkExecPath(candidates.at(0), candidates.at(1), candidates.at(2));
    if (program.isEmpty()) {
        const QString rootExec = externalToolData->root_dir.isEmpty()
                                     ? externalToolData->exec
                                     : externalToolData->root_dir + QLatin1Char('/') + externalToolData->exec;
        emit signalMessageSent(QStringLiteral("%1 -- [ERROR]: File not found: %2").arg(name, rootExec));
        close();
        return;
    }

    auto* process = new ChildProcess(this);
    const QString folder = workingDirectory();
    if (!folder.isEmpty())
        process->setWorkingDirectory(folder);
    // The tool's error output joins its standard output, so one buffer per process is enough and
    // the two keep their order.
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyReadStandardOutput, this, &ExternalToolWindow::slotConsoleOutput);
    connect(process, &QProcess::readyReadStandardError, this, &ExternalToolWindow::slotConsoleOutputError);
    connect(process, &QProcess::started, this, &ExternalToolWindow::slotProcessStarted);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &ExternalToolWindow::slotProcessFinished);
    // The entry must exist before the launch, because the output slots ignore a process they
    // cannot find here.
    pendingOutput.insert(process, OutputLineBuffer(kMaxPendingOutput));

    const QStringList arguments = cleanRun ? toClearRunStringList(false) : toStringList(false);
    ProcessLauncher* launcher = p_data ? p_data->processLauncher() : nullptr;
    if (launcher)
        launcher->start(*process, program, arguments);
    else
        process->start(program, arguments);
    // Blocks for at most 30 seconds. A process that fails to start never emits finished(), so
    // slotProcessFinished() would not clean up after it; its entry and the object are removed here
    // instead.
    if (!process->waitForStarted(30000)) {
        emit signalMessageSent(QStringLiteral("%1 -- [ERROR]: %2: %3")
                                   .arg(name, pocessErrorEnumToString(process->error()), process->program()));
        emit signalMessageSent(QStringLiteral("%1 -- Process message: %2").arg(name, process->errorString()));
        pendingOutput.remove(process);
        process->deleteLater();
    }
    close();
}

// Looks at the state of each process instead of the size of the hash, because the entry of a
// process that has just ended remains until slotProcessFinished() removes it.
int ExternalToolWindow::runningProcesses() const
{
    int running = 0;
    for (auto it = pendingOutput.constBegin(); it != pendingOutput.constEnd(); ++it) {
        if (it.key()->state() != QProcess::NotRunning)
            ++running;
    }
    return running;
}

// Puts the tool's name before each line: for a tool shown as Synth, the lines "a" and "b" become
// "Synth: a" and "Synth: b". Trimming removes the final line break, which would otherwise add a
// line with nothing but the prefix. It also strips the indent of the first line.
QString ExternalToolWindow::consoleLines(const QString& text) const
{
    const QString prefix = externalToolData->showing_name + QStringLiteral(": ");
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    return prefix + lines.join(QLatin1Char('\n') + prefix);
}

// The process must have an entry, since the result of find() is used without a test; both callers
// check this first.
QString ExternalToolWindow::takeOutputLines(QProcess* process, bool atEnd)
{
    OutputLineBuffer& pending = pendingOutput.find(process).value();
    pending.append(process->readAllStandardOutput());
    const QByteArray complete = pending.take(atEnd);
    // A null string means there is nothing to report yet. The callers can rely on isNull(),
    // because text from consoleLines() contains at least the prefix.
    if (complete.isEmpty())
        return QString();
    // Decoding waits until the buffer hands out its bytes, so a UTF-8 character split between two
    // reads within a line is put together first.
    return consoleLines(QString::fromUtf8(complete));
}

void ExternalToolWindow::slotConsoleOutput()
{
    // Several runs can share this slot, so the sender tells whose output is waiting.
    auto* process = qobject_cast<QProcess*>(sender());
    if (!process || !pendingOutput.contains(process))
        return;
    const QString message = takeOutputLines(process, false);
    if (!message.isNull())
        emit signalMessageSent(message);
}

// The channels are merged, so this signal is served by reading standard output as well.
void ExternalToolWindow::slotConsoleOutputError()
{
    slotConsoleOutput();
}

void ExternalToolWindow::slotProcessStarted()
{
    auto* process = qobject_cast<QProcess*>(sender());
    if (!process)
        return;
    QString message = externalToolData->showing_name + QStringLiteral(" -- [STARTING]\n") + QStringLiteral("Program: ")
                      + process->program() + QLatin1Char('\n');
    if (!process->arguments().isEmpty())
        message += QStringLiteral("Arguments: \n") + toStringList(true).join(QLatin1Char('\n'));
    message += QLatin1Char('\n');
    emit signalMessageSent(message);
}

void ExternalToolWindow::slotProcessFinished(int code, QProcess::ExitStatus)
{
    auto* process = qobject_cast<QProcess*>(sender());
    // The remaining output, including a last line without a line break, is sent before the closing
    // message, so the result stands below everything the tool printed.
    if (process && pendingOutput.contains(process)) {
        const QString rest = takeOutputLines(process, true);
        if (!rest.isNull())
            emit signalMessageSent(rest);
        pendingOutput.remove(process);
        // The process is the sender of the signal being handled, so it may not be deleted
        // directly; deleteLater() waits for the event loop.
        process->deleteLater();
    }
    // The exit code picks the word: 0 gives OK, StoppedExitCode gives STOPPED, and any other code,
    // such as 3, gives ERROR with an added line "Code: 3".
    QString state = QStringLiteral("ERROR");
    if (code == 0)
        state = QStringLiteral("OK");
    else if (code == StoppedExitCode)
        state = QStringLiteral("STOPPED");
    QString message = QLatin1Char('\n') + externalToolData->showing_name + QStringLiteral(" -- [%1]\n").arg(state);
    if (state == QLatin1String("ERROR"))
        message += QStringLiteral("\nCode: %1").arg(code);
    message += QLatin1Char('\n');
    emit signalMessageSent(message);
}
