// Program data after start-up: window state, language switch, project
// replacement, the directory-change signal, resources, the tool-bar icon
// size and the notices of repairs of stopped saves.
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "programdata/UserData.h"
#include "resources/ProgramIcons.h"
#include "resources/StyleData.h"
#include "StoppedSaveSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QToolBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

// A missing or unopenable file gives the same empty array as an empty one, so comparisons with
// non-empty bytes also prove the file exists.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns only from this helper when the open fails: the failure is recorded, but the
// calling test runs on. The destructor closes the file, so the bytes can be read back as soon as
// the call returns. The folder must already exist.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Qt Test runs the private slots as tests, with init() before each one, while the plain private
// members are helpers. The tests share no fields: what could pass from one to the next is the
// TERRANT folder under the home directory, and init() removes it.
class TestProgramData : public QObject
{
    Q_OBJECT

private:
    // A main window of four docks and two tool bars.
    static void dockedWindow(QMainWindow& window)
    {
        window.setCentralWidget(new QLabel(QStringLiteral("centre")));
        for (const char* name : {"fileBar", "editBar"}) {
            QToolBar* bar = window.addToolBar(QString::fromLatin1(name));
            // Qt's saveState and restoreState tell bars and docks apart by object name, so each
            // bar here and each dock below needs its own.
            bar->setObjectName(QString::fromLatin1(name));
            bar->addAction(QString::fromLatin1(name));
        }
        // Indexed by dock number: dock0 and dock1 share the left area, which lets savedStates()
        // tab them together, dock2 goes right and dock3 to the bottom.
        const Qt::DockWidgetArea areas[] = {Qt::LeftDockWidgetArea, Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea,
                                            Qt::BottomDockWidgetArea};
        for (int i = 0; i < 4; ++i) {
            auto* dock = new QDockWidget(QStringLiteral("dock%1").arg(i), &window);
            dock->setObjectName(QStringLiteral("dock%1").arg(i));
            dock->setWidget(new QLabel(dock->objectName()));
            window.addDockWidget(areas[i], dock);
        }
        window.resize(600, 400);
    }

    // States Qt writes, of layouts of every kind: docks in areas, split and
    // tabbed, a floating dock, a floating tab group, hidden tool bars and
    // bars in other areas.
    static QList<QByteArray> savedStates()
    {
        // One window is changed step by step and its state taken after each step, so the four
        // states build on one another and the last is the most involved. All use version 0, the
        // number restoreState must be given to accept them.
        QMainWindow window;
        dockedWindow(window);
        window.setDockOptions(window.dockOptions() | QMainWindow::GroupedDragging);
        window.show();
        QList<QByteArray> states{window.saveState(0)};
        // The pointers are fetched once, so an index keeps meaning the same dock while the calls
        // below move the docks about.
        const QList<QDockWidget*> docks = window.findChildren<QDockWidget*>();
        window.splitDockWidget(docks[2], docks[3], Qt::Vertical);
        window.tabifyDockWidget(docks[0], docks[1]);
        states << window.saveState(0);
        docks[2]->setFloating(true);
        window.findChildren<QToolBar*>().first()->hide();
        window.addToolBar(Qt::LeftToolBarArea, window.findChildren<QToolBar*>().last());
        states << window.saveState(0);
        // The tabbed docks taken out together make a floating tab group.
        docks[0]->setFloating(true);
        window.addToolBarBreak();
        states << window.saveState(0);
        return states;
    }

    // Model with the per-user paths of the test's HOME and its settings.
    std::unique_ptr<ProgramData> makeData()
    {
        // The order matters: initPaths() settles the file paths, and initUserData() is then given
        // the settings path read back from the same object. Settings already on disk are therefore
        // loaded here, so a test that needs them writes the file before calling this.
        auto data = std::make_unique<ProgramData>(QCoreApplication::applicationDirPath());
        data->initPaths(QStringLiteral("user_settings.cfg"), QStringLiteral("win_state.ws"));
        data->initUserData(data->getUserSettingsFilePath());
        return data;
    }

private slots:
    void init()
    {
        // Without this a window state or language stored by the previous test would be loaded by
        // the next, and the checks of a first start would fail.
        QDir(QDir::homePath() + QStringLiteral("/TERRANT")).removeRecursively();
    }

    void windowStateRoundTripsByteForByte()
    {
        auto data = makeData();
        QCOMPARE(data->getWindowStateFilePath(), QDir::homePath() + QStringLiteral("/TERRANT/win_state.ws"));
        // No state has been saved yet, and a missing file reads as an empty array.
        QVERIFY(data->loadWindowState().isEmpty());

        const QList<QByteArray> states = savedStates();
        // The states overwrite one another in the same file, so a remnant of a longer earlier
        // state would show in the comparison of raw bytes. That comparison also proves the file
        // holds the state alone, with no header around it.
        for (const QByteArray& state : states) {
            data->saveWindowState(state);
            QCOMPARE(data->loadWindowState(), state);
            QCOMPARE(readBytes(data->getWindowStateFilePath()), state);
        }
        // Nothing but the files themselves is left in the folder.
        QCOMPARE(QDir(data->getHomeDir()).entryList(QDir::Files),
                 QStringList({QStringLiteral("user_settings.cfg"), QStringLiteral("win_state.ws")}));
    }

    // A state that is no main window's state reads as none: Qt's own
    // reading would crash on some (a dock area numbered past the four).
    void damagedWindowStatesReadAsNone()
    {
        auto data = makeData();
        const QByteArray state = savedStates().last();
        // Offsets into the state: bytes 0 to 3 are a mark, 4 to 7 the version, 8 another mark, 9
        // to 12 the count of dock areas and 13 to 16 the first area's number. Integers are
        // big-endian, so 00 00 63 6f is 0x63 * 256 + 0x6f = 25344 + 111 = 25455.
        QByteArray badArea = state;
        // The first dock area's number, after the marks, the version and the
        // count of areas.
        badArea.replace(13, 4, QByteArray("\x00\x00\x63\x6f", 4));
        QByteArray badCount = state;
        badCount.replace(9, 4, QByteArray("\x00\x00\x63\x6f", 4));
        const struct {
            const char* name;
            QByteArray bytes;
        } cases[] = {
            {"text", QByteArray("\x00\x01\r\n\n\r\xff state \r\n")},
            {"cut short", state.left(state.size() - 3)},
            {"one byte more", state + QByteArray(1, '\xfd')},
            {"other version", QByteArray(state).replace(4, 4, QByteArray("\x00\x00\x00\x01", 4))},
            {"dock area 25455", badArea},
            {"25455 dock areas", badCount},
        };
        // The bytes go straight to the file rather than through saveWindowState(), so it is the
        // reading side that has to reject them. The case name is printed when a check fails.
        for (const auto& c : cases) {
            writeBytes(data->getWindowStateFilePath(), c.bytes);
            QVERIFY2(data->loadWindowState().isEmpty(), c.name);
        }
        // What the window would do with them: a restored state is refused.
        QMainWindow window;
        // The window has the same docks and bars as the one that made the state, so the refusal
        // comes from the damaged count and not from unknown names.
        dockedWindow(window);
        QVERIFY(!window.restoreState(badCount, 0));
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

        // Index 2 is past the two languages, 0 for English and 1 for Russian. Such a call must
        // change neither the language in use nor the file, so the bytes are taken before it for
        // comparison.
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
        // init() removed the folder, and writeBytes() can't create one.
        QDir().mkpath(QDir::homePath() + QStringLiteral("/TERRANT"));
        const QString settings = QDir::homePath() + QStringLiteral("/TERRANT/user_settings.cfg");
        // The match is exact, so the capital letter alone makes this an unknown language, which
        // falls back to English (index 0).
        writeBytes(settings, "language=Rus\n");
        QCOMPARE(makeData()->getLocale()->currentLanguage(), 0);
        writeBytes(settings, "language=rus\n");
        QCOMPARE(makeData()->getLocale()->currentLanguage(), 1);
    }

    void loadProjectReplacesOnlyOnSuccess()
    {
        // Declared before the program data that holds its address, so it is destroyed after it.
        RecordingReporter reports;
        auto data = makeData();
        data->setReporter(&reports);
        data->initProject();
        // Kept for comparing addresses only: after the successful load below it must not be
        // dereferenced, since the project it pointed to has been replaced.
        ProjectBase* empty = data->getProjectData();

        // The result is 1 on failure and 0 on success. A failed load leaves the current project
        // object in place and makes one report.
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
        // The file is created after the spy is connected, otherwise the signal could be missed.
        // The wait runs the event loop, which the watcher needs to deliver its notice, and ends at
        // the first signal or after 5 seconds.
        writeBytes(folder.filePath(QStringLiteral("new.v")), "module m; endmodule\n");
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.first().first().toString(), folder.path());
    }

    void toolBarIconSideFollowsTheScreenHeight()
    {
        // The side is a fiftieth of the height, rounded down: 1080 / 50 = 21.6 gives 21, and any
        // height under 50, such as 49, gives 0.
        QCOMPARE(ProgramData::toolBarIconSide(1080), 21);
        QCOMPARE(ProgramData::toolBarIconSide(1200), 24);
        QCOMPARE(ProgramData::toolBarIconSide(600), 12);
        QCOMPARE(ProgramData::toolBarIconSide(49), 0);
    }

    void resourcesGiveFourStylesAndEveryIcon()
    {
        auto data = std::make_unique<ProgramData>(QCoreApplication::applicationDirPath());
        // Icons are null until initResources() has run. Neither paths nor user settings are set up
        // here, so resources don't depend on them.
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
        // Each table entry carries a pointer to a member of the icon set, so an icon added to the
        // table is checked without a change here. The image name tells which one failed to load.
        for (const ProgramIconFile& entry : programIconFiles())
            QVERIFY2(!(data->getIcons()->*entry.member).isNull(), entry.image);
    }

    // Program data destroyed in another order than made: what a repair of a
    // stopped save tells (on any thread) reaches the one that stands, and
    // none once both are gone.
    void repairsToldToTheProgramDataThatStands()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("top.v"));
        const std::string file = QFile::encodeName(path).toStdString();
        // Both reporters are declared before the program data that uses them and so outlive it.
        // Two of them show which object received a notice.
        RecordingReporter first, second;
        auto made = std::make_unique<ProgramData>(&first, nullptr);
        auto later = std::make_unique<ProgramData>(&second, nullptr);
        // Makes one stopped save and repairs it on the chosen thread. The worker is joined before
        // its result is read, so the plain bool needs no lock. The event loop is then run once,
        // because a notice is delivered through it and not from within the repair.
        const auto repair = [&](bool onWorker) {
            writeBytes(path, "module old;\nendmodule\n");
            QVERIFY(stoppedsave::leave(file, "module new(input a, input b);\nendmodule\n"));
            std::string problem;
            bool resolved = false;
            if (onWorker)
                std::thread([&] { resolved = filesafety::resolveInterruptedWrites(file, &problem); }).join();
            else
                resolved = filesafety::resolveInterruptedWrites(file, &problem);
            QVERIFY2(resolved, problem.c_str());
            QCoreApplication::processEvents();
            QCOMPARE(readBytes(path), QByteArray("module old;\nendmodule\n"));
        };
        // The object made first goes first, so the later one must still be receiving notices after
        // this destructor has run.
        made.reset();
        repair(false);
        repair(true);
        QCOMPARE(first.problems.size(), 0);
        // One notice from the main thread's repair and one from the worker's, both to the object
        // still alive.
        QCOMPARE(second.problems.size(), 2);
        for (const Problem& told : second.problems)
            QVERIFY2(told.text.startsWith(QStringLiteral("A save of %1 stopped before it was done and left the file "
                                                         "cut; its content before that save has been put back, and "
                                                         "what the file held is kept in %1.after-stopped-save")
                                              .arg(path)),
                     qPrintable(told.text));
        later.reset();
        {
            // With no program data left, this collector receives the notice. The second reporter
            // must stay at two, which proves the destroyed object is no longer called.
            stoppedsave::ToldRepairs repairs;
            repair(true);
            QCOMPARE(repairs.told.size(), std::size_t(1));
        }
        QCOMPARE(second.problems.size(), 2);
    }
};

// Widgets need a QApplication, which this macro creates before running the slots. The moc include
// below is needed because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestProgramData)
#include "tst_programData.moc"
