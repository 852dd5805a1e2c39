/*
 * Shows one of four views at a time and sorts tool output into them. Printed text goes whole to
 * the output editor and to logText, which getOutput and saveLog read; lines that match a kind
 * pattern are copied to errAndWarnOutput and, while printErrors is set, sent on one by one through
 * signalErrorMessage to the message list. The index of combSelectWid decides the visible view:
 * code that wants another view changes the index, and slotCurrentWidChanged swaps the widget in
 * the grid. The Tcl console is borrowed from the process, so the panel hands it back when it dies.
 */
#include "consolepanel/ConsoleWidget.h"

#include "consolepanel/ErrorsWidget.h"
#include "console/qtclconsole.h"
#include "console/tclnotify.h"
#include "editor/SCodeEditor.h"
#include "foundation/AtomicFileWriter.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "programdata/QueryCommands.h"
#include "programdata/UserData.h"
#include "resources/ProgramIcons.h"
#include "ui/messageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include "flow/ToolMessageParser.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>

namespace {

// Kinds of lines copied out of the output, tried in order: notes, errors,
// warnings, run started, succeeded, stopped. A keyword closed by "]" (the
// flow's own " -- [OK]" lines) does not count; "-error" (an option) neither.
const QList<QRegularExpression>& selectedLinePatterns()
{
    // Built on the first call and kept, so the expressions are not created again for each printed
    // line.
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> list;
        // Word bounds on both sides keep longer words out: "2 errors found" matches, "error_count"
        // does not, because the underscore counts as a word character.
        for (const char* p : {
                 "(^|\\b)((note(s)?)|(inf(o)?(rmation)?(s)?))(\\b|$)(?! ?\\])",
                 "(?<!-)(^|\\b)((err(or)?(s)?)|(fatal(s)?))(\\b|$)(?! ?\\])",
                 "(^|\\b)((warning(s)?)|(wrn))(\\b|$)(?! ?\\])",
                 "(^|\\b)starting(\\b|$)(?! ?\\])",
                 "(^|\\b)ok(\\b|$)(?! ?\\])",
                 "(^|\\b)stopped(\\b|$)(?! ?\\])",
             })
            list << QRegularExpression(QLatin1String(p), QRegularExpression::CaseInsensitiveOption);
        return list;
    }();
    return patterns;
}

// Answers only whether the line is copied, not of which kind it is; for the message list the kind
// is settled later, by the parser in ErrorsWidget::slotAddMessage.
bool isSelectedLine(const QString& line)
{
    // Asked first and apart from the patterns: such a line is kept even if it holds none of the
    // keywords.
    if (ToolMessageParser::isUnmarkedVhdlError(line))
        return true;
    for (const QRegularExpression& pattern : selectedLinePatterns())
        if (pattern.match(line).hasMatch())
            return true;
    return false;
}

// Adds a line break only where one is missing, so "a" and "a\n" both give "a\n"; empty text
// becomes a blank line.
QString withLineEnd(QString text)
{
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}

} // namespace

// Leaves the view pointers at their null defaults; printText, clearAll, updateLocale and others
// test for that and return early.
ConsoleWidget::ConsoleWidget(QWidget* parent) : QWidget(parent)
{
}

// The program data and its locale must exist, as both are used here without a test; user data and
// icons may be null.
ConsoleWidget::ConsoleWidget(ProgramData* pd, QWidget* parent) : QWidget(parent), programData(pd)
{
    const QFont font = programData->getUserData() ? programData->getUserData()->getConsoleFont() : QFont();
    consoleOutput = new SCodeEditor(this, true);
    consoleOutput->setFont(font);
    errAndWarnOutput = new SCodeEditor(this, true);
    errAndWarnOutput->setFont(font);

    // Tool messages reach this list as single lines, which it parses itself. The filter signal
    // goes to both lists, so one set of buttons filters them together.
    outputErrorsWidget = new ErrorsWidget(this, programData);
    connect(this, &ConsoleWidget::signalErrorMessage, outputErrorsWidget, &ErrorsWidget::slotAddMessage);
    connect(outputErrorsWidget, &ErrorsWidget::signalOpenError, this, &ConsoleWidget::signalOpenError);
    connect(this, &ConsoleWidget::signalFilterChanged, outputErrorsWidget, &ErrorsWidget::slotSetFilter);

    codeAnalysisWidget = new ErrorsWidget(this, programData);
    printErrors = true;
    // Qt calls the slots in the order they were connected: the rows are added first, and when the
    // next slot then switches the view, the button counts already include them.
    connect(this, &ConsoleWidget::signalAddLinterErrors, codeAnalysisWidget, &ErrorsWidget::slotAddLinterMessages);
    connect(this, &ConsoleWidget::signalAddLinterErrors, this, &ConsoleWidget::slotLinterErrorsAdded);
    connect(this, &ConsoleWidget::signalAnalysisStarted, codeAnalysisWidget, &ErrorsWidget::slotAnalysisStarted);
    connect(this, &ConsoleWidget::signalAnalysisFinished, codeAnalysisWidget, &ErrorsWidget::slotAnalysisFinished);
    connect(codeAnalysisWidget, &ErrorsWidget::signalOpenError, this, &ConsoleWidget::signalOpenError);
    connect(this, &ConsoleWidget::signalFilterChanged, codeAnalysisWidget, &ErrorsWidget::slotSetFilter);

    // Has to run before the views are hidden and the font is set below, since both steps use
    // consoleTcl.
    initTcl();

    const Locale* texts = programData->getLocale();
    const ProgramIcons* icons = programData->getIcons();
    combSelectWid = new QComboBox(this);
    const auto& dock = texts->mainWindow.consoleDoc;
    // The order must follow OutputType, because the index is used directly as the view number:
    // entry 2 is Analyze, entry 3 TclConsole.
    combSelectWid->addItems({dock.Tab_Output, dock.Tab_OutputErrors, dock.Tab_ErrorsList, dock.Tab_TclConcole});
    // Never narrower than its longest text: a narrow dock must not cut the
    // view names short.
    combSelectWid->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combSelectWid->setSizePolicy(QSizePolicy::Minimum, combSelectWid->sizePolicy().verticalPolicy());
    // Connected after the box is filled, since the first entry of an empty box already moves the
    // index from -1 to 0 while the filter buttons do not exist yet.
    connect(combSelectWid, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConsoleWidget::slotCurrentWidChanged);

    // Buttons start checked to agree with the lists, whose filter at first lets all four kinds
    // through. The member pointer chooses the icon, and without icons only the count is shown.
    auto filterButton = [this, icons](const char* objectName, QPixmap ProgramIcons::*icon) {
        auto* button = new QPushButton(this);
        button->setCheckable(true);
        button->setChecked(true);
        button->setObjectName(QLatin1String(objectName));
        if (icons)
            button->setIcon(QIcon(icons->*icon));
        button->setText(QStringLiteral("(0)"));
        connect(button, &QPushButton::clicked, this, &ConsoleWidget::slotMessageFilterButtonClicked);
        return button;
    };
    infoButton = filterButton("ErrorsListInfoFilterButton", &ProgramIcons::linfo);
    warnButton = filterButton("ErrorsListWarningFilterButton", &ProgramIcons::lwarning);
    erroButton = filterButton("ErrorsListErrorFilterButton", &ProgramIcons::lerror);

    btnClearConsole = new QToolButton(this);
    if (icons)
        btnClearConsole->setIcon(QIcon(icons->clear));
    btnClearConsole->setText(QStringLiteral("Clear"));
    btnClearConsole->setWhatsThis(QStringLiteral("Clear"));
    btnClearConsole->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(btnClearConsole, &QToolButton::clicked, this, &ConsoleWidget::slotClearConsole);

    mainLayout = new QGridLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(2);
    lSelect = new QLabel(this);
    lSelect->setText(dock.Label);

    // Must agree with the box, which stands at entry 0. The other views are hidden explicitly, as
    // children outside the layout would otherwise appear on top of the panel along with it.
    current = consoleOutput;
    errAndWarnOutput->hide();
    outputErrorsWidget->hide();
    codeAnalysisWidget->hide();
    if (consoleTcl)
        consoleTcl->hide();
    infoButton->hide();
    warnButton->hide();
    erroButton->hide();

    mainLayout->addWidget(lSelect, 0, 0);
    mainLayout->addWidget(combSelectWid, 0, 1);
    mainLayout->addWidget(btnClearConsole, 0, 2);
    mainLayout->addWidget(infoButton, 0, 3);
    mainLayout->addWidget(warnButton, 0, 4);
    mainLayout->addWidget(erroButton, 0, 5);
    // The empty column 6 takes the spare width, which keeps the controls together on the left; the
    // view below spans all eight columns.
    mainLayout->setColumnStretch(6, 1);
    mainLayout->addWidget(consoleOutput, 1, 0, 1, 8);
    setTextFont(font);
}

ConsoleWidget::~ConsoleWidget()
{
    // QWidget deletes its children, so the console must lose its parent first. The parent test
    // leaves it alone if another panel has taken it over in the meantime.
    if (consoleTcl && consoleTcl->parent() == this) {
        if (mainLayout)
            mainLayout->removeWidget(consoleTcl);
        consoleTcl->hide();
        consoleTcl->setParent(nullptr);
    }
}

// The notifier comes last because it expects an interpreter and TCL_SERVICE_ALL to be in place. A
// second panel runs all this again, and the notifier then keeps its state.
void ConsoleWidget::initTcl()
{
    consoleTcl = QtclConsole::getInstance(this, QtclConsole::defaultWelcomeText());
    if (consoleTcl && programData->getUserData())
        consoleTcl->setFont(programData->getUserData()->getConsoleFont());
    registerQueryCommands();
    Tcl_SetServiceMode(TCL_SERVICE_ALL);
    Qtk_InitNotifier(QCoreApplication::instance());
}

// Gives null for an unknown index, -1 included, and for TclConsole if there is no console;
// slotCurrentWidChanged then keeps the old view.
QWidget* ConsoleWidget::viewOf(int index) const
{
    switch (index) {
    case StdOut:
        return consoleOutput;
    case OutErr:
        return outputErrorsWidget;
    case Analyze:
        return codeAnalysisWidget;
    case TclConsole:
        return consoleTcl;
    default:
        return nullptr;
    }
}

int ConsoleWidget::currentIndex() const
{
    return combSelectWid ? combSelectWid->currentIndex() : -1;
}

// Text should come in whole lines, because each call is closed with a line break and judged by
// itself. For "a\nError: b\n" the output gets both lines, while the errors text and the list get
// only "Error: b".
void ConsoleWidget::printText(QString text)
{
    if (!consoleOutput)
        return;
    printToOutput(text);
    // Both characters split, so "\r\n" leaves an empty piece in between, which matches none of the
    // patterns.
    static const QRegularExpression lineEnds(QStringLiteral("[\n\r]"));
    QStringList selected;
    for (const QString& piece : text.split(lineEnds))
        if (isSelectedLine(piece))
            selected << piece;
    if (!selected.isEmpty()) {
        printToErrorsAndWarnings(selected.join(QLatin1Char('\n')));
        // With printErrors off the lines still go to the errors text; only the message list gets
        // no rows.
        if (printErrors)
            for (const QString& piece : selected)
                emit signalErrorMessage(piece);
    }
    // Comes after the signals, when the list has already counted the new rows.
    updateFilterTexts();
}

void ConsoleWidget::printToOutput(QString text)
{
    if (!consoleOutput)
        return;
    text = withLineEnd(text);
    // The view and logText get the same closed text, so the next print starts on a new line in
    // both.
    consoleOutput->append(text);
    logText += text;
}

void ConsoleWidget::printEarlierLog(const QString& text, const QDateTime& written)
{
    if (!consoleOutput)
        return;
    const auto& dock = programData->getLocale()->mainWindow.consoleDoc;
    // The heading and the end line go straight to the editor and not through printToOutput. In
    // logText they would be saved with the log and show up as tool output the next time it is
    // printed.
    consoleOutput->append(withLineEnd(dock.EarlierRunLog1.arg(written.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")))));
    printToOutput(text);
    consoleOutput->append(withLineEnd(dock.EarlierRunLogEnd));
}

void ConsoleWidget::printToErrorsAndWarnings(QString text)
{
    if (errAndWarnOutput)
        errAndWarnOutput->append(withLineEnd(text));
}

// Taken from logText, not from the editor, so it equals what saveLog writes and lacks the headings
// of earlier logs.
QByteArray ConsoleWidget::getOutput() const
{
    return logText.toUtf8();
}

QByteArray ConsoleWidget::getErrorsAndWarnings() const
{
    return errAndWarnOutput ? errAndWarnOutput->getText() : QByteArray();
}

// The counts are totals and include rows the filter hides. In the other two views the buttons are
// hidden, so their texts may be old until slotCurrentWidChanged calls this again.
void ConsoleWidget::updateFilterTexts()
{
    const int index = currentIndex();
    if (index != OutErr && index != Analyze)
        return;
    const ErrorsWidget* list = index == OutErr ? outputErrorsWidget : codeAnalysisWidget;
    infoButton->setText(QStringLiteral("(%1)").arg(list->infosCount()));
    warnButton->setText(QStringLiteral("(%1)").arg(list->warningsCount()));
    erroButton->setText(QStringLiteral("(%1)").arg(list->errorsCount()));
}

void ConsoleWidget::clearAll()
{
    if (!consoleOutput)
        return;
    // The log text goes too, so a saveLog after this writes an empty log.
    logText.clear();
    consoleOutput->clear();
    errAndWarnOutput->clear();
    outputErrorsWidget->slotClear();
    if (consoleTcl)
        consoleTcl->clear();
    codeAnalysisWidget->slotClear();
    updateFilterTexts();
    if (consoleTcl)
        consoleTcl->displayPrompt();
}

void ConsoleWidget::saveLog()
{
    const ProjectBase* project = programData ? programData->getProjectData() : nullptr;
    if (!project)
        return;
    // Both values are put in by one call, so a "%2" inside the folder name is not replaced. Folder
    // "/p/top" and name "cnt" give "/p/top/cnt.log".
    const QString path = QStringLiteral("%1/%2.log").arg(project->workingDirectory, project->projectName);
    QString reason;
    // A failure is reported with its reason and leaves logText as it is, so a later call can try
    // again.
    if (AtomicFileWriter::save(path, logText.toUtf8(), &reason))
        return;
    const Locale* texts = programData->getLocale();
    messageBox(this, QMessageBox::Warning, texts->messages.Warning,
               texts->messages.CannotOpenFile1.arg(path) + QStringLiteral("<br>") + reason.toHtmlEscaped(),
               texts->buttons.Ok);
}

// Reaches the three text views only; the two message lists keep their own font.
void ConsoleWidget::setTextFont(QFont font)
{
    if (consoleTcl)
        consoleTcl->setFont(font);
    if (consoleOutput)
        consoleOutput->setFont(font);
    if (errAndWarnOutput)
        errAndWarnOutput->setFont(font);
}

void ConsoleWidget::updateStyle()
{
    // One test covers both editors, as the constructor creates them together.
    if (!consoleOutput)
        return;
    errAndWarnOutput->updateStyle();
    consoleOutput->updateStyle();
}

void ConsoleWidget::updateLocale()
{
    if (!combSelectWid)
        return;
    const Locale* texts = programData->getLocale();
    const auto& dock = texts->mainWindow.consoleDoc;
    const int index = combSelectWid->currentIndex();
    // Clearing and refilling moves the index to -1 and then to 0, and each change would make
    // slotCurrentWidChanged act. Blocked, the box returns to its old index and the shown view
    // stays untouched.
    const QSignalBlocker block(combSelectWid);
    combSelectWid->clear();
    combSelectWid->addItems({dock.Tab_Output, dock.Tab_OutputErrors, dock.Tab_ErrorsList, dock.Tab_TclConcole});
    combSelectWid->setCurrentIndex(index);
    // Clearing removes the icons along with the entries, and the constructor sets none, so they
    // are set here each time.
    if (const ProgramIcons* icons = programData->getIcons()) {
        combSelectWid->setItemIcon(StdOut, QIcon(icons->output));
        combSelectWid->setItemIcon(OutErr, QIcon(icons->error));
        combSelectWid->setItemIcon(Analyze, QIcon(icons->analysis));
        combSelectWid->setItemIcon(TclConsole, QIcon(icons->tcl));
    }
    lSelect->setText(dock.Label);
    codeAnalysisWidget->updateLocale();
    outputErrorsWidget->updateLocale();
}

void ConsoleWidget::scrollDown()
{
    for (SCodeEditor* view : {consoleOutput, errAndWarnOutput})
        if (view)
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

void ConsoleWidget::setClearButtonEnabled(bool enabled)
{
    if (btnClearConsole)
        btnClearConsole->setEnabled(enabled);
}

void ConsoleWidget::interpCommand(QString command)
{
    if (!consoleTcl)
        return;
    int result = 0;
    // The value left in result goes no further, so the caller learns nothing about the outcome of
    // the command.
    consoleTcl->interpretCommand(command, &result);
}

// Saving after clearing empties the log file of the open project as well, not just the views.
void ConsoleWidget::slotClearConsole()
{
    clearAll();
    saveLog();
}

void ConsoleWidget::slotCurrentWidChanged(int index)
{
    if (!mainLayout)
        return;
    infoButton->hide();
    warnButton->hide();
    erroButton->hide();
    // An index without a view leaves the old one in place, but the filter buttons are hidden by
    // then.
    QWidget* view = viewOf(index);
    if (!view)
        return;
    // Removing a widget from the layout neither hides nor deletes it, so it needs the hide as
    // well; otherwise it would stay visible in the cells the new view takes.
    if (current) {
        mainLayout->removeWidget(current);
        current->hide();
    }
    mainLayout->addWidget(view, 1, 0, 1, 8);
    current = view;
    view->show();
    if (index == OutErr || index == Analyze) {
        infoButton->show();
        warnButton->show();
        erroButton->show();
        updateFilterTexts();
    }
}

// An empty result does not pull the user away from the current view.
void ConsoleWidget::slotLinterErrorsAdded(const QList<LinterMessage>& messages)
{
    if (!messages.isEmpty() && combSelectWid)
        combSelectWid->setCurrentIndex(Analyze);
}

void ConsoleWidget::slotMessageFilterButtonClicked(bool checked)
{
    Q_UNUSED(checked);
    // The mask is rebuilt from all three buttons, whichever was clicked. The info button also
    // stands for Default, just as the lists count such messages as infos. With only the warning
    // button off, the mask is Default, Information and Error; with all off it is 0 and hides each
    // row.
    int mask = 0;
    if (infoButton->isChecked())
        mask |= Default | Information;
    if (warnButton->isChecked())
        mask |= Warning;
    if (erroButton->isChecked())
        mask |= Error;
    emit signalFilterChanged(mask);
}

void ConsoleWidget::slotSwitchToWindow(ConsoleWidget::OutputType type)
{
    // Goes through the box so that its text and the shown view cannot differ; the index it already
    // has causes no change.
    if (combSelectWid)
        combSelectWid->setCurrentIndex(type);
}
