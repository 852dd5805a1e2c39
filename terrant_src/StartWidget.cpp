#include "StartWidget.h"

#include "ProgramManager.h"
#include "ProjectsTreeWidget.h"
#include "ProjectsTreeWidgetWrapper.h"
#include "TreeWidgetItem.h"
#include "ZK_GUI.h"

#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/HistoryData.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "programdata/UserData.h"
#include "project/ProjectSession.h"
#include "resources/ProgramIcons.h"
#include "ui/DetailedMessageBox.h"
#include "ui/DialogSeam.h"
#include "ui/WidgetHelpers.h"
#include "ui/messageBox.h"
#include "wizards/ProjectWizardWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

namespace {

// The folder of a project file path: the path without its last "/" part.
QString projectFolder(const QString& projectPath)
{
    QStringList parts = projectPath.split(QLatin1Char('/'));
    parts.removeLast();
    return parts.join(QLatin1Char('/'));
}

// Whether removing `folder` recursively could take more than the project of
// `projectPath`: no folder, the current folder, the root, the home folder, or
// a folder holding another project file.
bool unsafeToRemove(const QString& folder, const QString& projectPath)
{
    if (folder.isEmpty())
        return true;
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(folder).isRelative() || clean == QDir::rootPath() || clean == QDir::cleanPath(QDir::homePath()))
        return true;
    const QFileInfo project(projectPath);
    const QStringList others = QDir(folder).entryList({QStringLiteral("*.zkprj")}, QDir::Files | QDir::Hidden);
    for (const QString& name : others) {
        if (name != project.fileName())
            return true;
    }
    return false;
}

} // namespace

StartWidget::StartWidget(ProgramManager* manager, QWidget* parent)
    : QWidget(parent)
    , p_manager(manager)
    , p_data(manager ? manager->g_programData : nullptr)
{
    init();
}

QWidget* StartWidget::createProjectWizard()
{
    return new ProjectWizardWindow(p_data, p_manager, this);
}

void StartWidget::init()
{
    const ProgramIcons* icons = p_data->getIcons();
    openExistingProjectButton = new QPushButton(this);
    openSelectedProjectButton = new QPushButton(this);
    createNewProjectButton = new QPushButton(this);
    deleteProjectButton = new QPushButton(this);
    combLanguage = new QComboBox(this);
    if (icons) {
        openExistingProjectButton->setIcon(icons->open);
        openSelectedProjectButton->setIcon(icons->run);
        createNewProjectButton->setIcon(icons->newProject);
        deleteProjectButton->setIcon(icons->remove);
        combLanguage->addItem(icons->english, QString());
        combLanguage->addItem(icons->russian, QString());
    } else {
        combLanguage->addItems({QString(), QString()});
    }
    for (QPushButton* button :
         {openExistingProjectButton, openSelectedProjectButton, createNewProjectButton, deleteProjectButton})
        button->setStyleSheet(QStringLiteral("text-align: left;"));
    combLanguage->setCurrentIndex(p_data->getLocale()->currentLanguage());

    projectsTreeWrapper = new ProjectsTreeWidgetWrapper(this);
    projectsTree = projectsTreeWrapper->getProjectsTree();
    searchField = projectsTreeWrapper->getSearchBar();
    projectsTree->setColumnCount(5);
    projectsTree->setRootIsDecorated(false);
    projectsTree->setContextMenuPolicy(Qt::CustomContextMenu);
    projectsTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Every column as wide as its texts, the full path too: a window too
    // narrow for them scrolls instead of cutting the texts.
    projectsTree->header()->setStretchLastSection(false);
    if (qApp->styleSheet().isEmpty())
        projectsTree->setStyleSheet(QStringLiteral(
            "QTreeWidget { show-decoration-selected: 0; } QTreeWidget::item { border-right: 1px solid lightGray; } "
            "QTreeWidget::item:selected { background-color: dodgerblue; color: white; }"));

    contextMenu = new QMenu(this);
    aRun = contextMenu->addAction(QString());
    aOpenLocation = contextMenu->addAction(QString());
    aRemoveFromHistory = contextMenu->addAction(QString());
    aDelete = contextMenu->addAction(QString());
    if (icons) {
        aRun->setIcon(icons->run);
        aOpenLocation->setIcon(icons->open);
        aRemoveFromHistory->setIcon(icons->output);
        aDelete->setIcon(icons->remove);
    }

    projectWizard = createProjectWizard();
    if (p_manager)
        p_manager->g_projectWizard = projectWizard;

    auto* grid = new QGridLayout(this);
    grid->addWidget(projectsTreeWrapper, 0, 0, 6, 1);
    grid->addWidget(openSelectedProjectButton, 0, 1);
    grid->addWidget(openExistingProjectButton, 1, 1);
    grid->addWidget(createNewProjectButton, 2, 1);
    grid->addWidget(deleteProjectButton, 3, 1);
    grid->setRowStretch(4, 1);
    grid->addWidget(combLanguage, 5, 1, Qt::AlignRight);

    connect(projectsTree, &QTreeWidget::itemDoubleClicked, this, &StartWidget::slotDoubleClickOpen);
    connect(projectsTree, &QWidget::customContextMenuRequested, this, &StartWidget::slotOnCustomContextMenu);
    connect(projectsTree, &QTreeWidget::itemSelectionChanged, this, &StartWidget::slotSelectionChanged);
    connect(searchField, &QLineEdit::textEdited, this, &StartWidget::slotFilterProjects);
    connect(openSelectedProjectButton, &QPushButton::clicked, this, &StartWidget::slotOpenSelectedProject);
    connect(openExistingProjectButton, &QPushButton::clicked, this, &StartWidget::slotOpenExistingProject);
    connect(createNewProjectButton, &QPushButton::clicked, this, &StartWidget::slotNewProject);
    connect(deleteProjectButton, &QPushButton::clicked, this, &StartWidget::slotDeleteProject);
    connect(combLanguage, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &StartWidget::slotLanguageChanged);
    connect(aRun, &QAction::triggered, this, &StartWidget::slotOpenSelectedProject);
    connect(aOpenLocation, &QAction::triggered, this, &StartWidget::slotOpenProjectLocation);
    connect(aRemoveFromHistory, &QAction::triggered, this, &StartWidget::slotRemoveProjectFromHistory);
    connect(aDelete, &QAction::triggered, this, &StartWidget::slotDeleteProject);

    fillList(QString());
    updateLocale();
    fitToContents(false);
    if (icons)
        setWindowIcon(icons->terrant);
    show();
}

QString StartWidget::openProjectPath() const
{
    const ProjectBase* project = p_data->getProjectData();
    return project ? project->fullPath : QString();
}

void StartWidget::disableOpenAndRemove()
{
    openSelectedProjectButton->setEnabled(false);
    deleteProjectButton->setEnabled(false);
}

void StartWidget::fillList(const QString& filter)
{
    projectsTree->setSortingEnabled(false);
    projectsTree->clear();
    const ProgramIcons* icons = p_data->getIcons();
    const QList<HistoryUnit> units = p_data->getHistoryData() ? p_data->getHistoryData()->getHistory()
                                                              : QList<HistoryUnit>();
    for (const HistoryUnit& unit : units) {
        if (!filter.isEmpty() && !unit.toString().contains(filter, Qt::CaseSensitive))
            continue;
        auto* item = new TreeWidgetItem(unit);
        item->setToolTip(4, item->text(4));
        projectsTree->addTopLevelItem(item);
        if (QFileInfo::exists(item->text(4))) {
            if (icons)
                item->setIcon(0, icons->fpga);
        } else {
            item->setAccessible(false);
            emit item->signalNeedToUpdateForegroundColor();
            if (icons)
                item->setIcon(0, icons->fpgaErr);
        }
    }
    fitColumns();
    if (projectsTree->topLevelItemCount() > 0) {
        projectsTree->setSortingEnabled(true);
        projectsTree->sortByColumn(1, Qt::DescendingOrder);
        projectsTree->setCurrentItem(projectsTree->topLevelItem(0));
        projectsTree->topLevelItem(0)->setSelected(true);
    } else {
        disableOpenAndRemove();
    }
}

void StartWidget::fitColumns()
{
    // After the header texts are set: they count as much as the entries.
    for (int column = 0; column < projectsTree->columnCount(); ++column)
        projectsTree->resizeColumnToContents(column);
}

void StartWidget::fitToContents(bool growOnly)
{
    QSize size = sizeHint().expandedTo(minimumSizeHint());
    if (growOnly)
        size = size.expandedTo(this->size());
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    resize(size);
}

void StartWidget::updateWindow()
{
    fillList(QString());
    fitToContents(false);
    const int language = p_data->getLocale()->currentLanguage();
    if (combLanguage->currentIndex() != language) {
        const QSignalBlocker block(combLanguage);
        combLanguage->setCurrentIndex(language);
    }
}

void StartWidget::slotFilterProjects(const QString& text)
{
    fillList(text);
}

void StartWidget::updateLocale()
{
    const Locale* texts = p_data->getLocale();
    const LocaleStartWidget& start = texts->startWidget;
    setWindowTitle(start.Header);
    projectsTree->setHeaderLabels(
        {start.TreeHeader_ProjectName, start.TreeHeader_LastOpen, start.TreeHeader_Chip, start.TreeHeader_Core,
         start.TreeHeader_FullPath});
    searchField->setPlaceholderText(start.searchProject);
    combLanguage->setItemText(0, texts->mainWindow.menuesAndActions.Preferences_Language_English);
    combLanguage->setItemText(1, texts->mainWindow.menuesAndActions.Preferences_Language_Russian);
    openExistingProjectButton->setText(start.OpenExistingProject_Button);
    openSelectedProjectButton->setText(start.RunSelectedProject_Button);
    createNewProjectButton->setText(start.NewProject_Button);
    deleteProjectButton->setText(start.Context_DeleteProject);
    aRun->setText(start.Context_RunSelectedProject);
    aOpenLocation->setText(start.Context_OpenProjectLocation);
    aRemoveFromHistory->setText(start.Context_RemoveProjectFromHistory);
    aDelete->setText(start.Context_DeleteProject);
    fitColumns();
    if (isVisible())
        fitToContents(true);
    if (gui)
        gui->updateLocale();
    if (auto* wizard = qobject_cast<ProjectWizardWindow*>(projectWizard))
        wizard->updateLocale();
}

void StartWidget::setLanguage(int language)
{
    if (language == p_data->getLocale()->currentLanguage()) {
        if (combLanguage->currentIndex() != language) {
            const QSignalBlocker block(combLanguage);
            combLanguage->setCurrentIndex(language);
        }
        if (gui)
            gui->setLanguage(language);
        updateLocale();
        return;
    }
    p_data->setCurrentLanguage(language);
    if (combLanguage->currentIndex() != language) {
        const QSignalBlocker block(combLanguage);
        combLanguage->setCurrentIndex(language);
    }
    if (gui)
        gui->setLanguage(language);
    updateLocale();
    if (p_data->getUserData())
        p_data->getUserData()->saveFile();
}

void StartWidget::slotLanguageChanged(int index)
{
    setLanguage(index);
}

void StartWidget::openProject(const QString& path)
{
    // The session asks the main window, loads, and reports a failure; the
    // program manager shows the main window on success and closes this page.
    ProjectSession* session = ProjectSession::of(p_data);
    const ProjectSession::OpenResult result = session ? session->open(path) : ProjectSession::Failed;
    if (result == ProjectSession::Refused || result == ProjectSession::Opened)
        close();
}

void StartWidget::slotOpenSelectedProject()
{
    const QList<QTreeWidgetItem*> selected = projectsTree->selectedItems();
    if (projectsTree->currentItem() && !selected.isEmpty())
        openProject(selected.first()->text(4));
}

void StartWidget::slotDoubleClickOpen(QTreeWidgetItem* item, int)
{
    if (item)
        openProject(item->text(4));
}

void StartWidget::slotOpenExistingProject()
{
    const QString path = DialogSeam::getOpenFileName(this, p_data->getLocale()->buttons.Open,
                                                     p_data->getUserProjectsDirPath(),
                                                     QStringLiteral("Terrant (*.zkprj);;All (*)"));
    if (!path.isEmpty())
        openProject(path);
}

void StartWidget::slotNewProject()
{
    projectWizard->setParent(this, Qt::Dialog);
    projectWizard->setWindowFlags(projectWizard->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    projectWizard->show();
}

void StartWidget::slotSelectionChanged()
{
    QList<QTreeWidgetItem*> selected = projectsTree->selectedItems();
    QTreeWidgetItem* current = projectsTree->currentItem();
    if (selected.isEmpty() && !current) {
        disableOpenAndRemove();
        return;
    }
    if (selected.size() <= 1) {
        if (selected.isEmpty()) {
            current->setSelected(true);
        } else {
            current = selected.first();
        }
        openExistingProjectButton->setEnabled(true);
        createNewProjectButton->setEnabled(true);
        deleteProjectButton->setEnabled(true);
        const QString path = current->text(4);
        // A link to the open project's file is that project.
        const QString open = openProjectPath();
        const bool openable = QFileInfo::exists(path) && (open.isEmpty() || !sameLocation(path, open));
        openSelectedProjectButton->setEnabled(openable);
        aRun->setEnabled(openable);
        aOpenLocation->setEnabled(openable);
        return;
    }
    openSelectedProjectButton->setEnabled(false);
    aRun->setEnabled(false);
    aOpenLocation->setEnabled(false);
}

void StartWidget::slotOnCustomContextMenu(const QPoint& point)
{
    if (projectsTree->itemAt(point))
        contextMenu->popup(projectsTree->viewport()->mapToGlobal(point));
}

void StartWidget::slotOpenProjectLocation()
{
    if (QTreeWidgetItem* item = projectsTree->currentItem())
        OpenDirectory(projectFolder(item->text(4)));
}

void StartWidget::slotRemoveProjectFromHistory()
{
    for (QTreeWidgetItem* item : projectsTree->selectedItems()) {
        if (p_data->getHistoryData()->removeUnit(item->text(4)))
            delete item;
    }
    if (projectsTree->topLevelItemCount() == 0)
        disableOpenAndRemove();
}

void StartWidget::slotDeleteProject()
{
    const QList<QTreeWidgetItem*> selected = projectsTree->selectedItems();
    if (selected.isEmpty())
        return;
    const Locale* texts = p_data->getLocale();
    const QString open = openProjectPath();
    if (gui) {
        for (const QTreeWidgetItem* item : selected) {
            if (item->text(4) == open) {
                messageBox(this, QMessageBox::Warning, texts->messages.Warning,
                           texts->messages.ThisProjectIsCurrentlyOpenedCloseItFirst, texts->buttons.Ok);
                return;
            }
        }
    }
    QStringList paths;
    for (const QTreeWidgetItem* item : selected)
        paths << item->text(4);
    DetailedMessageBox question(this, QMessageBox::Question, texts->messages.Question,
                                texts->messages.Question_ProjectDirectoryAndItsContentsWillBeRemovedContinue,
                                paths.join(QLatin1Char('\n')), texts->buttons.Yes, texts->buttons.No,
                                texts->buttons.ShowDetails);
    if (question.exec() != 1)
        return;

    QStringList removed;
    QStringList failed;
    for (QTreeWidgetItem* item : selected) {
        const QString path = item->text(4);
        const QString folder = projectFolder(path);
        if (!folder.isEmpty() && !QFileInfo(folder).isRelative() && !QFileInfo::exists(folder)) {
            p_data->getHistoryData()->removeUnit(path);
            removed << path;
            delete item;
        } else if (!unsafeToRemove(folder, path) && QDir(folder).removeRecursively()) {
            p_data->getHistoryData()->removeUnit(path);
            removed << path;
            delete item;
        } else {
            failed << path;
        }
        if (projectsTree->topLevelItemCount() == 0)
            disableOpenAndRemove();
    }
    if (!failed.isEmpty()) {
        DetailedMessageBox box(
            this, QMessageBox::Critical, texts->messages.Error,
            texts->messages.Error_AnErrorOccurredWhileTryingToDeleteProjects1CheckTheAppropriatePermissions.arg(
                failed.size()),
            failed.join(QLatin1Char('\n')), texts->buttons.Ok, texts->buttons.ShowDetails);
        box.exec();
    }
    if (!removed.isEmpty()) {
        DetailedMessageBox box(this, QMessageBox::Information, texts->messages.Info,
                               texts->messages.Projects1SuccessfullyRemoved.arg(removed.size()),
                               removed.join(QLatin1Char('\n')), texts->buttons.Ok, texts->buttons.ShowDetails);
        box.exec();
    }
}

void StartWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    projectsTree->setFocus();
    if (projectsTree->topLevelItemCount() > 0) {
        QTreeWidgetItem* first = projectsTree->topLevelItem(0);
        projectsTree->setCurrentItem(first);
        first->setSelected(true);
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    if (gui)
        gui->setEnabled(false);
}

void StartWidget::closeEvent(QCloseEvent* event)
{
    if (gui)
        gui->setEnabled(true);
    event->accept();
}
