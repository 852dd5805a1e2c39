// Opening a project from the start page, before the main window exists:
// a project whose chip the installation lacks offers the chip dialog, and
// the chip chosen there opens it.
#include "ProgramManager.h"
#include "StartWidget.h"
#include "ZK_GUI.h"

#include "config/KelProjectChip.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "wizards/ChipSettingsWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "DialogTestSupport.h"
#include "TerrantFixture.h"

using namespace terrant_test;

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
};

QTEST_MAIN(ProjectOpenTest)
#include "tst_projectOpen.moc"
