// The start page over a history of projects: date order, an entry whose
// file is gone, filtering, opening, and the removal of projects from disk,
// which takes what is the project's and nothing else, as the question
// showed it, naming the sources that go: what another project lists stays
// (one beside it too), so does what a project of the list that is out of
// reach listed unless the user takes it too, and a project another running
// Terrant has open or is opening is refused.
#include "HomeSupport.h"
#include "ProgramManager.h"
#include "StartWidget.h"
#include "TreeWidgetItem.h"
#include "ZK_GUI.h"

#include "locale/Locale.h"
#include "programdata/HistoryData.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "foundation/MadeFiles.h"
#include "programdata/UserData.h"
#include "project/ProjectData.h"
#include "resources/StyleData.h"
#include "ui/DetailedMessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

#include "DialogTestSupport.h"
#include "GoneOwnerSupport.h"
#include "HeldOpenSupport.h"
#include "OpeningProjectSupport.h"
#include "TerrantFixture.h"

using namespace terrant_test;

namespace {

QStringList names(const QTreeWidget* tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

QTreeWidgetItem* itemNamed(const QTreeWidget* tree, const QString& name)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == name)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

QTreeWidgetItem* itemOf(const QTreeWidget* tree, const QString& path)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(4) == path)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

void selectOnly(QTreeWidget* tree, QTreeWidgetItem* item)
{
    tree->clearSelection();
    tree->setCurrentItem(item);
    item->setSelected(true);
}

QStringList historyPaths(ProgramData* data)
{
    QStringList out;
    for (const HistoryUnit& unit : data->getHistoryData()->getHistory())
        out << unit.path();
    return out;
}

} // namespace

class StartWidgetTest : public QObject
{
    Q_OBJECT

private:
    // Everything of the start page readable in the window as sized: headers
    // and texts whole, every entry, the search field, the buttons and the
    // language box inside the window, the window on the screen.
    void checkSizedToContents(const char* how)
    {
        QTreeWidget* tree = start->tree();
        QHeaderView* header = tree->header();
        const QFontMetrics headerFont(header->font());
        for (int column = 0; column < tree->columnCount(); ++column) {
            const QString text = tree->headerItem()->text(column);
            QVERIFY2(header->sectionSize(column) > headerFont.horizontalAdvance(text),
                     qPrintable(QStringLiteral("%1: header %2 in %3 pixels").arg(how, text).arg(header->sectionSize(column))));
        }
        const QFontMetrics font(tree->font());
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = tree->topLevelItem(i);
            for (int column = 0; column < tree->columnCount(); ++column) {
                const int icon = item->icon(column).isNull() ? 0 : tree->iconSize().width();
                const int needed = font.horizontalAdvance(item->text(column)) + icon;
                QVERIFY2(header->sectionSize(column) > needed,
                         qPrintable(QStringLiteral("%1: %2 in %3 pixels").arg(how, item->text(column))
                                        .arg(header->sectionSize(column))));
            }
        }
        const QRect viewport = tree->viewport()->rect();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QRect row = tree->visualItemRect(tree->topLevelItem(i));
            QVERIFY2(row.top() >= viewport.top() && row.bottom() <= viewport.bottom(),
                     qPrintable(QStringLiteral("%1: entry %2 cut off").arg(how).arg(i)));
        }
        for (QWidget* bottom : {static_cast<QWidget*>(start->searchBar()), static_cast<QWidget*>(start->languageBox()),
                                static_cast<QWidget*>(start->deleteButton())})
            QVERIFY2(start->rect().contains(QRect(bottom->mapTo(start, QPoint(0, 0)), bottom->size())),
                     qPrintable(QStringLiteral("%1: %2 cut off").arg(how, bottom->metaObject()->className())));
        QVERIFY(start->size().width() >= start->minimumSizeHint().width());
        QVERIFY(start->size().height() >= start->minimumSizeHint().height());
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().size().expandedTo(start->size())
                == QGuiApplication::primaryScreen()->availableGeometry().size());
    }

    // Remove project through the real boxes, each answered Yes or OK: the
    // text of each, `seen` called with it first.
    QStringList removeThroughRealBoxes(const std::function<void(DetailedMessageBox*, int)>& seen)
    {
        QStringList asked;
        RealDialogs real;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<DetailedMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            QString text;
            for (const QLabel* label : box->findChildren<QLabel*>())
                text += label->text();
            asked << text;
            seen(box, asked.size());
            for (QPushButton* button : box->findChildren<QPushButton*>())
                if (button->text() == "Yes" || button->text() == "OK") {
                    button->click();
                    break;
                }
        });
        timer.start();
        QTest::mouseClick(start->deleteButton(), Qt::LeftButton);
        timer.stop();
        return asked;
    }

    // The question's sentence on the history's project that is out of reach
    // (on a drive that is not connected, no record of what it lists).
    QString outOfReach() const { return english.messages.ProjectCouldNotBeRead1.arg(unmounted) + "<br><br>"; }
    // The question's sentence on the sources of a demo project that go.
    QString demoSourcesGo(const QString& folder) const
    {
        return english.messages.SourcesGoWithTheProjects1.arg(
                   "<br><b>" + folder
                   + "</b>: sdc/demo.sdc, sim/tb_counter.v, sim/tb_parity.vhd, src/counter.v, src/parity.vhd, src/top.v")
               + "<br><br>";
    }

    QTemporaryDir tmp;
    ProgramManager* manager = nullptr;
    StartWidget* start = nullptr;
    QString alpha, beta, gone, shared, inHome, blocked, docs, own, unmounted, later, listed, lister, elsewhere;
    const QStringList all{"gamma", "beta", "alpha", "bare", "home", "shared", "blocked", "docs", "own", "drive", "later",
                          "listed", "lister", "elsewhere"};
    const Locale english;

private slots:
    void initTestCase()
    {
        initTerrantResources();
        freshUserFolder();
        alpha = demoProject(tmp.filePath("a"));
        beta = demoProject(tmp.filePath("b"));
        gone = tmp.filePath("gone/demo.zkprj");
        // For the removal: a project beside another project, one in the home
        // folder, and one whose path has no folder at all.
        shared = demoProject(tmp.filePath("shared"));
        QFile::copy(shared, tmp.filePath("shared/other.zkprj"));
        inHome = QDir::homePath() + "/home.zkprj";
        QFile::remove(inHome);
        QFile::copy(shared, inHome);
        QFile keep(QDir::homePath() + "/keep.txt");
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        // A folder that cannot be reached: a file stands on its way.
        TextFileSupport::write(tmp.filePath("file"), "not a folder\n");
        blocked = tmp.filePath("file/x/demo.zkprj");
        // A folder whose parent is gone too, as on a drive not mounted.
        unmounted = tmp.filePath("drive/p/demo.zkprj");
        // A project among a user's files, one opened once, and one whose
        // source is saved while the question is open.
        later = demoProject(tmp.filePath("later"));
        docs = demoProject(tmp.filePath("docs"));
        TextFileSupport::write(tmp.filePath("docs/thesis.txt"), "chapter 1\n");
        TextFileSupport::write(tmp.filePath("docs/notes/idea.txt"), "idea\n");
        own = demoProject(tmp.filePath("own"));
        // A project whose file another project beside it lists, and one
        // that another running Terrant will have open.
        listed = demoProject(tmp.filePath("listed"));
        TextFileSupport::write(tmp.filePath("listed/src/shared.v"), "module shared; endmodule\n");
        lister = demoProject(tmp.filePath("lister"));
        for (const auto& entry : {std::make_pair(listed, tmp.filePath("listed/src/shared.v")),
                                  std::make_pair(lister, QString("../listed/src/shared.v"))})
            TextFileSupport::write(entry.first, TextFileSupport::read(entry.first) + "subdir_file={hdl, "
                                                    + entry.second + ", work, active}\n");
        elsewhere = demoProject(tmp.filePath("elsewhere"));
        writeHistory({{"alpha", "31.12.2023 23:59:59", alpha},
                      {"beta", "02.01.2024 08:00:00", beta},
                      {"gamma", "02.01.2024 09:30:00", gone},
                      {"shared", "01.01.2022 10:00:00", shared},
                      {"home", "01.01.2022 11:00:00", inHome},
                      {"bare", "01.01.2022 12:00:00", "bare.zkprj"},
                      {"blocked", "01.01.2021 10:00:00", blocked},
                      {"docs", "01.01.2021 09:00:00", docs},
                      {"own", "01.01.2021 08:00:00", own},
                      {"drive", "01.01.2020 10:00:00", unmounted},
                      {"later", "01.01.2020 09:00:00", later},
                      {"listed", "01.01.2019 10:00:00", listed},
                      {"lister", "01.01.2019 09:00:00", lister},
                      {"elsewhere", "01.01.2019 08:00:00", elsewhere}});
        manager = new ProgramManager(0, nullptr);
        start = manager->g_startWidget;
        QVERIFY(start);
        QVERIFY(start->isVisible());
        QVERIFY(!manager->g_gui);
        QCOMPARE(manager->g_projectWizard, start->wizard());
    }

    void texts()
    {
        QCOMPARE(start->windowTitle(), QString("Welcome to Terrant"));
        QTreeWidget* tree = start->tree();
        QStringList headers;
        for (int i = 0; i < tree->columnCount(); ++i)
            headers << tree->headerItem()->text(i);
        QCOMPARE(headers, (QStringList{"Project Name", "Last Open", "Chip", "Core", "Full Path"}));
        QCOMPARE(start->searchBar()->placeholderText(), QString("Search..."));
        QCOMPARE(start->openSelectedButton()->text(), QString("Open selected project"));
        QCOMPARE(start->openExistingButton()->text(), QString("Open existing project"));
        QCOMPARE(start->newProjectButton()->text(), QString("New project"));
        QCOMPARE(start->deleteButton()->text(), QString("Remove project"));
        QStringList actions;
        for (QAction* a : start->menu()->actions())
            actions << a->text();
        QCOMPARE(actions, (QStringList{"Run", "Open location", "Remove from history", "Remove project"}));
        QCOMPARE(start->languageBox()->itemText(0), QString("English"));
        checkSizedToContents("default font");
    }

    void sortedByDateNotText()
    {
        // By text "31.12.2023" would stand above both "02.01.2024" entries.
        QCOMPARE(names(start->tree()), all);
        QCOMPARE(start->tree()->sortColumn(), 1);
        QVERIFY(start->tree()->topLevelItem(0)->isSelected());
    }

    void selectedRowReadableInEveryStyle()
    {
        // Pixel probe: in the selected row, the text's pixels stand out from
        // the row's background (its most frequent colour) in every style.
        UserData* settings = manager->g_programData->getUserData();
        const QString kept = settings->getApplicationStyle();
        QTreeWidget* tree = start->tree();
        QTreeWidgetItem* row = tree->topLevelItem(0);
        selectOnly(tree, row);
        QStringList styles;
        for (const StyleData* style : manager->g_programData->getStyles())
            styles << style->name;
        styles.sort();
        QCOMPARE(styles, (QStringList{"Dark", "Dark Neon", "Fusion", "Light"}));
        for (const QString& style : styles) {
            settings->setApplicationStyle(style);
            QCOMPARE(settings->getApplicationStyle(), style);
            QCoreApplication::processEvents();
            // The "Last Open" cell: text only, no icon; its borders left out.
            const QRect rowRect = tree->visualItemRect(row);
            const QRect cell = QRect(tree->header()->sectionViewportPosition(1), rowRect.top(),
                                     tree->header()->sectionSize(1), rowRect.height())
                                   .adjusted(2, 2, -2, -2);
            QVERIFY(!cell.isEmpty());
            const QImage image = tree->viewport()->grab(cell).toImage();
            QHash<QRgb, int> counts;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    ++counts[image.pixel(x, y)];
            QRgb background = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                if (it.value() > counts.value(background))
                    background = it.key();
            int contrast = 0;
            int textPixels = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                const int distance = qAbs(qRed(it.key()) - qRed(background))
                                   + qAbs(qGreen(it.key()) - qGreen(background))
                                   + qAbs(qBlue(it.key()) - qBlue(background));
                contrast = qMax(contrast, distance);
                if (distance > 150)
                    textPixels += it.value();
            }
            QVERIFY2(contrast > 300 && textPixels > 20,
                     qPrintable(QStringLiteral("%1: contrast %2, %3 text pixels on %4")
                                    .arg(style).arg(contrast).arg(textPixels)
                                    .arg(QColor(background).name())));
        }
        settings->setApplicationStyle(kept);
    }

    void sortTable_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("less");
        QTest::newRow("earlier date") << "31.12.2023 23:59:59" << "02.01.2024 00:00:00" << true;
        QTest::newRow("later date") << "02.01.2024 00:00:00" << "31.12.2023 23:59:59" << false;
        QTest::newRow("same day, earlier time") << "02.01.2024 08:00:00" << "02.01.2024 09:30:00" << true;
        QTest::newRow("equal") << "02.01.2024 08:00:00" << "02.01.2024 08:00:00" << false;
        QTest::newRow("invalid date first") << "yesterday" << "01.01.2000 00:00:00" << true;
        QTest::newRow("same date, bad times") << "02.01.2024 x" << "02.01.2024 y" << false;
    }

    void sortTable()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, less);
        QTreeWidget tree;
        tree.setColumnCount(5);
        HistoryUnit ua(QStringLiteral("#a#%1#K1C100#/x/a.zkprj").arg(a));
        HistoryUnit ub(QStringLiteral("#b#%1#K1C100#/x/b.zkprj").arg(b));
        auto* ia = new TreeWidgetItem(ua);
        auto* ib = new TreeWidgetItem(ub);
        tree.addTopLevelItems({ia, ib});
        tree.sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(ia->text(1), a);
        QCOMPARE(*ia < *ib, less);
    }

    void goneEntryMarked()
    {
        auto* gamma = dynamic_cast<TreeWidgetItem*>(itemNamed(start->tree(), "gamma"));
        QVERIFY(gamma);
        QVERIFY(!gamma->isAccessible());
        for (int column = 0; column < 5; ++column)
            QCOMPARE(gamma->foreground(column).color(), TreeWidgetItem::inaccessibleColor());
        auto* betaItem = dynamic_cast<TreeWidgetItem*>(itemNamed(start->tree(), "beta"));
        QVERIFY(betaItem->isAccessible());
        QVERIFY(betaItem->foreground(0).color() != TreeWidgetItem::inaccessibleColor());

        selectOnly(start->tree(), gamma);
        QVERIFY(!start->openSelectedButton()->isEnabled());
        QVERIFY(start->deleteButton()->isEnabled());
        selectOnly(start->tree(), betaItem);
        QVERIFY(start->openSelectedButton()->isEnabled());

        // The style sheets' colour recolours every entry.
        const QColor old = TreeWidgetItem::inaccessibleColor();
        start->tree()->setProperty("inaccessibleForegroundColor", QColor(1, 2, 3));
        QCOMPARE(gamma->foreground(0).color(), QColor(1, 2, 3));
        start->tree()->setProperty("inaccessibleForegroundColor", old);

        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{0, {}, true}; // OK
        start->slotDoubleClickOpen(gamma, 0);
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].text, QString("File doesn't exist: <br><b>%1").arg(gone));
        QVERIFY(!manager->g_gui);
    }

    void filterAcrossFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("across the border") << "gamma#02.01" << QStringList{"gamma"};
        QTest::newRow("chip") << "#K1C100#" << all;
        QTest::newRow("case-sensitive") << "ALPHA" << QStringList{};
        QTest::newRow("folder") << "/b/demo" << QStringList{"beta"};
        QTest::newRow("empty") << "" << all;
    }

    void filterAcrossFields()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        start->searchBar()->clear();
        QTest::keyClicks(start->searchBar(), text);
        if (text.isEmpty())
            start->slotFilterProjects(QString());
        QCOMPARE(names(start->tree()), shown);
        if (shown.isEmpty()) {
            QVERIFY(!start->openSelectedButton()->isEnabled());
            QVERIFY(!start->deleteButton()->isEnabled());
        }
    }

    void languageSwitch()
    {
        start->languageBox()->setCurrentIndex(1);
        QCOMPARE(manager->g_programData->getLocale()->currentLanguage(), 1);
        QCOMPARE(start->windowTitle(), QString::fromUtf8("Добро пожаловать в Terrant"));
        QFile settings(QDir::homePath() + "/TERRANT/user_settings.cfg");
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains("rus"));
        start->setLanguage(0);
        QCOMPARE(start->windowTitle(), QString("Welcome to Terrant"));
        QCOMPARE(start->languageBox()->currentIndex(), 0);
    }

    void openingCreatesTheMainWindow()
    {
        start->slotFilterProjects(QString());
        selectOnly(start->tree(), itemNamed(start->tree(), "alpha"));
        start->slotOpenSelectedProject();
        QVERIFY(manager->g_gui);
        QCOMPARE(manager->g_programData->getProjectData()->fullPath, alpha);
        QCOMPARE(manager->g_gui->windowTitle(), QString("Project: demo"));
        QVERIFY(manager->g_gui->isVisible());
        QVERIFY(!start->isVisible());

        // Shown again (Open Project), the start page disables the main window.
        manager->g_gui->findChild<QAction*>("aOpenProject")->trigger();
        QVERIFY(start->isVisible());
        QVERIFY(!manager->g_gui->isEnabled());
        // The open project cannot be opened again from the list.
        selectOnly(start->tree(), itemNamed(start->tree(), "demo"));
        QVERIFY(!start->openSelectedButton()->isEnabled());
        start->close();
        QVERIFY(manager->g_gui->isEnabled());
    }

    void removingTheOpenProjectIsRefused()
    {
        start->updateWindow();
        QTreeWidgetItem* open = nullptr;
        for (int i = 0; i < start->tree()->topLevelItemCount(); ++i) {
            if (start->tree()->topLevelItem(i)->text(4) == alpha)
                open = start->tree()->topLevelItem(i);
        }
        QVERIFY(open);
        selectOnly(start->tree(), open);
        // OK to the warning; any other box (a removal question) fails the test.
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{0, {}, true};
        start->slotDeleteProject();
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].kind, DialogRequest::MessageBox);
        QCOMPARE(dialogs.requests[0].title, QString("Warning"));
        QCOMPARE(dialogs.requests[0].text, QString("This project is currently open. Please close it first."));
        QVERIFY(QFile::exists(alpha));
        QVERIFY(historyPaths(manager->g_programData).contains(alpha));
    }

    // A folder that is not there: the question says that only the entry
    // goes. One whose parent is not there either cannot be told gone: it is
    // said before the question, and its entry stays.
    void removingAProjectWhoseFolderIsGone()
    {
        start->updateWindow();
        selectOnly(start->tree(), itemNamed(start->tree(), "gamma"));
        itemNamed(start->tree(), "drive")->setSelected(true);
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{0, {}, true};   // No: nothing happens
        start->slotDeleteProject();
        QCOMPARE(dialogs.requests.size(), 1);
        QVERIFY(historyPaths(manager->g_programData).contains(gone));

        dialogs.requests.clear();
        dialogs.answers << DialogAnswer{1, {}, true} << DialogAnswer{0, {}, true}; // Yes, then OK to the report
        start->slotDeleteProject();
        QCOMPARE(dialogs.requests.size(), 2);
        const QString stays = english.messages.ProjectsStayOnTheList1.arg("<br><b>" + tmp.filePath("drive/p") + "</b>");
        QCOMPARE(dialogs.requests[0].text,
                 stays + "<br><br>"
                     + english.messages.Question_OnlyTheListEntriesWillGo1.arg("<br><b>" + tmp.filePath("gone")
                                                                               + "</b><br><br>"));
        QCOMPARE(dialogs.requests[0].details, gone);
        // Not silently: the entry goes, and the report says why only it.
        QCOMPARE(dialogs.requests[1].title, QString("Info"));
        QCOMPARE(dialogs.requests[1].text, english.messages.ProjectFolderNotFound12.arg(gone, tmp.filePath("gone")));
        QVERIFY(!historyPaths(manager->g_programData).contains(gone));
        QVERIFY(!itemNamed(start->tree(), "gamma"));
        QVERIFY(historyPaths(manager->g_programData).contains(unmounted));

        // Alone, it is only told.
        dialogs.requests.clear();
        selectOnly(start->tree(), itemNamed(start->tree(), "drive"));
        dialogs.answers << DialogAnswer{0, {}, true};
        QTest::mouseClick(start->deleteButton(), Qt::LeftButton);
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].title, QString("Info"));
        QCOMPARE(dialogs.requests[0].text, stays);
        QVERIFY(itemNamed(start->tree(), "drive"));
    }

    // Yes removes what the question showed, as it was then: a source an
    // editor saved (a new file) while the question was open stays.
    void theRemovalTakesWhatTheQuestionShowed()
    {
        start->updateWindow();
        selectOnly(start->tree(), itemNamed(start->tree(), "later"));
        const QString folder = tmp.filePath("later");
        const QStringList asked = removeThroughRealBoxes([&](DetailedMessageBox*, int count) {
            if (count == 1) {
                TextFileSupport::write(folder + "/src/.top.v.swp", "module top; // edited\nendmodule\n");
                QVERIFY(QFile::remove(folder + "/src/top.v"));
                QVERIFY(QFile::rename(folder + "/src/.top.v.swp", folder + "/src/top.v"));
            }
        });
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked[0].contains("Project directory and all its contents will be removed. Continue?"),
                 qPrintable(asked[0]));
        QVERIFY2(asked[1].contains(english.messages.ProjectRemovedItsFolderStays123.arg(later, folder, "src/top.v")),
                 qPrintable(asked[1]));
        QCOMPARE(TextFileSupport::read(folder + "/src/top.v"), QString("module top; // edited\nendmodule\n"));
        QVERIFY(!QFileInfo::exists(later));
        QVERIFY(!QFileInfo::exists(folder + "/src/counter.v"));
        QVERIFY(!itemNamed(start->tree(), "later"));
    }

    void removeProjectKeepsAUsersFileAndNotes()
    {
        start->updateWindow();
        selectOnly(start->tree(), itemNamed(start->tree(), "docs"));
        QVERIFY(start->deleteButton()->isEnabled());
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{1, {}, true} << DialogAnswer{0, {}, true}; // Yes, then OK
        QTest::mouseClick(start->deleteButton(), Qt::LeftButton);
        QCOMPARE(dialogs.requests.size(), 2);
        // The question names the folder and what stays in it.
        const QString folder = tmp.filePath("docs");
        QCOMPARE(dialogs.requests[0].kind, DialogRequest::DetailedMessageBox);
        QCOMPARE(dialogs.requests[0].text,
                 outOfReach() + demoSourcesGo(folder)
                     + english.messages.Question_OnlyTheProjectsOwnFilesWillBeRemoved1.arg(
                         "<br><b>" + folder + "</b>: notes/, thesis.txt<br><br>"));
        QVERIFY2(dialogs.requests[0].details.contains("Will stay:\n  notes/\n  thesis.txt"),
                 qPrintable(dialogs.requests[0].details));
        QVERIFY(dialogs.requests[0].details.contains("Will be removed:\n  "));
        QCOMPARE(dialogs.requests[1].title, QString("Info"));
        QCOMPARE(dialogs.requests[1].text,
                 english.messages.ProjectRemovedItsFolderStays123.arg(docs, folder, "notes/, thesis.txt"));
        QVERIFY(dialogs.requests[1].details.contains("Kept:\n  notes/\n  thesis.txt"));

        QCOMPARE(TextFileSupport::read(folder + "/thesis.txt"), QString("chapter 1\n"));
        QCOMPARE(TextFileSupport::read(folder + "/notes/idea.txt"), QString("idea\n"));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"notes", "thesis.txt"}));
        QVERIFY(!itemNamed(start->tree(), "docs"));
        QVERIFY(!historyPaths(manager->g_programData).contains(docs));
        QVERIFY(start->deleteButton()->isEnabled());
    }

    // A file that a project beside it lists (known from the history), one
    // that a project of the folder above lists and one that a project in a
    // folder below lists stay, named as kept by the question, which wraps to
    // a readable width and names a project file above that could not be
    // read, and an entry that an earlier removal left aside and that cannot
    // go back under its name.
    void whatAnotherProjectListsStays()
    {
        // The folders above stop at the test's: nothing of /tmp or / is read.
        const HomeAt home(tmp.path());
        const QString above = tmp.filePath("above.zkprj");
        const QString junk = tmp.filePath("junk.zkprj");
        QVERIFY(QFile::copy(lister, above));
        TextFileSupport::write(junk, "not a project\n");
        TextFileSupport::write(tmp.filePath("listed/notes.v"), "module notes; endmodule\n");
        TextFileSupport::write(tmp.filePath("listed/below.v"), "module below; endmodule\n");
        TextFileSupport::write(listed, TextFileSupport::read(listed) + "subdir_file={hdl, " + tmp.filePath("listed/notes.v")
                                           + ", work, active}\nsubdir_file={hdl, " + tmp.filePath("listed/below.v")
                                           + ", work, active}\n");
        TextFileSupport::write(above, TextFileSupport::read(above) + "subdir_file={hdl, listed/notes.v, work, active}\n");
        TextFileSupport::write(tmp.filePath("listed/sub/b.zkprj"), "project_directory=" + tmp.filePath("listed/sub")
                                                                       + "\nsubdir_file={hdl, ../below.v, work, active}\n");
        const QString aside = ".terrant-removing-" + QString::fromStdString(goneOwnerTag()) + ".1.notes.v";
        TextFileSupport::write(tmp.filePath("listed/" + aside), "module notes_before; endmodule\n");
        start->updateWindow();
        selectOnly(start->tree(), itemOf(start->tree(), listed));
        int width = 0;
        int lines = 0;
        const QStringList asked = removeThroughRealBoxes([&](DetailedMessageBox* box, int count) {
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (count == 1 && !label->text().isEmpty()) {
                    width = box->width() / label->fontMetrics().averageCharWidth();
                    lines = label->height() / label->fontMetrics().height();
                }
        });
        QFile::remove(above);
        QFile::remove(junk);
        QCOMPARE(asked.size(), 2);
        const QString folder = tmp.filePath("listed");
        QVERIFY2(asked[0].startsWith(english.messages.ProjectFilesNotRead1.arg(
                     "<br>" + junk + ": " + english.messages.ProjectFileNotAProject + "<br><br>")),
                 qPrintable(asked[0]));
        QVERIFY2(asked[0].contains(english.messages.EntriesLeftAsideStay1.arg("<br>" + folder + "/" + aside)),
                 qPrintable(asked[0]));
        QVERIFY2(asked[0].contains("<br><b>" + folder + "</b>: " + aside + ", below.v, notes.v, src/shared.v, sub/"),
                 qPrintable(asked[0]));
        QVERIFY2(width <= 100 && lines >= 3, qPrintable(QString("%1 characters, %2 lines").arg(width).arg(lines)));
        QVERIFY2(asked[1].contains(english.messages.ProjectRemovedItsFolderStays123.arg(
                     listed, folder, aside + ", below.v, notes.v, src/shared.v, sub/")),
                 qPrintable(asked[1]));
        QVERIFY(QFileInfo::exists(folder + "/" + aside));
        for (const char* stays : {"src/shared.v", "notes.v", "below.v", "sub/b.zkprj"})
            QVERIFY2(QFileInfo::exists(folder + "/" + stays), stays);
        for (const char* goes : {"demo.zkprj", "src/top.v"})
            QVERIFY2(!QFileInfo::exists(folder + "/" + goes), goes);
        QVERIFY(!itemOf(start->tree(), listed));
    }

    // Another running Terrant has the project open: Remove project refuses
    // it, as it refuses the open project, and nothing is removed; once that
    // Terrant let go, it is asked as any other.
    void removingAProjectOpenInAnotherTerrantIsRefused()
    {
        start->updateWindow();
        selectOnly(start->tree(), itemOf(start->tree(), elsewhere));
        {
            HeldOpen other("hold", QFile::encodeName(elsewhere).toStdString());
            QVERIFY2(other.ready(), other.first.c_str());
            ScriptedDialogs dialogs;
            dialogs.answers << DialogAnswer{0, {}, true}; // OK; a question fails the test
            QTest::mouseClick(start->deleteButton(), Qt::LeftButton);
            QCOMPARE(dialogs.requests.size(), 1);
            QCOMPARE(dialogs.requests[0].title, QString("Warning"));
            QCOMPARE(dialogs.requests[0].text, english.messages.ProjectsOpenInAnotherTerrantCloseThemFirst1.arg(
                                                   "<br><b>" + elsewhere + "</b>"));
        }
        QVERIFY(QFileInfo::exists(elsewhere));
        QVERIFY(QFileInfo::exists(tmp.filePath("elsewhere/src/top.v")));
        QVERIFY(historyPaths(manager->g_programData).contains(elsewhere));

        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{1, {}, true} << DialogAnswer{0, {}, true}; // Yes, then OK
        QTest::mouseClick(start->deleteButton(), Qt::LeftButton);
        QCOMPARE(dialogs.requests.size(), 2);
        QCOMPARE(dialogs.requests[0].title, QString("Question"));
        QVERIFY(!QFileInfo::exists(elsewhere));
        QVERIFY(!historyPaths(manager->g_programData).contains(elsewhere));
    }

    void aProjectOpenedOnceGoesWhole()
    {
        // Opened, its backup copies made, the flow's netlist listed among
        // its synthesized files and copied by a save while a simulator's
        // step held the record of made files, then left for another
        // project.
        ZK_GUI* gui = manager->g_gui;
        QVERIFY(gui);
        const QString folder = tmp.filePath("own");
        for (const QString& path : {own, alpha}) {
            gui->findChild<QAction*>("aOpenProject")->trigger();
            QVERIFY(start->isVisible());
            QTreeWidgetItem* item = itemOf(start->tree(), path);
            QVERIFY2(item, qPrintable(path));
            selectOnly(start->tree(), item);
            QTest::mouseClick(start->openSelectedButton(), Qt::LeftButton);
            QVERIFY(!start->isVisible());
            if (path != own)
                continue;
            ToolOutputs synthesis;
            synthesis.begin(MadeFiles::ofProject(own));
            synthesis.watch(folder, {"top.yosys.v"});
            TextFileSupport::write(folder + "/top.yosys.v", "module top; endmodule\n");
            synthesis.finish();
            ToolOutputs waves;
            waves.begin(MadeFiles::ofProject(own));
            waves.watch(folder, {"demo.vcd"});
            ProjectData* project = ProjectData::of(manager->g_programData);
            QCOMPARE(project->addFile("synth", folder + "/top.yosys.v"), 0);
            QVERIFY(!project->save());
            TextFileSupport::write(folder + "/demo.vcd", "$end\n");
            waves.finish();
        }
        QCOMPARE(manager->g_programData->getProjectData()->fullPath, alpha);
        QVERIFY(QFileInfo::exists(tmp.filePath("own/Backup/top.v")));
        QVERIFY(QFileInfo::exists(tmp.filePath("own/Backup/top.yosys.v")));

        gui->findChild<QAction*>("aOpenProject")->trigger();
        selectOnly(start->tree(), itemOf(start->tree(), own));
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{1, {}, true} << DialogAnswer{0, {}, true}; // Yes, then OK
        QTest::mouseClick(start->deleteButton(), Qt::LeftButton);
        QCOMPARE(dialogs.requests.size(), 2);
        QCOMPARE(dialogs.requests[0].text,
                 outOfReach() + demoSourcesGo(folder) + "Project directory and all its contents will be removed. Continue?");
        QVERIFY2(dialogs.requests[0].details.startsWith(own + "\nWill be removed:\n  "),
                 qPrintable(dialogs.requests[0].details));
        QCOMPARE(dialogs.requests[1].text, english.messages.ProjectRemovedWithItsFolder12.arg(own, folder));
        QVERIFY(dialogs.requests[1].details.contains("\n  Backup/top.yosys.v\n"));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!itemOf(start->tree(), own));
        start->close();
    }

    void removalTakesOnlyWhatIsTheProjects()
    {
        manager->g_gui->findChild<QAction*>("aOpenProject")->trigger();
        start->updateWindow();
        // Clearing the selection selects the current item again: start from one of them.
        selectOnly(start->tree(), itemNamed(start->tree(), "shared"));
        for (const char* name : {"home", "bare", "beta", "blocked"})
            itemNamed(start->tree(), name)->setSelected(true);

        ScriptedDialogs dialogs;
        // Yes, then OK to the error and to the report.
        dialogs.answers << DialogAnswer{1, {}, true} << DialogAnswer{0, {}, true} << DialogAnswer{0, {}, true};
        QTest::mouseClick(start->deleteButton(), Qt::LeftButton);
        QCOMPARE(dialogs.requests.size(), 3);
        // Another project's file keeps what it lists; the home folder stays
        // with the user's files.
        QVERIFY(dialogs.requests[0].text.contains("<br><b>" + tmp.filePath("shared") + "</b>: other.zkprj, sdc/, sim/, src/"));
        QVERIFY(dialogs.requests[0].text.contains("<br><b>" + QDir::homePath() + "</b>: "));

        // Neither a path without a folder nor a folder that cannot be
        // reached loses its entry.
        QCOMPARE(dialogs.requests[1].title, QString("Error"));
        QCOMPARE(dialogs.requests[1].text,
                 QString("An error occurred while trying to delete projects (2). Check the appropriate permissions."));
        QVERIFY(dialogs.requests[1].details.contains(blocked + "\nNot a directory"));
        const QString report = dialogs.requests[2].text;
        QVERIFY(report.contains(english.messages.ProjectRemovedWithItsFolder12.arg(beta, tmp.filePath("b"))));
        QVERIFY(report.contains(
            english.messages.ProjectRemovedItsFolderStays123.arg(shared, tmp.filePath("shared"), "other.zkprj, sdc/, sim/, src/")));
        QVERIFY(report.contains(
            english.messages.ProjectRemovedItsFolderStays123.arg(inHome, QDir::homePath(), "@").section('@', 0, 0)));
        QVERIFY(dialogs.requests[2].details.contains("\n  keep.txt\n"));

        QVERIFY(!QFileInfo::exists(shared));
        QVERIFY(QFile::exists(tmp.filePath("shared/other.zkprj")));
        QVERIFY(QFile::exists(tmp.filePath("shared/src/top.v")));
        QVERIFY(!QFileInfo::exists(inHome));
        QVERIFY(QFile::exists(QDir::homePath() + "/keep.txt"));
        QVERIFY(!QFileInfo::exists(tmp.filePath("b")));
        QCOMPARE(names(start->tree()), (QStringList{"demo", "bare", "blocked", "drive", "lister"}));
        for (const QString& path : {beta, shared, inHome})
            QVERIFY(!historyPaths(manager->g_programData).contains(path));
        for (const QString& path : {QString("bare.zkprj"), blocked})
            QVERIFY(historyPaths(manager->g_programData).contains(path));
    }

    void removeFromHistoryAsksNothing()
    {
        ScriptedDialogs dialogs;
        selectOnly(start->tree(), itemNamed(start->tree(), "bare"));
        start->menu()->actions().at(2)->trigger();   // Remove from history
        QVERIFY(dialogs.requests.isEmpty());
        QVERIFY(!itemNamed(start->tree(), "bare"));
        QVERIFY(QFileInfo::exists(tmp.filePath("file")));
    }

    // The layout of projects side by side: p1 is removed, p2 beside it
    // lists ../p1/src/top.v and is on no list. The question names top.v
    // among what stays and every other source p1 lists among what goes;
    // after Yes top.v is there.
    void aSourceThatAProjectBesideItListsStaysNamed()
    {
        const QString p1 = demoProject(tmp.filePath("work/p1"));
        const QString folder = tmp.filePath("work/p1");
        TextFileSupport::write(tmp.filePath("work/p2/p2.zkprj"), "project_name=p2\nproject_directory="
                                                                     + tmp.filePath("work/p2")
                                                                     + "\nsubdir_file={hdl, ../p1/src/top.v, work, active}\n");
        manager->g_programData->getHistoryData()->addUnit(p1, "K1C100");
        start->updateWindow();
        selectOnly(start->tree(), itemOf(start->tree(), p1));
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{1, {}, true} << DialogAnswer{0, {}, true}; // Yes, then OK
        QTest::mouseClick(start->deleteButton(), Qt::LeftButton);
        QCOMPARE(dialogs.requests.size(), 2);
        QCOMPARE(dialogs.requests[0].text,
                 outOfReach()
                     + english.messages.SourcesGoWithTheProjects1.arg(
                         "<br><b>" + folder + "</b>: sdc/demo.sdc, sim/tb_counter.v, sim/tb_parity.vhd, src/counter.v, "
                         "src/parity.vhd")
                     + "<br><br>"
                     + english.messages.Question_OnlyTheProjectsOwnFilesWillBeRemoved1.arg("<br><b>" + folder
                                                                                           + "</b>: src/top.v<br><br>"));
        QCOMPARE(dialogs.requests[0].buttons, (QStringList{"Yes", "No"}));
        QCOMPARE(TextFileSupport::read(folder + "/src/top.v"), TextFileSupport::read(sourcePath("/demo/project/src/top.v")));
        QVERIFY(!QFileInfo::exists(folder + "/src/counter.v"));
        QVERIFY(!QFileInfo::exists(p1));
        QVERIFY(QFileInfo::exists(tmp.filePath("work/p2/p2.zkprj")));
        QVERIFY(!itemOf(start->tree(), p1));
    }

    // p2 on a drive lists the top.v of p1 and of q1; a second Terrant opened
    // it once. With the drive disconnected (the mount point an empty
    // folder), removing p1 names p2 and what it listed, which stays on Yes;
    // removing q1 with "Remove them too" takes q1's top.v as well.
    void aProjectOutOfReachKeepsWhatItListed()
    {
        const QString p1 = demoProject(tmp.filePath("far/p1"));
        const QString q1 = demoProject(tmp.filePath("far/q1"));
        const QString p2 = demoProject(tmp.filePath("usb/p2"));
        TextFileSupport::write(p2, TextFileSupport::read(p2) + "subdir_file={hdl, ../../far/p1/src/top.v, work, active}\n"
                                       + "subdir_file={hdl, ../../far/q1/src/top.v, work, active}\n");
        {
            OpeningProject other(QFile::encodeName(p2).toStdString(), false);
            QCOMPARE(other.line(), std::string("loaded 0"));
        }
        QVERIFY(QDir(tmp.filePath("usb/p2")).removeRecursively());
        for (const QString& path : {p2, p1, q1})
            manager->g_programData->getHistoryData()->addUnit(path, "K1C100");
        start->updateWindow();
        struct Round {
            QString project;
            int answer;
            bool stays;
        };
        for (const Round& round : {Round{p1, 1, true}, Round{q1, 2, false}}) {
            const QString folder = QFileInfo(round.project).path();
            selectOnly(start->tree(), itemOf(start->tree(), round.project));
            ScriptedDialogs dialogs;
            dialogs.answers << DialogAnswer{round.answer, {}, true} << DialogAnswer{0, {}, true};
            QTest::mouseClick(start->deleteButton(), Qt::LeftButton);
            QCOMPARE(dialogs.requests.size(), 2);
            const QString named = english.messages.ProjectCouldNotBeReadItsFilesStay12.arg(p2, folder + "/src/top.v");
            QVERIFY2(dialogs.requests[0].text.startsWith(outOfReach() + named + "<br><br>"),
                     qPrintable(dialogs.requests[0].text));
            QCOMPARE(dialogs.requests[0].buttons, (QStringList{"Yes", "No", "Remove them too"}));
            QCOMPARE(QFileInfo::exists(folder + "/src/top.v"), round.stays);
            QVERIFY(!QFileInfo::exists(folder + "/src/counter.v"));
            QVERIFY(!itemOf(start->tree(), round.project));
        }
        manager->g_programData->getHistoryData()->removeUnit(p2);
    }

    // A second Terrant still opening the project (at its question about an
    // unknown chip): Remove project refuses it as an open one, nothing goes.
    void removingAProjectAnotherTerrantIsOpeningIsRefused()
    {
        const QString opening = demoProject(tmp.filePath("opening"));
        TextFileSupport::write(opening, TextFileSupport::read(opening).replace("chip=K1C100", "chip=NoSuchChip"));
        manager->g_programData->getHistoryData()->addUnit(opening, "K1C100");
        start->updateWindow();
        selectOnly(start->tree(), itemOf(start->tree(), opening));
        OpeningProject other(QFile::encodeName(opening).toStdString(), true);
        QCOMPARE(other.line(), std::string("asking"));
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{0, {}, true}; // OK; a question fails the test
        QTest::mouseClick(start->deleteButton(), Qt::LeftButton);
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].title, QString("Warning"));
        QCOMPARE(dialogs.requests[0].text,
                 english.messages.ProjectsOpenInAnotherTerrantCloseThemFirst1.arg("<br><b>" + opening + "</b>"));
        other.answer(1);
        QCOMPARE(other.line(), std::string("loaded 1"));
        other.finish();
        QVERIFY(QFileInfo::exists(opening));
        QVERIFY(QFileInfo::exists(tmp.filePath("opening/src/top.v")));
        QVERIFY(itemOf(start->tree(), opening));
        manager->g_programData->getHistoryData()->removeUnit(opening);
    }

    void sizedToItsContentsAtALargeFont()
    {
        // A user whose application font is large: the next start's start
        // page sizes itself to the larger texts.
        QFont large = QApplication::font();
        large.setPointSize(18);
        const QString settings = QDir::homePath() + "/TERRANT/user_settings.cfg";
        QFile file(settings);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        file.close();
        for (QString& line : lines)
            if (line.startsWith("applicationFont="))
                line = "applicationFont=" + large.toString();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join('\n').toUtf8());
        file.close();

        auto* next = new ProgramManager(0, nullptr);
        start = next->g_startWidget;
        QVERIFY(QTest::qWaitForWindowExposed(start));
        QCOMPARE(start->tree()->font().pointSize(), 18);
        checkSizedToContents("18 points");
        // The full path is also the entry's tool tip.
        QTreeWidgetItem* first = start->tree()->topLevelItem(0);
        QCOMPARE(first->toolTip(4), first->text(4));
    }
};

QTEST_MAIN(StartWidgetTest)
#include "tst_startWidget.moc"
