// Opening a project from the start page, before the main window exists:
// a project whose chip the installation lacks offers the chip dialog, and
// the chip chosen there opens it; the demo installation's project opens
// from the start page's list with no box and no error, its project file
// unchanged but for the time of the last change.
#include "ProgramManager.h"
#include "StartWidget.h"
#include "ZK_GUI.h"

#include "consolepanel/ConsoleWidget.h"
#include "editor/SCodeEditor.h"
#include "panels/ProjectTreeWidget.h"

#include "config/KelProjectChip.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "wizards/ChipSettingsWindow.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "DialogTestSupport.h"
#include "TerrantFixture.h"

using namespace terrant_test;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The lines of a project file without the time of its last change.
QList<QByteArray> withoutLastChange(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QByteArray& line) {
                                   return line.startsWith("last_change_date=") || line.startsWith("last_change_time=");
                               }),
                lines.end());
    return lines;
}

// The texts of the tree's rows under `item`, one level, in order.
QStringList childTexts(const QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; item && i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

} // namespace

class ProjectOpenTest : public QObject
{
    Q_OBJECT

private slots:
    void unknownChipOffersTheChipDialog()
    {
        initTerrantResources();
        freshUserFolder();
        writeHistory({});
        QTemporaryDir tmp;
        const QString project = demoProject(tmp.filePath("k9"));
        QFile file(project);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll().replace("chip=K1C100", "chip=K9");
        file.close();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();

        auto* manager = new ProgramManager(0, nullptr);
        QVERIFY(manager->g_startWidget);
        ScriptedDialogs dialogs; // the question: Yes
        bool offered = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<ChipSettingsWindow*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            offered = true;
            dialog->setChip(QStringLiteral("K1C100"));
            dialog->okButton()->click();
        });
        manager->g_startWidget->openProject(project);
        QVERIFY(offered);
        QCOMPARE(dialogs.texts().value(0),
                 QStringLiteral("Can't find data info about chip. Do you want to choose another one?"));
        QVERIFY(manager->g_gui);
        const ProjectBase* open = manager->g_programData->getProjectData();
        QCOMPARE(open->fullPath, project);
        QCOMPARE(open->getKelProjectChipData()->chip_name, QStringLiteral("K1C100"));
    }

    void demoInstallationProjectOpensUnchanged_data()
    {
        QTest::addColumn<QByteArray>("dropped");
        QTest::newRow("as installed") << QByteArray();
        // A project whose options were never touched holds no option line;
        // opening and closing it adds none (the run settings' rows show the
        // configured defaults, such as 1 for the core's -seed).
        QTest::newRow("no option lines")
            << QByteArray("$config.general_option(-top).state = 1\n$config.general_option(-top).value = top\n");
    }

    void demoInstallationProjectOpensUnchanged()
    {
        QFETCH(QByteArray, dropped);
        initTerrantResources();
        freshUserFolder();
        QTemporaryDir tmp;
        const QString root = tmp.filePath("inst");
        QProcess install;
        install.start("sh", {sourcePath("/scripts/install-demo.sh"), root});
        QVERIFY(install.waitForFinished(30000));
        QCOMPARE(install.exitCode(), 0);
        const QString project = root + "/project/demo.zkprj";
        if (!dropped.isEmpty()) {
            QByteArray text = readFile(project);
            QVERIFY(text.contains(dropped));
            QFile file(project);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text.replace(dropped, QByteArray()));
        }
        const QByteArray before = readFile(project);
        QVERIFY(before.contains("project_full_path=" + project.toUtf8() + "\n"));
        writeHistory({{"demo", "01.01.2024 10:00:00", project}});

        ScriptedDialogs dialogs;
        auto* manager = new ProgramManager(0, nullptr);
        StartWidget* start = manager->g_startWidget;
        QVERIFY(start);
        QCOMPARE(start->tree()->topLevelItemCount(), 1);
        start->tree()->setCurrentItem(start->tree()->topLevelItem(0));
        QTest::mouseClick(start->openSelectedButton(), Qt::LeftButton);
        ZK_GUI* gui = manager->g_gui;
        QVERIFY(gui);
        QVERIFY(QTest::qWaitForWindowExposed(gui));
        QTest::qWait(500);
        QCOMPARE(dialogs.texts(), QStringList());
        const QString console = gui->console()->output()->text();
        QVERIFY2(!console.contains("Error"), qPrintable(console));
        QVERIFY2(gui->console()->getErrorsAndWarnings().isEmpty(), gui->console()->getErrorsAndWarnings().constData());

        // The constraint file the project names is in its Constraints folder.
        const QTreeWidgetItem* top = gui->projectTreePanel()->topLevelItem(0);
        QVERIFY(top);
        const QStringList folders = childTexts(top);
        const int constraints = folders.indexOf("Constraints");
        QVERIFY2(constraints >= 0, qPrintable(folders.join(", ")));
        QCOMPARE(childTexts(top->child(constraints)), QStringList({"demo.sdc"}));
        QVERIFY(before.contains("current_constraint_file=" + root.toUtf8() + "/project/sdc/demo.sdc\n"));

        // Read and written back as it was; only the last change is new.
        const QByteArray after = readFile(project);
        QCOMPARE(withoutLastChange(after), withoutLastChange(before));
        // And so again when the window closes, which saves the project.
        QVERIFY(gui->close());
        QCOMPARE(withoutLastChange(readFile(project)), withoutLastChange(before));
        QCOMPARE(dialogs.texts(), QStringList());
    }
};

QTEST_MAIN(ProjectOpenTest)
#include "tst_projectOpen.moc"
