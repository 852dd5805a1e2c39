// Program data after start-up: window state, language switch, project
// replacement, the directory-change signal, resources and the tool-bar icon
// size.
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "programdata/UserData.h"
#include "resources/ProgramIcons.h"
#include "resources/StyleData.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestProgramData : public QObject
{
    Q_OBJECT

private:
    // Model with the per-user paths of the test's HOME and its settings.
    std::unique_ptr<ProgramData> makeData()
    {
        auto data = std::make_unique<ProgramData>(QCoreApplication::applicationDirPath());
        data->initPaths(QStringLiteral("user_settings.cfg"), QStringLiteral("win_state.ws"));
        data->initUserData(data->getUserSettingsFilePath());
        return data;
    }

private slots:
    void init()
    {
        QDir(QDir::homePath() + QStringLiteral("/TERRANT")).removeRecursively();
    }

    void windowStateRoundTripsByteForByte()
    {
        auto data = makeData();
        QCOMPARE(data->getWindowStateFilePath(), QDir::homePath() + QStringLiteral("/TERRANT/win_state.ws"));
        QVERIFY(data->loadWindowState().isEmpty());

        static const char raw[] = "\x00\x01\r\n\n\r\xff state \r\n";
        const QByteArray state(raw, sizeof(raw) - 1);
        data->saveWindowState(state);
        QCOMPARE(data->loadWindowState(), state);
        QCOMPARE(readBytes(data->getWindowStateFilePath()), state);
        // Nothing but the files themselves is left in the folder.
        QCOMPARE(QDir(data->getHomeDir()).entryList(QDir::Files),
                 QStringList({QStringLiteral("user_settings.cfg"), QStringLiteral("win_state.ws")}));

    }

    void languageSwitchStoresTheChoice()
    {
        auto data = makeData();
        const QString settings = data->getUserSettingsFilePath();
        QCOMPARE(data->getLocale()->currentLanguage(), 0);

        data->setCurrentLanguage(1);
        QCOMPARE(data->getLocale()->currentLanguage(), 1);
        QCOMPARE(data->getLocale()->messages.Error, QStringLiteral("Ошибка"));
        QCOMPARE(data->getUserData()->getLanguage(), QStringLiteral("rus"));
        QVERIFY(readBytes(settings).startsWith("language=rus\n"));

        const QByteArray before = readBytes(settings);
        data->setCurrentLanguage(2);
        QCOMPARE(data->getLocale()->currentLanguage(), 1);
        QCOMPARE(readBytes(settings), before);

        data->setCurrentLanguage(0);
        QCOMPARE(data->getLocale()->messages.Error, QStringLiteral("Error"));
        QVERIFY(readBytes(settings).startsWith("language=eng\n"));
    }

    void settingsLanguageOtherThanRusGivesEnglish()
    {
        QDir().mkpath(QDir::homePath() + QStringLiteral("/TERRANT"));
        const QString settings = QDir::homePath() + QStringLiteral("/TERRANT/user_settings.cfg");
        writeBytes(settings, "language=Rus\n");
        QCOMPARE(makeData()->getLocale()->currentLanguage(), 0);
        writeBytes(settings, "language=rus\n");
        QCOMPARE(makeData()->getLocale()->currentLanguage(), 1);
    }

    void loadProjectReplacesOnlyOnSuccess()
    {
        RecordingReporter reports;
        auto data = makeData();
        data->setReporter(&reports);
        data->initProject();
        ProjectBase* empty = data->getProjectData();

        QCOMPARE(data->loadProject(QStringLiteral("/no/such/alu.zkprj")), 1);
        QCOMPARE(data->getProjectData(), empty);
        QCOMPARE(reports.texts(), QStringList{data->getLocale()->messages.ErrorWhileLoadingProject});

        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("alu.zkprj"));
        writeBytes(file, "project_name=alu\n");
        QCOMPARE(data->loadProject(file), 0);
        QVERIFY(data->getProjectData() != empty);
        QCOMPARE(data->getProjectData()->projectName, QStringLiteral("alu"));
        QCOMPARE(data->getProjectData()->workingDirectory, folder.path());

        // The watcher of the open project reports its folder through the
        // program data, whose connection outlives the project.
        QSignalSpy spy(data.get(), &ProgramData::signalProjectDirectoryChanged);
        writeBytes(folder.filePath(QStringLiteral("new.v")), "module m; endmodule\n");
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.first().first().toString(), folder.path());
    }

    void toolBarIconSideFollowsTheScreenHeight()
    {
        QCOMPARE(ProgramData::toolBarIconSide(1080), 21);
        QCOMPARE(ProgramData::toolBarIconSide(1200), 24);
        QCOMPARE(ProgramData::toolBarIconSide(600), 12);
        QCOMPARE(ProgramData::toolBarIconSide(49), 0);
    }

    void resourcesGiveFourStylesAndEveryIcon()
    {
        auto data = std::make_unique<ProgramData>(QCoreApplication::applicationDirPath());
        QVERIFY(data->getIcons() == nullptr);
        data->initResources();
        QStringList names;
        for (const StyleData* style : data->getStyles()) {
            names << style->name;
            QCOMPARE(style->baseStyle, QStringLiteral("Fusion"));
            QCOMPARE(style->fullpath, QStringLiteral(":/RC/styles/") + style->filename);
        }
        QCOMPARE(names, QStringList({"Dark Neon", "Dark", "Fusion", "Light"}));
        QVERIFY(data->getIcons() != nullptr);
        for (const ProgramIconFile& entry : programIconFiles())
            QVERIFY2(!(data->getIcons()->*entry.member).isNull(), entry.image);
    }
};

QTEST_MAIN(TestProgramData)
#include "tst_programData.moc"
