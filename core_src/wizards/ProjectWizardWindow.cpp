/*
 * Leads through three pages, for name and directory, chip, and source files with the top module,
 * and creates a project from them. Next checks the name and directory and creates the directory;
 * Create settles conflicts, builds the project in a separate object, closes the main window, adds
 * files and top module, saves, and then hands the object over as the open project. The hidden
 * label lSelectedChip follows the selector's signal and keeps the choice as "chip (family)".
 * Closing returns to the first page and showing clears name, files and top module, so one wizard
 * object can be shown repeatedly.
 */
#include "wizards/ProjectWizardWindow.h"

#include "foundation/utils.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/UserData.h"
#include "project/ProjectData.h"
#include "project/ProjectSession.h"
#include "resources/ProgramIcons.h"
#include "ui/DetailedMessageBox.h"
#include "ui/DialogSeam.h"
#include "ui/messageBox.h"
#include "wizards/AdditionalFilesWidget.h"
#include "wizards/ChipSelectWindow.h"
#include "wizards/ProjectWizardHost.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

QFrame* hLine(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

// Letters, digits, "/", "_", "-", "."; Windows paths also take ":" and "\".
const QRegularExpression& directoryChars()
{
#ifdef Q_OS_WIN
    static const QRegularExpression rx(QStringLiteral("^[A-Za-z0-9:/\\\\_\\-.]+$"));
#else
    static const QRegularExpression rx(QStringLiteral("^[A-Za-z0-9/_\\-.]+$"));
#endif
    return rx;
}

} // namespace

ProjectWizardWindow::ProjectWizardWindow(ProgramData* data, ProjectWizardHost* host, QWidget* parent)
    : QWidget(parent), programManager(host), programData(data)
{
    localeData = programData ? programData->getLocale() : nullptr;
    stackedWidgetWindow = new QStackedWidget(this);
    // Hidden and in no layout: the label serves as storage for the text that setSelectedChip and
    // selectedChipText work on.
    lSelectedChip = new QLabel(this);
    lSelectedChip->setObjectName(QStringLiteral("SelectedChipLabel"));
    lSelectedChip->hide();
    chipSelect = new ChipSelectWindow(programData, stackedWidgetWindow);
    connect(chipSelect, &ChipSelectWindow::chipChanged, this, &ProjectWizardWindow::slotChipChanged);
    // The selector picked its chip inside its own constructor, before this connection existed, so
    // the label is filled by hand. createSecondTab reads it and has to run later.
    slotChipChanged(chipSelect->getCurrentFamily(), chipSelect->getCurrentChip());

    createFirstTab();
    createSecondTab();
    createThirdTab();
    stackedWidgetWindow->addWidget(firstTab);
    stackedWidgetWindow->addWidget(secondTab);
    stackedWidgetWindow->addWidget(thirdTab);
    stackedWidgetWindow->setCurrentIndex(0);

    ProgramIcons* icons = programData ? programData->getIcons() : nullptr;
    btnPrev = new QPushButton(this);
    btnNext = new QPushButton(this);
    btnCreate = new QPushButton(this);
    if (icons) {
        btnPrev->setIcon(QIcon(icons->prev));
        btnNext->setIcon(QIcon(icons->next));
        btnCreate->setIcon(QIcon(icons->run));
    }
    // The first page has nothing to go back to and nothing to create yet; closeEvent restores this
    // state.
    btnPrev->hide();
    btnCreate->hide();
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnPrev);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCreate);
    auto* main = new QVBoxLayout(this);
    main->addWidget(stackedWidgetWindow);
    main->addLayout(buttons);

    // Connected only after the pages are built, because the line edits, the check box, the
    // directory button and the files widget are created there.
    connect(btnPrev, &QPushButton::clicked, this, &ProjectWizardWindow::slotBtnPrevClicked);
    connect(btnNext, &QPushButton::clicked, this, &ProjectWizardWindow::slotBtnNextClicked);
    connect(btnSelectDir, &QPushButton::clicked, this, &ProjectWizardWindow::slotSelectDir);
    connect(btnCreate, &QPushButton::clicked, this, &ProjectWizardWindow::slotCreate);
    connect(leProjectDirectory, &QLineEdit::textChanged, this, &ProjectWizardWindow::slotProjectDirectoryChanged);
    connect(leProjectName, &QLineEdit::textChanged, this, &ProjectWizardWindow::slotProjectNameChanged);
    connect(createDirectoryCheck, &QCheckBox::stateChanged, this, &ProjectWizardWindow::slotCreateDirectoryStateChanged);
    connect(filesWidget, &AdditionalFilesWidget::signalFilesListChanged, this, &ProjectWizardWindow::slotFilesListChanged);

    resize(800, 400);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    if (icons)
        setWindowIcon(QIcon(icons->newProject));
    updateLocale();
}

void ProjectWizardWindow::createFirstTab()
{
    firstTab = new QWidget(stackedWidgetWindow);
    auto* column = new QVBoxLayout(firstTab);
    lWizard = new QLabel(firstTab);
    lWizard->setAlignment(Qt::AlignCenter);
    lProjectName = new QLabel(firstTab);
    leProjectName = new QLineEdit(firstTab);
    lProjectDirectory = new QLabel(firstTab);
    leProjectDirectory = new QLineEdit(firstTab);
    const UserData* user = programData ? programData->getUserData() : nullptr;
    if (user)
        leProjectDirectory->setText(user->getDefaultProjectsDir());
    btnSelectDir = new QPushButton(firstTab);
    if (ProgramIcons* icons = programData ? programData->getIcons() : nullptr)
        btnSelectDir->setIcon(QIcon(icons->open));
    createDirectoryCheck = new QCheckBox(firstTab);
    // Set once here and not in showEvent, so the user's choice lasts as long as the wizard object.
    createDirectoryCheck->setChecked(true);
    lFullPath = new QLabel(firstTab);
    leProjectFullPath = new QLineEdit(firstTab);
    // Only a preview: slotCreate composes the path again from the two inputs and does not read
    // this field.
    leProjectFullPath->setReadOnly(true);
    leProjectFullPath->setText(leProjectDirectory->text());
    leProjectFullPath->setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(235, 235, 235); color: rgb(80, 80, 80); }"));

    column->addWidget(lWizard);
    column->addWidget(hLine(firstTab));
    column->addWidget(lProjectName);
    column->addWidget(leProjectName);
    column->addWidget(lProjectDirectory);
    auto* dirRow = new QHBoxLayout();
    dirRow->addWidget(leProjectDirectory);
    dirRow->addWidget(btnSelectDir);
    column->addLayout(dirRow);
    column->addWidget(createDirectoryCheck);
    column->addStretch();
    column->addWidget(lFullPath);
    column->addWidget(leProjectFullPath);
}

void ProjectWizardWindow::createSecondTab()
{
    secondTab = new QWidget(stackedWidgetWindow);
    auto* column = new QVBoxLayout(secondTab);
    lInfoChip = new QLabel(secondTab);
    lInfoChip->setAlignment(Qt::AlignCenter);
    // Takes apart the text that slotChipChanged builds: "X10 (FamA)" gives "X10" and "FamA". The
    // parts are a copy, so the label may change while the selector reacts to the two calls below.
    const QStringList parts = lSelectedChip->text().split(QRegularExpression(QStringLiteral("[\\(\\)) ]")), Qt::SkipEmptyParts);
    if (!parts.isEmpty()) {
        chipSelect->setFamily(parts.last());
        chipSelect->setChip(parts.first());
    }
    column->addWidget(lInfoChip);
    column->addWidget(hLine(secondTab));
    // The selector was built with dialog flags; it needs a plain widget type here, or it would
    // open as a separate window instead of filling the page.
    chipSelect->setParent(secondTab);
    chipSelect->setWindowFlags(Qt::Widget);
    column->addWidget(chipSelect);
}

void ProjectWizardWindow::createThirdTab()
{
    thirdTab = new QWidget(stackedWidgetWindow);
    auto* column = new QVBoxLayout(thirdTab);
    lInfoProject = new QLabel(thirdTab);
    lInfoProject->setAlignment(Qt::AlignCenter);
    filesWidget = new AdditionalFilesWidget(programData, thirdTab);
    lTopModule = new QLabel(thirdTab);
    cbTopModule = new QComboBox(thirdTab);
    column->addWidget(lInfoProject);
    column->addWidget(hLine(thirdTab));
    column->addWidget(filesWidget);
    column->addWidget(lTopModule);
    column->addWidget(cbTopModule);
}

void ProjectWizardWindow::updateLocale()
{
    // Without a locale the labels and buttons stay without text; the message boxes bring their own
    // fallback words.
    if (!localeData)
        return;
    const LocaleProjectWizard& t = localeData->projectWizard;
    btnSelectDir->setToolTip(localeData->buttons.Open);
    lProjectDirectory->setText(t.ProjectDirectory_Label);
    lProjectName->setText(t.ProjectName_Label);
    lFullPath->setText(t.ProjectFullPath_Label);
    lWizard->setText(t.Wizard_Label);
    lTopModule->setText(t.TopModule_Label);
    createDirectoryCheck->setText(t.CreateProjectDirectory_CheckBox);
    leProjectDirectory->setPlaceholderText(t.ProjectDirectory_Placeholder);
    leProjectName->setPlaceholderText(t.ProjectName_Placeholder);
    leProjectFullPath->setPlaceholderText(t.ProjectFullPath_Placeholder);
    lInfoChip->setText(localeData->chipSettings.Text);
    lInfoProject->setText(t.AddProjectFiles_Label);
    chipSelect->updateLocale();
    filesWidget->updateLocale();
    setWindowTitle(t.Header);
}

void ProjectWizardWindow::setSelectedChip(const QString& text)
{
    lSelectedChip->setText(text);
}

QString ProjectWizardWindow::selectedChipText() const
{
    return lSelectedChip->text();
}

void ProjectWizardWindow::updateFullPath()
{
    // When beautifyPath returns /home/u and the name is demo, the preview is
    // /home/u/demo/demo.zkprj with the check box set and /home/u/demo.zkprj without it. An empty
    // name shows the directory alone. slotCreate builds the same two forms itself, so a change
    // here belongs there too.
    const QString dir = beautifyPath(leProjectDirectory->text());
    const QString name = leProjectName->text();
    if (name.isEmpty())
        leProjectFullPath->setText(dir);
    else if (createDirectoryCheck->isChecked())
        leProjectFullPath->setText(QStringLiteral("%1/%2/%3.zkprj").arg(dir, name, name));
    else
        leProjectFullPath->setText(QStringLiteral("%1/%2.zkprj").arg(dir, name));
}

void ProjectWizardWindow::slotProjectDirectoryChanged(const QString&)
{
    updateFullPath();
}

void ProjectWizardWindow::slotProjectNameChanged(const QString&)
{
    updateFullPath();
}

void ProjectWizardWindow::slotCreateDirectoryStateChanged(int)
{
    updateFullPath();
}

void ProjectWizardWindow::critical(const QString& text)
{
    messageBox(nullptr, QMessageBox::Critical, localeData ? localeData->messages.Error : QStringLiteral("Error"), text,
               localeData ? localeData->buttons.Ok : QStringLiteral("OK"));
}

void ProjectWizardWindow::slotBtnNextClicked(bool)
{
    const QString dir = leProjectDirectory->text();
    const QString name = leProjectName->text();
    // The name becomes both a folder and a file name, so it takes no dot, slash or space, while
    // the directory may contain dots and slashes.
    static const QRegularExpression nameChars(QStringLiteral("^[A-Za-z0-9_-]+$"));
    const LocaleMessages* m = localeData ? &localeData->messages : nullptr;
    if (dir.isEmpty()) {
        critical(m ? m->EmptyProjectsDir : QString());
        return;
    }
    if (!directoryChars().match(dir).hasMatch()) {
        // The fallback "%1" keeps arg() working without a locale; the message is then just the
        // value. Escaping keeps a typed "<" from passing for markup.
        critical((m ? m->InvalidSymbols1 : QStringLiteral("%1")).arg(dir.toHtmlEscaped()));
        return;
    }
    if (name.isEmpty()) {
        critical(m ? m->EmptyProjectName : QString());
        return;
    }
    if (!nameChars.match(name).hasMatch()) {
        critical((m ? m->InvalidSymbols1 : QStringLiteral("%1")).arg(name.toHtmlEscaped()));
        return;
    }
    // mkpath also succeeds for a directory that already exists, so repeating this on the second
    // page is harmless. The directory stays even when the wizard is closed without creating a
    // project.
    if (!QDir().mkpath(dir)) {
        critical((m ? m->DirectoryCannotBeCreated1 : QStringLiteral("%1")).arg(dir.toHtmlEscaped()));
        return;
    }
    // From page 0 this leads to page 1 and shows the back button; from page 1 it leads to page 2,
    // the last of three, where Create takes the place of Next.
    const int next = stackedWidgetWindow->currentIndex() + 1;
    if (next < stackedWidgetWindow->count())
        stackedWidgetWindow->setCurrentIndex(next);
    btnPrev->show();
    if (stackedWidgetWindow->currentIndex() == stackedWidgetWindow->count() - 1) {
        btnNext->hide();
        btnCreate->show();
    }
}

void ProjectWizardWindow::slotBtnPrevClicked(bool)
{
    const int previous = stackedWidgetWindow->currentIndex() - 1;
    if (previous >= 0)
        stackedWidgetWindow->setCurrentIndex(previous);
    // After a step back the current page is not the last one, so Next applies again and Create
    // does not.
    btnCreate->hide();
    btnNext->show();
    if (stackedWidgetWindow->currentIndex() == 0)
        btnPrev->hide();
}

void ProjectWizardWindow::slotSelectDir()
{
    const QString dir = DialogSeam::getExistingDirectory(this, QStringLiteral("Select Directory"),
                                                         programData ? programData->getUserProjectsDirPath() : QString());
    // A cancelled dialog gives an empty string and keeps the typed directory. A new text reaches
    // the preview through textChanged.
    if (!dir.isEmpty())
        leProjectDirectory->setText(dir);
}

void ProjectWizardWindow::slotChipChanged(QString family, QString chip)
{
    // createSecondTab splits this form again, so the two change together. Both values go in with
    // one arg() call, so a "%2" inside the chip name would not be taken for a placeholder.
    lSelectedChip->setText(QStringLiteral("%1 (%2)").arg(chip, family));
}

void ProjectWizardWindow::slotFilesListChanged(QStringList candidates)
{
    // Filling the emptied box makes its first entry current. The rest only replaces that default
    // when a detected top module is found among the entries.
    cbTopModule->clear();
    cbTopModule->addItems(candidates);
    const QList<HdlConstruction*> tops = ProjectData::findTopModuleInFiles(filesWidget->getFilesDatas());
    if (tops.isEmpty())
        return;
    const HdlConstruction* top = tops.first();
    // A unit can be linked to several files: the description file wins, then definition,
    // configuration and component. The file name is needed because the entries read "module
    // (file)"; with no file the default entry stays.
    const HDLFileData* file = top->descriptionFileData ? top->descriptionFileData
                              : top->definitionFileData ? top->definitionFileData
                              : top->configurationFileData ? top->configurationFileData
                                                           : top->componentFileData;
    if (!file)
        return;
    const int index = cbTopModule->findText(QStringLiteral("%1 (%2)").arg(top->name, file->filename));
    if (index >= 0)
        cbTopModule->setCurrentIndex(index);
}

void ProjectWizardWindow::slotCreate()
{
    const LocaleMessages* m = localeData ? &localeData->messages : nullptr;
    const LocaleStandartButtons* b = localeData ? &localeData->buttons : nullptr;
    const QString typedFolder = leProjectDirectory->text();
    const QString name = leProjectName->text();
    QString folder = typedFolder;
    if (createDirectoryCheck->checkState() == Qt::Checked) {
        folder = folder + QLatin1Char('/') + name;
        // An existing folder needs the user's consent, and even then a project file of the same
        // name is not overwritten: for demo, an existing demo/demo.zkprj ends the attempt with an
        // error while the wizard stays open.
        if (QFileInfo::exists(folder)) {
            const int answer = messageBox(this, QMessageBox::Question, m ? m->Question : QStringLiteral("Question"),
                                          (m ? m->DirectoryAlreadyExistsDoYouWantToCreateProjectHere1 : QStringLiteral("%1")).arg(folder),
                                          b ? b->Yes : QStringLiteral("Yes"), b ? b->No : QStringLiteral("No"));
            if (answer != 0)
                return;
            const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".zkprj");
            if (QFileInfo::exists(file)) {
                critical((m ? m->ProjectAlreadyExists1 : QStringLiteral("%1")).arg(file));
                return;
            }
        }
    }
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".zkprj");
    const QString chip = chipSelect->getCurrentChip();
    // Also false without a host, so the two conditions below that use it can call programManager
    // without a null test of their own.
    const bool mainWindow = programManager && programManager->hasMainWindow();

    // The open project stays untouched until its window has closed: a
    // running tool is asked about first, the new project is made in an
    // object of its own and takes the place of the open one at the end.
    if (mainWindow && programManager->isAnyToolProcessing()) {
        const int answer = messageBox(this, QMessageBox::Question, m ? m->Question : QStringLiteral("Question"),
                                      (m ? m->Question_1IsProcessingDoYouWantToStopExecuting : QStringLiteral("%1"))
                                          .arg(programManager->currentProcessingTool()),
                                      b ? b->Yes : QStringLiteral("Yes"), b ? b->No : QStringLiteral("No"));
        if (answer != 0)
            return;
        programManager->slotStop();
    }
    // The unique_ptr owns the new project until the hand-over near the end, so each return before
    // that destroys the object; `project` is only a typed view of it.
    std::unique_ptr<ProjectBase> created(programData->newProject());
    auto* project = dynamic_cast<ProjectData*>(created.get());
    if (!project)
        return;
    // Any result but 0 counts as failure. The wizard stays open and the open project keeps its
    // place.
    if (project->createProject(path, chip) != 0)
        return;
    // A refusal in the main window ends the whole attempt: the wizard closes, the open project
    // stays and the new object is destroyed.
    if (mainWindow && !programManager->closeMainWindow()) {
        close();
        return;
    }

    // Only files answered with 1 are collected. They are listed together in one box, and creation
    // continues after it.
    QStringList unsupported;
    for (const auto& row : filesWidget->getFilesList())
        if (project->addFile(row.first, row.second) == 1)
            unsupported << row.second;
    if (!unsupported.isEmpty()) {
        DetailedMessageBox box(nullptr, QMessageBox::Critical, m ? m->Error : QStringLiteral("Error"),
                               QStringLiteral("File format does not support:"), unsupported.join(QLatin1Char('\n')),
                               b ? b->Ok : QStringLiteral("OK"), b ? b->ShowDetails : QStringLiteral("Show details"));
        box.exec();
    }

    const QString top = cbTopModule->currentText();
    if (!top.isEmpty()) {
        // "counter (top.v)" splits into "counter ", "top.v" and "", and simplified() drops the
        // trailing space. value() returns an empty string for a missing piece, where at() would
        // need a valid index.
        const QStringList pieces = top.split(QRegularExpression(QStringLiteral("[()]")));
        const QString module = pieces.value(0).simplified();
        const QString fileName = pieces.value(1).simplified();
        QString topFile;
        // The entry names the file without its directory, so the first listed file of that name
        // that really contains the module is taken. If none does, topFile stays empty and is
        // passed on like that.
        for (const HDLFileData* data : filesWidget->getFilesDatas()) {
            if (data->filename != fileName)
                continue;
            for (const HdlConstruction* unit : data->getModuleDatas()) {
                if (unit->name == module) {
                    topFile = data->absoluteFilePath;
                    break;
                }
            }
            // The inner break leaves only the loop over the units; this one ends the search
            // through the files.
            if (!topFile.isEmpty())
                break;
        }
        project->setTopModule(topFile, module);
    }
    // Written with its files and top before anything else may happen to
    // the program; a failed save has been reported and the project stays.
    project->save();
    // The main window has let the open project go: the new one takes its
    // place through the session, which announces it.
    if (ProjectSession* session = ProjectSession::of(programData))
        session->adopt(std::move(created));
    else
        programData->setProjectData(created.release());
    // Stored as typed, without the project's own folder: after /home/u/demo/demo.zkprj the next
    // show offers /home/u again, ready for a sibling project.
    if (UserData* user = programData->getUserData())
        user->setDefaultProjectsDir(typedFolder);
    // Closing comes first, so that the parent is enabled again before the main window is shown.
    // `created` has given the object away by now, and `project` refers to it at its new owner.
    close();
    if (programManager)
        programManager->showNewProject(project->fullPath);
}

void ProjectWizardWindow::closeEvent(QCloseEvent* event)
{
    if (QWidget* parent = parentWidget())
        parent->setEnabled(true);
    // Page and buttons have to go back together, because the Next and back slots adjust the
    // buttons only as part of a step between pages.
    stackedWidgetWindow->setCurrentIndex(0);
    btnNext->show();
    btnCreate->hide();
    btnPrev->hide();
    event->accept();
}

void ProjectWizardWindow::showEvent(QShowEvent* event)
{
    if (QWidget* parent = parentWidget())
        parent->setEnabled(false);
    // Disabling the parent has disabled this child window as well, so it must be enabled again or
    // it would take no input.
    setEnabled(true);
    const UserData* user = programData ? programData->getUserData() : nullptr;
    leProjectDirectory->setText(user ? user->getDefaultProjectsDir() : QString());
    leProjectName->clear();
    // textChanged fires only when a text really differs, so the preview is also set directly;
    // otherwise it could keep an old path.
    leProjectFullPath->setText(leProjectDirectory->text());
    cbTopModule->clear();
    filesWidget->clear();
    if (QWidget* parent = parentWidget()) {
        const QRect outer = parent->frameGeometry();
        const QRect own = frameGeometry();
        // Centres the window on its parent. For a parent from x = 0 to 1919 and an own width of
        // 800 this gives 959 - 399 = 560, since right() is left() plus the width less one.
        move((outer.left() + outer.right()) / 2 - (own.right() - own.left()) / 2,
             (outer.top() + outer.bottom()) / 2 - (own.bottom() - own.top()) / 2);
    }
    QWidget::showEvent(event);
}
