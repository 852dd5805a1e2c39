/*
 * Shows the history of projects and lets the user open, create, delete or forget them and choose
 * the language. The constructor builds, fills and shows the page; from then on its slots do the
 * work. Column 4 of each entry holds the project file's path, and that path is the key with which
 * entries are opened, looked up in the history and removed. Selection changes decide which buttons
 * and menu actions are enabled. Opening goes through ProjectSession, deleting through
 * ProjectRemoval, which first plans and then removes. While the page is shown the main window, if
 * there is one, is disabled.
 */
#include "StartWidget.h"

#include "ProgramManager.h"
#include "ProjectsTreeWidget.h"
#include "ProjectsTreeWidgetWrapper.h"
#include "TreeWidgetItem.h"
#include "ZK_GUI.h"

#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/HistoryData.h"
#include "programdata/HistoryUnit.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "programdata/UserData.h"
#include "project/ProjectRemoval.h"
#include "project/ProjectRemovalRecord.h"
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
    // "/work/a/a.zkprj" gives "/work/a"; a path without a "/" gives an empty string.
    QStringList parts = projectPath.split(QLatin1Char('/'));
    parts.removeLast();
    return parts.join(QLatin1Char('/'));
}

// Names in a list of what stays, at most these many; the details hold all.
constexpr int shownKeptNames = 10;

// Twelve names give ten and an ellipsis, ten names give just the ten. Names are escaped because
// the result goes into messages written as HTML.
QString shownNames(const QStringList& names)
{
    QStringList shown;
    for (int i = 0; i < names.size() && i < shownKeptNames; ++i)
        shown << names.at(i).toHtmlEscaped();
    if (names.size() > shownKeptNames)
        shown << QStringLiteral("\u2026");
    return shown.join(QStringLiteral(", "));
}

// Sources named in the question, at most these many a project; the details
// hold all.
constexpr int shownSourceNames = 50;

// Like shownNames, but the rest is counted: of 53 names, 50 are listed and the number 3 goes into
// the text.
QString shownSources(const QStringList& names, const LocaleMessages& m)
{
    QStringList shown;
    for (int i = 0; i < names.size() && i < shownSourceNames; ++i)
        shown << names.at(i).toHtmlEscaped();
    const QString list = shown.join(QStringLiteral(", "));
    return names.size() > shownSourceNames ? m.SourcesAndMore12.arg(list).arg(names.size() - shownSourceNames) : list;
}

// "<heading>\n  <entry>\n..." for the details.
QString listing(const QString& heading, const QStringList& entries)
{
    // No entries give no heading either, so callers can join several listings without testing
    // each. Entries "a" and "b" give the heading, then each on its own line indented by two
    // spaces.
    if (entries.isEmpty())
        return QString();
    return heading + QStringLiteral("\n  ") + entries.join(QStringLiteral("\n  ")) + QLatin1Char('\n');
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

// Makes the widgets without texts, connects them, then fills the list, sets the texts and fits the
// size. The signals have to be connected before fillList, because the selection it makes is what
// sets the state of the buttons.
void StartWidget::init()
{
    const ProgramIcons* icons = p_data->getIcons();
    openExistingProjectButton = new QPushButton(this);
    openSelectedProjectButton = new QPushButton(this);
    createNewProjectButton = new QPushButton(this);
    deleteProjectButton = new QPushButton(this);
    combLanguage = new QComboBox(this);
    // Without icons the box still gets two entries, since updateLocale sets the texts of entries 0
    // and 1.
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
    // The language number is used as the index in the box: 0 is English, 1 Russian. It is set
    // before the signal is connected, so the first choice does not run slotLanguageChanged.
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
    // A style sheet set on a widget wins over the application's where they conflict, so this plain
    // look is used only when the application has none.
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

    // The wizard is made with the page, hidden, and is shown by slotNewProject. The manager gets a
    // pointer to it, while the page stays its parent.
    projectWizard = createProjectWizard();
    if (p_manager)
        p_manager->g_projectWizard = projectWizard;

    auto* grid = new QGridLayout(this);
    // The list spans all six rows on the left. On the right the buttons take rows 0 to 3, the
    // stretching row 4 pushes them up, and the language box sits at the bottom.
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
    // The page is not visible yet, so updateLocale leaves the size alone; the call after it fits
    // the window to the headers and buttons with their texts.
    updateLocale();
    fitToContents(false);
    if (icons)
        setWindowIcon(icons->terrant);
    show();
}

// Empty when no project is open; callers test for that before they compare paths.
QString StartWidget::openProjectPath() const
{
    const ProjectBase* project = p_data->getProjectData();
    return project ? project->fullPath : QString();
}

// For a list without entries. The menu actions need no change here, since slotOnCustomContextMenu
// opens the menu only over an entry.
void StartWidget::disableOpenAndRemove()
{
    openSelectedProjectButton->setEnabled(false);
    deleteProjectButton->setEnabled(false);
}

// Rebuilds the list from the history, keeping the entries whose text contains the filter; an empty
// filter keeps them all. Afterwards the first entry is current and selected, or the open and
// delete buttons are off when nothing is left.
void StartWidget::fillList(const QString& filter)
{
    // With sorting on, each added entry would be sorted in at once; it is switched on again when
    // the list is complete.
    projectsTree->setSortingEnabled(false);
    projectsTree->clear();
    const ProgramIcons* icons = p_data->getIcons();
    const QList<HistoryUnit> units = p_data->getHistoryData() ? p_data->getHistoryData()->getHistory()
                                                              : QList<HistoryUnit>();
    for (const HistoryUnit& unit : units) {
        // The search covers the whole text of the history unit, not just the name, and upper and
        // lower case count as different.
        if (!filter.isEmpty() && !unit.toString().contains(filter, Qt::CaseSensitive))
            continue;
        auto* item = new TreeWidgetItem(unit);
        item->setToolTip(4, item->text(4));
        projectsTree->addTopLevelItem(item);
        if (QFileInfo::exists(item->text(4))) {
            if (icons)
                item->setIcon(0, icons->fpga);
        } else {
            // The project file is gone: the entry stays on the list, marked by colour and icon.
            // The flag is set before the signal, so that the update finds it.
            item->setAccessible(false);
            emit item->signalNeedToUpdateForegroundColor();
            if (icons)
                item->setIcon(0, icons->fpgaErr);
        }
    }
    fitColumns();
    if (projectsTree->topLevelItemCount() > 0) {
        projectsTree->setSortingEnabled(true);
        // Sorted by the last-open column. The first entry is picked only after this, as sorting
        // changes which one is at the top; selecting it runs slotSelectionChanged.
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

// Sizes the window to its contents. With growOnly the present size is the lower limit, so a change
// of texts does not shrink a window the user has enlarged.
void StartWidget::fitToContents(bool growOnly)
{
    QSize size = sizeHint().expandedTo(minimumSizeHint());
    if (growOnly)
        size = size.expandedTo(this->size());
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Applied last, so it limits the growOnly case too: on a screen with 1920 by 1000 available
    // pixels the window gets at most 1728 by 900.
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    resize(size);
}

// Brings a page that already exists up to date: the whole history is read again, the size is
// fitted anew and the language box follows the current language.
void StartWidget::updateWindow()
{
    fillList(QString());
    fitToContents(false);
    const int language = p_data->getLocale()->currentLanguage();
    if (combLanguage->currentIndex() != language) {
        // Without the blocker this would run slotLanguageChanged and so setLanguage, although the
        // language is only being displayed here.
        const QSignalBlocker block(combLanguage);
        combLanguage->setCurrentIndex(language);
    }
}

void StartWidget::slotFilterProjects(const QString& text)
{
    fillList(text);
}

// Sets the texts of the page and passes the change on to the main window and the wizard. The
// header labels come before fitColumns, because the columns are measured with them.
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
    // A hidden page is not resized here; init and updateWindow fit it themselves.
    if (isVisible())
        fitToContents(true);
    if (gui)
        gui->updateLocale();
    if (auto* wizard = qobject_cast<ProjectWizardWindow*>(projectWizard))
        wizard->updateLocale();
}

// Changes the language for the whole program. Asking for the current one still refreshes the texts
// everywhere, but neither stores nor saves anything.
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
    // Stored first, because updateLocale below takes its texts from the program data; the user
    // data is saved at the end, once all texts are changed.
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
    // Without a session the result counts as Failed, which leaves the page up for another choice.
    // Refused and Opened close it, and closeEvent then enables the main window again.
    const ProjectSession::OpenResult result = session ? session->open(path) : ProjectSession::Failed;
    if (result == ProjectSession::Refused || result == ProjectSession::Opened)
        close();
}

void StartWidget::slotOpenSelectedProject()
{
    const QList<QTreeWidgetItem*> selected = projectsTree->selectedItems();
    // The selection decides, not the current item, which can differ from it. The button and the
    // menu action are off for several selected entries, so the first is normally the one.
    if (projectsTree->currentItem() && !selected.isEmpty())
        openProject(selected.first()->text(4));
}

// A double click does not depend on the button's state, so it also reaches openProject for an
// entry whose file is missing or already open; the outcome is left to the session.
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
    // The Dialog flag makes the wizard a window of its own although the page is its parent.
    // Changing the parent or the flags hides a widget, so show() has to come last.
    projectWizard->setParent(this, Qt::Dialog);
    projectWizard->setWindowFlags(projectWizard->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    projectWizard->show();
}

// Sets what can be done with the selection. One entry can be opened if its file allows it; with
// several, opening, running and showing the location are off, while deleting keeps its state,
// since slotDeleteProject takes many.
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
            // Keeps one entry selected after a click that cleared the selection. This emits the
            // signal again; the nested call finds one selected entry and ends, then this one goes
            // on with the same entry.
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
        // The file has to exist and must not be the open project's. The test for an empty path
        // comes first, so that nothing is compared when no project is open.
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
    // selectedItems() returns a list of its own, so entries can be deleted inside the loop. An
    // entry the history did not remove stays in the tree. The files on disk are not touched.
    for (QTreeWidgetItem* item : projectsTree->selectedItems()) {
        if (p_data->getHistoryData()->removeUnit(item->text(4)))
            delete item;
    }
    if (projectsTree->topLevelItemCount() == 0)
        disableOpenAndRemove();
}

// Deletes the selected projects in four steps: refuse if one is open, plan each removal, ask one
// question about all of them, then carry out the plans and report. Nothing is removed before the
// answer. Each step returns early when there is nothing left to do.
void StartWidget::slotDeleteProject()
{
    const QList<QTreeWidgetItem*> selected = projectsTree->selectedItems();
    if (selected.isEmpty())
        return;
    const Locale* texts = p_data->getLocale();
    const LocaleMessages& m = texts->messages;
    const QString open = openProjectPath();
    if (gui) {
        // One open project among the selected refuses the whole request, before anything is
        // planned.
        for (const QTreeWidgetItem* item : selected) {
            // A link to the open project's file is that project.
            if (!open.isEmpty() && (item->text(4) == open || sameLocation(item->text(4), open))) {
                messageBox(this, QMessageBox::Warning, m.Warning, m.ThisProjectIsCurrentlyOpenedCloseItFirst,
                           texts->buttons.Ok);
                return;
            }
        }
    }
    // Only what is the project's goes; where a folder holds more, the
    // question names it with what stays. What is removed after Yes is what
    // the question showed: its plans.
    // What the other projects of the history list stays too.
    // What those of them that cannot be read now listed when last opened
    // stays too, unless the user says otherwise.
    QStringList history;
    for (const HistoryUnit& unit : p_data->getHistoryData()->getHistory())
        history << unit.path();
    const ProjectRemoval removal({p_data->getUserProjectsDirPath()}, texts, history,
                                 ProjectRemovalRecord::folderOf(p_data));
    // Each entry is kept with its plan, so that the plan described in the question is the one
    // handed to remove() later. The texts below collect what the plans say, sorted by kind.
    QList<QPair<QTreeWidgetItem*, ProjectRemoval::Result>> plans;
    QStringList paths;
    QString folders;
    QString details;
    QString notThere;
    QString unreachable;
    QString openElsewhere;
    QString mayBeOpen;
    QStringList unread;
    QStringList notRead;
    QString sources;
    QString leftAside;
    bool removesFiles = false;
    bool keptForUnread = false;
    for (QTreeWidgetItem* item : selected) {
        const QString path = item->text(4);
        const ProjectRemoval::Result plan = removal.plan(path);
        const QString line = QStringLiteral("<br><b>%1</b>").arg(plan.folder.toHtmlEscaped());
        // Several plans can carry the same note; it is shown once.
        for (const QString& note : plan.notes)
            if (!unread.contains(note))
                unread << note;
        for (const ProjectRemoval::Result::Unread& other : plan.unread) {
            QString sentence;
            if (other.kept.isEmpty()) {
                sentence = m.ProjectCouldNotBeRead1.arg(other.projectFile.toHtmlEscaped());
            } else {
                // Entries are relative to the plan's folder. The folder is put in front because
                // the message may cover several projects: "/work/a" and "x.v" give "/work/a/x.v".
                QStringList kept;
                for (const QString& entry : other.kept)
                    kept << plan.folder + QLatin1Char('/') + entry;
                sentence = m.ProjectCouldNotBeReadItsFilesStay12.arg(other.projectFile.toHtmlEscaped(),
                                                                     shownNames(kept));
            }
            if (!notRead.contains(sentence))
                notRead << sentence;
        }
        // One project with such a second plan is enough for the question to get its third button.
        keptForUnread = keptForUnread || plan.takingUnread;
        for (const QString& entry : plan.leftAside)
            leftAside += QStringLiteral("<br>") + (plan.folder + QLatin1Char('/') + entry).toHtmlEscaped();
        if (!plan.sources.isEmpty())
            sources += line + QStringLiteral(": ") + shownSources(plan.sources, m);
        if (plan.outcome == ProjectRemoval::FolderRemoved)
            details += path + QLatin1Char('\n') + listing(m.WillBeRemoved, plan.removed) + QLatin1Char('\n');
        // A case that ends in continue skips the two lines after the switch, so its project gets
        // no plan and is not touched. A case that ends in break is planned. FolderNotFound is
        // planned without setting removesFiles, as only its list entry goes.
        switch (plan.outcome) {
        case ProjectRemoval::OpenElsewhere:
            openElsewhere += QStringLiteral("<br><b>%1</b>").arg(path.toHtmlEscaped());
            continue;
        case ProjectRemoval::MayBeOpenElsewhere:
            mayBeOpen += QStringLiteral("<br><b>%1</b>").arg(path.toHtmlEscaped());
            continue;
        case ProjectRemoval::FolderNotFound:
            notThere += line;
            break;
        case ProjectRemoval::FolderUnreachable:
            unreachable += line;
            continue;   // nothing to do: the entry stays
        case ProjectRemoval::FolderKept:
        case ProjectRemoval::FileNotFound:
            // A folder without its project file stays whole.
            folders += line;
            if (!plan.kept.isEmpty())
                folders += QStringLiteral(": ") + shownNames(plan.kept);
            details += path + QLatin1Char('\n') + listing(m.WillBeRemoved, plan.removed)
                       + listing(m.WillStay, plan.kept) + QLatin1Char('\n');
            removesFiles = true;
            break;
        case ProjectRemoval::FolderRemoved:
        case ProjectRemoval::Failed:
            removesFiles = true;
            break;
        }
        paths << path;
        plans << qMakePair(item, plan);
    }
    const QString gap = QStringLiteral("<br><br>");
    // A project another running Terrant has open is refused as the open
    // one is, and so is one whose state cannot be told: nothing is removed.
    if (!openElsewhere.isEmpty() || !mayBeOpen.isEmpty()) {
        // One such project refuses the whole request, including selected projects that could be
        // removed. Both warnings may apply and are then shown together.
        QStringList warnings;
        if (!openElsewhere.isEmpty())
            warnings << m.ProjectsOpenInAnotherTerrantCloseThemFirst1.arg(openElsewhere);
        if (!mayBeOpen.isEmpty())
            warnings << m.ProjectsMayBeOpenInAnotherTerrant1.arg(mayBeOpen);
        messageBox(this, QMessageBox::Warning, m.Warning, warnings.join(gap), texts->buttons.Ok);
        return;
    }
    QString text;
    // The most careful wording wins: if any folder keeps something, the question names those
    // folders. Otherwise it speaks of whole folders, or of list entries alone when no files go.
    // Text stays empty when every selected project is unreachable.
    if (!folders.isEmpty())
        text = m.Question_OnlyTheProjectsOwnFilesWillBeRemoved1.arg(folders + gap);
    else if (removesFiles)
        text = m.Question_ProjectDirectoryAndItsContentsWillBeRemovedContinue;
    else if (!notThere.isEmpty())
        text = m.Question_OnlyTheListEntriesWillGo1.arg(notThere + gap);
    // Said before the question: folders that are not there, and those that
    // cannot be reached (their entries stay).
    QString before;
    // When no files go, the question itself already names these folders, so they are not repeated
    // here.
    if (removesFiles && !notThere.isEmpty())
        before += m.OnlyTheListEntriesGo1.arg(notThere) + gap;
    if (!unreachable.isEmpty())
        before += m.ProjectsStayOnTheList1.arg(unreachable) + gap;
    if (removesFiles && !unread.isEmpty()) {
        QString lines;
        for (const QString& note : qAsConst(unread))
            lines += QStringLiteral("<br>") + note.toHtmlEscaped();
        before += m.ProjectFilesNotRead1.arg(lines) + gap;
    }
    if (removesFiles && !notRead.isEmpty())
        before += notRead.join(gap) + gap;
    if (!leftAside.isEmpty())
        before += m.EntriesLeftAsideStay1.arg(leftAside) + gap;
    // Nothing is planned, so there is no question, just the information. Before ends with a gap of
    // 8 characters, which is cut off.
    if (text.isEmpty()) {
        messageBox(this, QMessageBox::Information, m.Info, before.chopped(gap.size()), texts->buttons.Ok);
        return;
    }
    // Every source the user wrote that goes is named where the question is
    // read.
    if (!sources.isEmpty())
        before += m.SourcesGoWithTheProjects1.arg(sources) + gap;
    // Full listings are shown when a folder keeps something or sources are named; otherwise the
    // paths of the planned projects are enough.
    const QString shownDetails =
        !folders.isEmpty() || !sources.isEmpty() ? details.trimmed() : paths.join(QLatin1Char('\n'));
    // Yes keeps what the projects that cannot be read listed; the third
    // button takes it too.
    int answer = 0;
    if (keptForUnread) {
        DetailedMessageBox question(this, QMessageBox::Question, m.Question, before + text, shownDetails,
                                    texts->buttons.Yes, texts->buttons.No, texts->startWidget.RemoveThemToo_Button,
                                    texts->buttons.ShowDetails);
        answer = question.exec();
    } else {
        DetailedMessageBox question(this, QMessageBox::Question, m.Question, before + text, shownDetails,
                                    texts->buttons.Yes, texts->buttons.No, texts->buttons.ShowDetails);
        answer = question.exec();
    }
    // 1 is Yes and 2 the third button; any other result, such as No, leaves everything as it is.
    if (answer != 1 && answer != 2)
        return;
    if (answer == 2)
        for (auto& planned : plans)
            if (const std::shared_ptr<const ProjectRemoval::Result> taking = planned.second.takingUnread)
                planned.second = *taking;

    QStringList failed;
    QStringList removedWhole;
    QStringList sentences;
    QString reportDetails;
    for (const auto& planned : plans) {
        QTreeWidgetItem* item = planned.first;
        const QString path = item->text(4);
        const ProjectRemoval::Result result = removal.remove(planned.second);
        // A failure does not stop the loop. The entry stays on the list and in the history, and
        // the reason is collected for the error box.
        if (!result.entryGoes()) {
            failed << QStringLiteral("%1\n%2").arg(path, result.reason);
            continue;
        }
        // The history and the tree change only after the removal went through. The path was copied
        // before, as the item is deleted next.
        p_data->getHistoryData()->removeUnit(path);
        delete item;
        if (projectsTree->topLevelItemCount() == 0)
            disableOpenAndRemove();
        const QString file = path.toHtmlEscaped();
        const QString folder = result.folder.toHtmlEscaped();
        switch (result.outcome) {
        case ProjectRemoval::FolderRemoved:
            removedWhole << path;
            sentences << m.ProjectRemovedWithItsFolder12.arg(file, folder);
            break;
        case ProjectRemoval::FolderKept:
            // With nothing to name, the sentence without a list of kept entries is used.
            sentences << (result.kept.isEmpty()
                              ? m.ProjectRemovedItsFolderStays12.arg(file, folder)
                              : m.ProjectRemovedItsFolderStays123.arg(file, folder, shownNames(result.kept)));
            break;
        case ProjectRemoval::FolderNotFound:
            sentences << m.ProjectFolderNotFound12.arg(file, folder);
            break;
        case ProjectRemoval::FileNotFound:
            sentences << m.ProjectFileNotFound12.arg(file, folder);
            break;
        case ProjectRemoval::FolderUnreachable:
        case ProjectRemoval::Failed:
        case ProjectRemoval::OpenElsewhere:
        case ProjectRemoval::MayBeOpenElsewhere:
            break;
        }
        reportDetails += path + QLatin1Char('\n') + listing(m.Removed, result.removed)
                         + listing(m.Kept, result.kept) + QLatin1Char('\n');
    }
    // Failures get their own box first, so a partly successful run shows two boxes, one after the
    // other. If nothing was removed, it ends after this one.
    if (!failed.isEmpty()) {
        DetailedMessageBox box(
            this, QMessageBox::Critical, m.Error,
            m.Error_AnErrorOccurredWhileTryingToDeleteProjects1CheckTheAppropriatePermissions.arg(failed.size()),
            failed.join(QStringLiteral("\n\n")), texts->buttons.Ok, texts->buttons.ShowDetails);
        box.exec();
    }
    if (sentences.isEmpty())
        return;
    // Several folders gone whole: their count; otherwise each project's
    // sentence, with what stayed.
    const bool allWhole = removedWhole.size() == sentences.size() && sentences.size() > 1;
    // Three folders gone whole give the count 3, with the paths in the details. Two whole and one
    // kept give three sentences, and a single project always gives its own sentence.
    DetailedMessageBox box(this, QMessageBox::Information, m.Info,
                           allWhole ? m.Projects1SuccessfullyRemoved.arg(removedWhole.size())
                                    : sentences.join(QStringLiteral("<br>")),
                           allWhole ? removedWhole.join(QLatin1Char('\n')) : reportDetails.trimmed(),
                           texts->buttons.Ok, texts->buttons.ShowDetails);
    box.exec();
}

// Runs each time the page is shown: the list gets the focus, the first entry is selected and the
// page is centred again, wherever it was before.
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
        // The frame includes the title bar, so the window is centred as the user sees it, on the
        // primary screen.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    // Blocks the main window while the page is up; closeEvent lifts this.
    if (gui)
        gui->setEnabled(false);
}

// Counterpart of showEvent. It runs for close() but not for hide(), so a page that was merely
// hidden would leave the main window disabled.
void StartWidget::closeEvent(QCloseEvent* event)
{
    if (gui)
        gui->setEnabled(true);
    event->accept();
}
