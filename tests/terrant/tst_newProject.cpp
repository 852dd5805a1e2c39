// A project made with the new-project wizard survives the program being
// killed before it ever quits: a child Terrant is driven from its start
// page through the wizard (name, folder, chip, a file and its top, Create)
// and killed once the main window shows the project; the project file then
// names the file and the top, and the project opens with them.
#include "ProgramManager.h"
#include "StartWidget.h"
#include "ZK_GUI.h"

#include "panels/ProjectTreeWidget.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "project/ProjectData.h"
#include "sources/SubDirectory.h"
#include "wizards/AdditionalFilesWidget.h"
#include "wizards/ProjectWizardWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>

#include "DialogTestSupport.h"
#include "TerrantFixture.h"

using namespace terrant_test;

namespace {

const char* const childSwitch = "--wizard-child";
const char* const createdLine = "created";

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// The child: Terrant from its start page, a new project "np2" in `folder`
// with `source` added in the wizard's file list, then waiting to be killed.
// Any step that goes wrong ends it with a message and status 2 (an
// unanswered box ends it with status 1).
int wizardChild(const QString& folder, const QString& source)
{
    auto fail = [](const char* what) {
        std::fprintf(stderr, "child: %s\n", what);
        return 2;
    };
    initTerrantResources();
    freshUserFolder();
    writeHistory({});
    auto* manager = new ProgramManager(0, nullptr);
    StartWidget* start = manager->g_startWidget;
    if (!start)
        return fail("no start page");
    start->show();
    QTest::mouseClick(start->newProjectButton(), Qt::LeftButton);
    auto* wizard = qobject_cast<ProjectWizardWindow*>(manager->g_projectWizard);
    if (!wizard || !wizard->isVisible())
        return fail("no wizard");
    QTest::keyClicks(wizard->nameField(), QStringLiteral("np2"));
    wizard->directoryField()->selectAll();
    QTest::keyClicks(wizard->directoryField(), folder);
    QTest::mouseClick(wizard->nextButton(), Qt::LeftButton);   // the chip page
    QTest::mouseClick(wizard->nextButton(), Qt::LeftButton);   // the files page
    if (!wizard->createButton()->isVisible())
        return fail("no Create button on the files page");
    {
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{0, {source}, true, QString()};   // the file chosen
        QTest::mouseClick(wizard->filesList()->addButton(), Qt::LeftButton);
        if (dialogs.requests.size() != 1)
            return fail("the file dialog was not asked");
    }
    if (wizard->topModuleBox()->currentText() != QStringLiteral("top (top.v)"))
        return fail("top not offered");
    {
        ScriptedDialogs dialogs;   // nothing may ask
        QTest::mouseClick(wizard->createButton(), Qt::LeftButton);
        if (!dialogs.requests.isEmpty())
            return fail(qPrintable(dialogs.requests.first().text));
    }
    ZK_GUI* gui = manager->g_gui;
    if (!gui || !QTest::qWaitForWindowExposed(gui))
        return fail("no main window");
    if (gui->projectTreePanel()->findItems(QStringLiteral("top.v"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty())
        return fail("the tree does not show the file");
    std::printf("%s\n", createdLine);
    std::fflush(stdout);
    // Killed by the test; never left running should the test itself die.
    QTimer::singleShot(120000, [] { std::_Exit(3); });
    return QApplication::exec();
}

} // namespace

class NewProjectTest : public QObject
{
    Q_OBJECT

private slots:
    void newProjectSurvivesAKillBeforeTheFirstQuit()
    {
        QTemporaryDir tmp;
        const QString source = tmp.filePath("src/top.v");
        writeFile(source, "module sub(input a); endmodule\nmodule top(input a); sub s(.a(a)); endmodule\n");
        const QString folder = tmp.filePath("projects");
        const QString file = folder + "/np2/np2.zkprj";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QDir().mkpath(tmp.filePath("home"));
        env.insert("HOME", tmp.filePath("home"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {childSwitch, folder, source});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains(createdLine) && child.state() == QProcess::Running && child.waitForReadyRead(90000))
            out += child.readAllStandardOutput();
        QVERIFY2(out.contains(createdLine), out.constData());
        child.kill();   // SIGKILL: no quit, no save
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QByteArray written = readFile(file);
        QVERIFY2(written.contains("\nsubdir_file={hdl, " + source.toUtf8() + ", work, active}\n"), written.constData());
        QVERIFY2(written.contains("\nsubdir_top={hdl, " + source.toUtf8() + ", top}\n"), written.constData());
        // The file the user chose outside the project folder has its backup.
        QCOMPARE(readFile(folder + "/np2/Backup/top.v"), readFile(source));

        // Opened again from the start page by the same user (the child's
        // settings): the file and its top are there, and nothing asks about
        // the file outside the folder, which the user added.
        initTerrantResources();
        const QString settings = freshUserFolder() + "/user_settings.cfg";
        QVERIFY(QFile::copy(tmp.filePath("home/TERRANT/user_settings.cfg"), settings));
        ScriptedDialogs dialogs;   // nothing may ask
        ProgramManager* manager = openFromHistory(file, "np2");
        QVERIFY(manager->g_startWidget);
        QCOMPARE(manager->g_startWidget->tree()->topLevelItemCount(), 1);
        ZK_GUI* gui = manager->g_gui;
        QVERIFY(gui);
        QCOMPARE(dialogs.texts(), QStringList());
        const ProjectBase* project = manager->g_programData->getProjectData();
        QCOMPARE(project->fullPath, file);
        const SubDirectory* hdl = project->getSubDirectoryByName("hdl");
        QCOMPARE(hdl->files(), QStringList{source});
        QCOMPARE(hdl->topFilePath(), source);
        QCOMPARE(hdl->topModuleName(), QString("top"));
        QCOMPARE(gui->projectTreePanel()->findItems("top.v", Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
        QVERIFY(gui->action("aRunFullDesignFlow")->isEnabled());   // the folder has a top
        QVERIFY(gui->close());
        QCOMPARE(dialogs.texts(), QStringList());
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], childSwitch) == 0)
        return wizardChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    app.setAttribute(Qt::AA_Use96Dpi, true);
    NewProjectTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_newProject.moc"
