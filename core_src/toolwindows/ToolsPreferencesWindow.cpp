/*
 * Shows one path row per compiler, stores the accepted paths in the user data and decides what
 * closing the page means. The constructor builds each row from a ToolOption kept in rowOptions,
 * fills it with the current path and takes a backup, against which later edits are judged. Apply
 * and OK pass through applyChanges and then renew the backup, while the cancel slots go through
 * undoChanges. The flag closeByButton links the buttons to closeEvent: a button sets it to silence
 * the save question, and an edited row clears it.
 */
#include "toolwindows/ToolsPreferencesWindow.h"

#include "config/CompilerData.h"
#include "config/ToolOption.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "options/ToolOptionWidget.h"
#include "programdata/ProgramData.h"
#include "programdata/UserData.h"
#include "resources/ProgramIcons.h"
#include "toolwindows/WindowSupport.h"
#include "ui/messageBox.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFrame* sunkenLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

#ifdef Q_OS_WIN
const char* const kExecutableFilter = "EXE (*.exe);; All (*)";
#else
const char* const kExecutableFilter = "All (*)";
#endif

} // namespace

// The rows are created in the order of getCompilersData, and applyChanges relies on that order to
// match a row with its compiler. Null program data gives a page without rows.
ToolsPreferencesWindow::ToolsPreferencesWindow(ProgramData* programData, QWidget* parent)
    : QWidget(parent), p_data(programData)
{
    auto* layout = new QVBoxLayout(this);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    layout->addWidget(sunkenLine(this));
    lCompilers = new QLabel(this);
    lCompilers->setAlignment(Qt::AlignCenter);
    layout->addWidget(lCompilers);
    const QList<CompilerData*> compilers = p_data ? p_data->getCompilersData() : QList<CompilerData*>();
    for (CompilerData* compiler : compilers) {
        auto option = std::make_unique<ToolOption>();
        option->signature = compiler->shown_name;
        option->data_type = QStringLiteral("file");
        option->desc_short_eng = QStringLiteral("Path to <b>%1</b>").arg(compiler->shown_name);
        option->desc_short_rus = QString::fromUtf8("Путь до <b>%1</b>").arg(compiler->shown_name);
        option->default_value = compiler->default_path;
        option->without_signature = QStringLiteral("1");
        option->off_on_empty = QStringLiteral("1");
        option->explorer_filter = QString::fromLatin1(kExecutableFilter);
        // The row gets the bare address of its option. Moving the unique_ptr into rowOptions
        // leaves the object where it is, so the address stays valid even when the vector grows.
        auto* row = new ToolOptionWidget(option.get(), p_data, this, ToolOptionWidget::ToolsPreferences);
        rowOptions.push_back(std::move(option));
        optionsComp.append(row);
        row->setData(true, compiler->exec_path);
        // Connected after the initial setData, so filling the row does not run this handler. A
        // later edit clears the flag, which makes the next close event check for changes again.
        connect(row, &ToolOptionWidget::signalValueChanged, this, [this] { closeByButton = false; });
        layout->addWidget(row);
    }
    layout->addStretch(100);
    layout->addWidget(sunkenLine(this));

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    btnSetToDefaults = new QPushButton(iconOf(p_data, &ProgramIcons::setToDefaults), QString(), this);
    btnOK = new QPushButton(this);
    btnApplyAndClose = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnApplyAndClose->setDefault(true);
    buttons->addWidget(btnSetToDefaults);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnApplyAndClose);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &ToolsPreferencesWindow::slotOK);
    connect(btnApplyAndClose, &QPushButton::clicked, this, &ToolsPreferencesWindow::slotApplyAndClose);
    connect(btnCancel, &QPushButton::clicked, this, &ToolsPreferencesWindow::slotCancelAndClose);
    connect(btnSetToDefaults, &QPushButton::clicked, this, &ToolsPreferencesWindow::slotSetToDefaults);

    // The backup is taken once the rows hold their current paths, so a fresh page counts as
    // unchanged.
    makeBackup();
    updateLocale();
}

// Child widgets would otherwise be deleted by the QWidget base destructor, which runs after the
// members, rowOptions among them, are destroyed. Deleting the rows here reverses that order.
ToolsPreferencesWindow::~ToolsPreferencesWindow()
{
    // the rows refer to their options until they are gone
    qDeleteAll(optionsComp);
    optionsComp.clear();
}

void ToolsPreferencesWindow::updateLocale()
{
    const Locale& texts = textsOf(p_data);
    btnOK->setText(texts.buttons.Apply);
    btnApplyAndClose->setText(texts.buttons.Ok);
    btnCancel->setText(texts.buttons.Cancel);
    btnSetToDefaults->setText(texts.toolsSettings.SetToDefaults);
    btnSetToDefaults->setToolTip(texts.buttons.SetToDefaults);
    setWindowTitle(texts.toolsSettings.Header);
    lCompilers->setText(texts.toolsSettings.Compilers);
    ToolOptionWidget::alignLabels(optionsComp);
    for (ToolOptionWidget* row : optionsComp)
        row->updateLocale();
}

// One changed row is enough; a page without rows reports false.
bool ToolsPreferencesWindow::isChanged() const
{
    for (const ToolOptionWidget* row : optionsComp) {
        if (row->isDataChanged())
            return true;
    }
    return false;
}

QStringList ToolsPreferencesWindow::checkPathsExists() const
{
    // A path must name an executable file: an existing folder or a plain
    // file does not run either.
    QStringList missing;
    for (const ToolOptionWidget* row : optionsComp) {
        const QString text = row->getData();
        // An empty field counts as "no path set" and is not reported as missing.
        if (!text.isEmpty() && checkExecPath(text).isEmpty())
            missing << text;
    }
    return missing;
}

// Asks before storing paths that name no executable, then writes the path of each row to the user
// data. The check comes first, so declining leaves the user data untouched.
bool ToolsPreferencesWindow::applyChanges()
{
    const Locale& texts = textsOf(p_data);
    const QStringList missing = checkPathsExists();
    if (!missing.isEmpty()) {
        const int answer = messageBox(this, QMessageBox::Question, texts.messages.Warning,
                                      texts.messages.Question_FileNotExist1Continue.arg(missing.join(QStringLiteral(", "))),
                                      texts.buttons.Yes, texts.buttons.No);
        // The answer is a button position: 0 is Yes, and No or another result stops here.
        if (answer != 0)
            return false;
    }
    UserData* user = p_data ? p_data->getUserData() : nullptr;
    // Without user data there is nothing to store, yet the result is true, so the calling slots
    // carry on as after a successful apply.
    if (!user)
        return true;
    const QList<CompilerData*> compilers = p_data->getCompilersData();
    // Rows and compilers are paired by position, and the double bound keeps the loop inside the
    // shorter list. A compiler named "abc" is stored under "$compiler(abc).exec_path". An empty
    // field is stored too, as an empty path.
    for (int i = 0; i < optionsComp.size() && i < compilers.size(); ++i)
        user->setOtherVar(QStringLiteral("$compiler(%1).exec_path").arg(compilers.at(i)->name), optionsComp.at(i)->getData());
    // One save after the loop covers the paths of all rows.
    user->saveFile();
    return true;
}

// Makes the present contents the state that undoChanges returns to, and clears the change marks so
// that isChanged starts again from there.
void ToolsPreferencesWindow::makeBackup()
{
    for (ToolOptionWidget* row : optionsComp) {
        row->makeBackup();
        row->setDataChanged(false);
    }
}

// One changed row causes the backup to be applied to all of them. The path check then runs even
// when nothing was changed, because the restored paths may themselves name no executable; this is
// a notice with a single button and changes nothing.
void ToolsPreferencesWindow::undoChanges()
{
    if (isChanged()) {
        for (ToolOptionWidget* row : optionsComp)
            row->applyBackup();
    }
    const QStringList missing = checkPathsExists();
    if (!missing.isEmpty()) {
        const Locale& texts = textsOf(p_data);
        messageBox(this, QMessageBox::Warning, texts.messages.Warning,
                   texts.messages.FileNotExist1.arg(missing.join(QStringLiteral("<br><br>"))), texts.buttons.Ok);
    }
}

// Stores the paths and leaves the window open. The flag stays set until a row signals a change or
// a close event uses it up.
void ToolsPreferencesWindow::slotOK()
{
    if (!applyChanges())
        return;
    closeByButton = true;
    makeBackup();
}

void ToolsPreferencesWindow::slotApplyAndClose()
{
    // Declining the warning about missing paths keeps the window open with the edits intact.
    if (!applyChanges())
        return;
    // Set before the close request, so that a close event reaching this page returns without
    // asking about changes whose backup is renewed just below.
    closeByButton = true;
    closeHoldingWindow(this);
    makeBackup();
}

void ToolsPreferencesWindow::slotCancel()
{
    undoChanges();
}

void ToolsPreferencesWindow::slotCancelAndClose()
{
    // Undoing comes before the flag is set, since a value change signalled by a row would clear
    // it.
    undoChanges();
    closeByButton = true;
    closeHoldingWindow(this);
    makeBackup();
}

// Changes the rows alone; the user data keeps its paths until applyChanges runs.
void ToolsPreferencesWindow::slotSetToDefaults()
{
    for (ToolOptionWidget* row : optionsComp)
        row->setToDefaults();
}

void ToolsPreferencesWindow::showEvent(QShowEvent* event)
{
    btnApplyAndClose->setFocus();
    QWidget::showEvent(event);
}

void ToolsPreferencesWindow::closeEvent(QCloseEvent* event)
{
    // The event is refused on every path, so the page never closes by itself. An objection to
    // closing is reported through dontClose instead.
    event->ignore();
    if (closeByButton) {
        // The flag serves for one close event, so the following one checks for changes again.
        closeByButton = false;
        return;
    }
    if (!isChanged())
        return;
    const Locale& texts = textsOf(p_data);
    const int answer = messageBox(this, QMessageBox::Question, texts.messages.Question,
                                  texts.messages.Question_OptionsChangedSaveChanges, texts.buttons.Yes,
                                  texts.buttons.No, texts.buttons.Cancel);
    // Position 0 is Yes, 1 is No, and anything else counts as Cancel. Yes can still end in
    // dontClose, when the user then declines to store missing paths.
    if (answer == 0) {
        if (applyChanges())
            makeBackup();
        else
            emit dontClose();
    } else if (answer == 1) {
        undoChanges();
    } else {
        emit dontClose();
    }
}
