// Placement work kept through a kill: the real varlo, driven by the test's
// plugin (driver/), opens a circuit on the demo chip, places instances by
// the console's zk_map_inst (in the pin planner also by Edit > Automatic
// I/O placement) and is killed with SIGKILL once its copy is written. The
// test's own window then opens the same chip and circuit, as a new start
// does: the copies of gone runs are offered in one question, those of a
// live run are not; Restore shows the work as unsaved (Quit asks about it),
// the files untouched; a copy made on a netlist or over a placement file
// that changed since says so, and its instances that are gone are named,
// not placed; Later keeps a copy and asks no more; Discard removes it;
// -batch leaves copies alone. A copy that cannot be written is told once.
#include "app/Placement_GUI.h"
#include "app/VarloActions.h"
#include "console/qtclconsole.h"
#include "pinplanner/WorkCopy.h"
#include "programdata/ProgramData.h"
#include "recovery/RecoveryQuestion.h"
#include "recovery/RecoveryStore.h"
#include "recovery/RecoveryWriter.h"
#include "view/GraphicView.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

#include "DialogTestSupport.h"
#include "TextFileSupport.h"
#include "VarloWindowSupport.h"

using recovery::RecoveryStore;

namespace {

const char* netlistText = "zk_inst _07_ LUT {A=en_i Y=n1}\n"
                          "zk_inst _08_ LUT {A=n1 Y=n2}\n"
                          "zk_inst {_09_ a$[b]} LUT {A=n2 Y=n3}\n"
                          "zk_inst ZK_BUF_en IBUF {PAD=en O=en_i} {inp_io=1}\n";
const char* libraryText = "set ZkPinInfo(LE) {A:I Y:O}\n"
                          "set ZkPortInfo(IO) {PAD:B}\n"
                          "zk_lib_cell LUT LE {A=A Y=Y} {}\n"
                          "zk_lib_cell IBUF IO {PAD=PAD O=O} {}\n";
const char* pinLibrary = "set ZkPinInfo(IO) {IPAD:I OPAD:O I:I O:O}\n"
                         "set ZkPortInfo(IO) {IPAD:I OPAD:O}\n"
                         "zk_lib_cell PIN_IN IO {IPAD=IPAD O=O} {}\n"
                         "zk_lib_cell PIN_OUT IO {I=I OPAD=OPAD} {}\n";

const QString kQuestion = "An earlier run of the program ended without saving this work";
const QString kQuitQuestion = "The placement has changes that are not saved in a file. Do you really want to quit?";

using Placement = QMap<QString, QString>;

DialogAnswer button(int position)
{
    DialogAnswer answer;
    answer.result = position;
    return answer;
}

// A run of the real program with the driver plugin doing `steps`.
class Run
{
public:
    Run(const QString& program, const QStringList& arguments, const QStringList& steps)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_PLUGIN_PATH", buildPath("/tests/varlo/app/driver-plugins"));
        env.insert("QT_QPA_GENERIC_PLUGINS", "varlorecovery");
        env.insert("VARLO_RECOVERY_STEPS", steps.join('\n'));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
    }
    ~Run() { kill(); }

    // The driver has done its steps; false when the run ended or showed a box.
    bool typed()
    {
        (void)QTest::qWaitFor([this] {
            out += process.readAllStandardOutput();
            return out.contains("typed\n") || out.contains("other-box") || process.state() == QProcess::NotRunning;
        }, 90000);
        return out.contains("typed\n") && !out.contains("other-box");
    }
    qint64 pid() const { return process.processId(); }
    void kill()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(20000);
    }

    QProcess process;
    QByteArray out;
};

} // namespace

class RecoveryWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    RecoveryStore store{recovery::defaultFolder()};
    QString varlo;
    Placement_GUI* window = nullptr;
    QList<int> exits;
    std::unique_ptr<Run> restored, live, pins, changed, discarded;

    QString path(const QString& name) const { return dir.filePath(name); }
    QString real(const QString& name) const { return QFileInfo(path(name)).canonicalFilePath(); }
    QStringList defaultRun(const QString& netlist) const
    {
        return {"-c", "K1C100", "-i", path(netlist), "-l", path("cnt.quilda.lib.tcl")};
    }
    QStringList pinRun() const { return {"-pp", "-c", "K1C100", "-i", path("top.v"), "-top", "top", "-l", path("pins.tcl")}; }

    // The copy the run `pid` wrote, once it is there.
    RecoveryStore::Entry copyOf(qint64 pid) const
    {
        RecoveryStore::Entry found;
        (void)QTest::qWaitFor([&] {
            for (const RecoveryStore::Entry& entry : store.list("varlo"))
                if (entry.copy.owner.pid == pid)
                    found = entry;
            return !found.name.isEmpty();
        }, 30000);
        return found;
    }
    // This process's copies, once what the window posted is written.
    int ownCopies() const
    {
        recovery::RecoveryWriter::of(window->programData())->waitForWrites();
        int count = 0;
        for (const RecoveryStore::Entry& entry : store.list("varlo"))
            count += entry.copy.owner.pid == QCoreApplication::applicationPid();
        return count;
    }
    bool listed(const QString& name) const
    {
        for (const RecoveryStore::Entry& entry : store.list("varlo"))
            if (entry.name == name)
                return true;
        return false;
    }
    // The placement a copy holds: instance -> cell.
    Placement placementIn(const RecoveryStore::Entry& entry) const
    {
        recovery::RecoveryCopy copy;
        workcopy::NamedWork work;
        QString reason;
        Placement out;
        if (!store.load(entry.name, &copy, &reason) || !workcopy::decode(copy.content, &work, &reason))
            return {{"unreadable", reason}};
        for (const auto& placed : work.placed)
            out.insert(placed.name, placed.cell);
        return out;
    }
    Placement placement() const { return varlo_window::placement(window->circuitRegistry()); }
    QString console() const { return window->tclConsole()->toPlainText(); }
    void type(const QString& line)
    {
        QtclConsole* tcl = window->tclConsole();
        tcl->setFocus();
        QTest::keyClicks(tcl, line);
        QTest::keyClick(tcl, Qt::Key_Return);
    }
    // The question's item of `document` and the copy's time.
    static QString item(const QString& document, const RecoveryStore::Entry& entry)
    {
        return "<b>" + document + "</b>, last changed " + recovery::changeTime(entry.copy.changed);
    }
    // Quit is asked about the work and answered No: the program goes on.
    void quitAsksAgain()
    {
        ScriptedDialogs dialogs;
        dialogs.answers << button(1);
        window->actions()->quit->trigger();
        QCOMPARE(dialogs.messageTexts().size(), 1);
        QVERIFY2(dialogs.messageTexts().first().startsWith(kQuitQuestion), qPrintable(dialogs.messageTexts().first()));
        QVERIFY(exits.isEmpty());
    }

private slots:
    void initTestCase()
    {
        QDir(store.folder()).removeRecursively();
        for (const char* name : {"cnt.quilda.tcl", "cnt2.quilda.tcl", "cnt3.quilda.tcl"})
            TextFileSupport::write(path(name), QString::fromUtf8(netlistText));
        TextFileSupport::write(path("cnt.quilda.lib.tcl"), QString::fromUtf8(libraryText));
        TextFileSupport::write(path("hand.place.tcl"), "zk_map_inst _07_ le_X1_Y1\n");
        TextFileSupport::write(path("pins.tcl"), QString::fromUtf8(pinLibrary));
        TextFileSupport::write(path("top.v"), "module top(input a, input b, output y);\nendmodule\n");
        // The program beside a copy of the demo installation's configuration.
        QCOMPARE(QProcess::execute("sh", {sourcePath("/scripts/install-demo.sh"), path("install"), VARLO}), 0);
        varlo = path("install/bin/varlo");

        // The runs that leave work behind, all at once.
        const QStringList mapped{"zk_map_inst _07_ le_X3_Y2", "zk_map_inst _08_ le_X4_Y2",
                                 "zk_map_inst {_09_ a$[b]} le_X5_Y2", "zk_map_inst ZK_BUF_en io_B0"};
        restored = std::make_unique<Run>(varlo, defaultRun("cnt.quilda.tcl"), mapped);
        live = std::make_unique<Run>(varlo, defaultRun("cnt.quilda.tcl"), QStringList{"zk_map_inst _07_ le_X0_Y0"});
        pins = std::make_unique<Run>(varlo, pinRun(), QStringList{"@autoplace", "zk_map_inst a io_T3"});
        changed = std::make_unique<Run>(varlo, defaultRun("cnt2.quilda.tcl"), mapped);
        discarded = std::make_unique<Run>(varlo, defaultRun("cnt3.quilda.tcl") << "-p" << path("hand.place.tcl"),
                                          QStringList{"zk_map_inst _08_ le_X9_Y9"});

        window = new Placement_GUI(nullptr);
        window->setExitHandler([this](int code) { exits << code; });
        window->resize(1000, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->setWorkMode(0);

        for (Run* run : {restored.get(), live.get(), pins.get(), changed.get(), discarded.get()}) {
            QVERIFY2(run->typed(), run->out.constData());
            QVERIFY2(!copyOf(run->pid()).name.isEmpty(), "a run wrote no copy");
        }
    }

    void cleanupTestCase()
    {
        for (auto* run : {&restored, &live, &pins, &changed, &discarded})
            run->reset();
        delete window;
        // The window's own copy went with it.
        for (const RecoveryStore::Entry& entry : store.list("varlo"))
            QVERIFY2(entry.copy.owner.pid != QCoreApplication::applicationPid(), qPrintable(entry.name));
        QDir(store.folder()).removeRecursively();
    }

    // The killed run's placement comes back over the netlist as unsaved
    // work; the live run's copy is not offered, nor touched.
    void killedRunsPlacementIsRestored()
    {
        const RecoveryStore::Entry left = copyOf(restored->pid());
        const RecoveryStore::Entry running = copyOf(live->pid());
        const Placement made = placementIn(left);
        QCOMPARE(made, (Placement{{"_07_", "le_X3_Y2"}, {"_08_", "le_X4_Y2"}, {"_09_ a$[b]", "le_X5_Y2"},
                                  {"ZK_BUF_en", "io_B0"}}));
        restored->kill();
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);

        ScriptedDialogs dialogs;
        dialogs.answers << button(int(recovery::OfferAnswer::Restore));
        window->openFromCommandLine({path("cnt.quilda.tcl")}, {}, "K1C100", path("cnt.quilda.lib.tcl"), QString());
        QCOMPARE(dialogs.requests.size(), 1);
        const DialogRequest& asked = dialogs.requests.first();
        QCOMPARE(asked.buttons, (QStringList{"Restore", "Discard", "Later"}));
        const QString document = "the placement of cnt on K1C100 (" + real("cnt.quilda.tcl") + ")";
        QVERIFY2(asked.text.contains(kQuestion), qPrintable(asked.text));
        QVERIFY2(asked.text.contains(item(document, left) + "<br>"), qPrintable(asked.text));
        QCOMPARE(asked.text.count("last changed"), 1);

        QCOMPARE(placement(), made);
        QVERIFY(console().contains("Info: The recovered work of " + document + " is shown as unsaved work"));
        // No file changed or was written.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), filesBefore);
        QCOMPARE(TextFileSupport::read(path("cnt.quilda.tcl")), QString::fromUtf8(netlistText));
        // The copy is this run's now; the live run's is as it was.
        QVERIFY(QTest::qWaitFor([&] { return !listed(left.name) && !copyOf(QCoreApplication::applicationPid()).name.isEmpty(); }, 10000));
        QCOMPARE(placementIn(copyOf(QCoreApplication::applicationPid())), made);
        QVERIFY(listed(running.name));
        quitAsksAgain();

        // Saved: the copy goes with the save, and Quit asks nothing.
        {
            ScriptedDialogs dialogs;
            DialogAnswer chosen;
            chosen.paths = QStringList{path("saved.place.tcl")};
            dialogs.answers << chosen;
            window->actions()->exportPlacement->trigger();
            QCOMPARE(dialogs.requests.size(), 1);
        }
        QCOMPARE(ownCopies(), 0);
        window->actions()->quit->trigger();
        QCOMPARE(exits, QList<int>{0});
        exits.clear();
    }

    // Once the live run is gone its copy is offered: Later keeps it and asks
    // no more in this run.
    void laterKeepsACopy()
    {
        const RecoveryStore::Entry left = copyOf(live->pid());
        live->kill();
        {
            ScriptedDialogs dialogs;
            dialogs.answers << button(int(recovery::OfferAnswer::Later));
            window->openFromCommandLine({path("cnt.quilda.tcl")}, {}, QString(), path("cnt.quilda.lib.tcl"), QString());
            QCOMPARE(dialogs.messageTexts().size(), 1);
            QVERIFY(dialogs.messageTexts().first().contains(kQuestion));
        }
        QVERIFY(placement().isEmpty());
        window->openFromCommandLine({path("cnt.quilda.tcl")}, {}, QString(), path("cnt.quilda.lib.tcl"), QString());
        QVERIFY(listed(left.name));
        bool stillLeft = false;
        for (const RecoveryStore::Entry& entry : store.leftBehind("varlo"))
            stillLeft = stillLeft || entry.name == left.name;
        QVERIFY(stillLeft);
    }

    // A copy made on a netlist that has changed says so; Restore places what
    // the circuit still has and names the instance it lost.
    void changedNetlistIsNamed()
    {
        const RecoveryStore::Entry left = copyOf(changed->pid());
        changed->kill();
        QString text = QString::fromUtf8(netlistText);
        text.remove("zk_inst _08_ LUT {A=n1 Y=n2}\n");
        TextFileSupport::write(path("cnt2.quilda.tcl"), text);

        ScriptedDialogs dialogs;
        dialogs.answers << button(int(recovery::OfferAnswer::Restore));
        window->openFromCommandLine({path("cnt2.quilda.tcl")}, {}, QString(), path("cnt.quilda.lib.tcl"), QString());
        QCOMPARE(dialogs.messageTexts().size(), 1);
        const QString document = "the placement of cnt2 on K1C100 (" + real("cnt2.quilda.tcl") + ")";
        QVERIFY2(dialogs.messageTexts().first().contains(
                     item(document, left) + ": its netlist has changed since; Restore places what the circuit still "
                                            "has and names the rest in the console"),
                 qPrintable(dialogs.messageTexts().first()));
        QCOMPARE(placement(), (Placement{{"_07_", "le_X3_Y2"}, {"_09_ a$[b]", "le_X5_Y2"}, {"ZK_BUF_en", "io_B0"}}));
        QVERIFY2(console().contains("Warning: _08_ is not placed on le_X4_Y2 again: the circuit no longer has it."),
                 qPrintable(console()));
        quitAsksAgain();

        // Quit granted: a normal end, the copy goes.
        QVERIFY(QTest::qWaitFor([&] { return ownCopies() == 1; }, 10000));
        {
            ScriptedDialogs dialogs;
            dialogs.answers << button(0);
            window->actions()->quit->trigger();
        }
        QCOMPARE(exits, QList<int>{0});
        exits.clear();
        QCOMPARE(ownCopies(), 0);
    }

    // A copy made over a placement file that has changed since says so;
    // Discard removes it, and the circuit stays as its files give it.
    void discardRemovesTheCopy()
    {
        const RecoveryStore::Entry left = copyOf(discarded->pid());
        QCOMPARE(placementIn(left), (Placement{{"_07_", "le_X1_Y1"}, {"_08_", "le_X9_Y9"}}));
        discarded->kill();
        TextFileSupport::write(path("hand.place.tcl"), "zk_map_inst _07_ le_X2_Y2\n");
        ScriptedDialogs dialogs;
        dialogs.answers << button(int(recovery::OfferAnswer::Discard));
        window->openFromCommandLine({path("cnt3.quilda.tcl")}, {}, QString(), path("cnt.quilda.lib.tcl"), QString());
        QCOMPARE(dialogs.messageTexts().size(), 1);
        const QString document = "the placement of cnt3 on K1C100 (" + real("cnt3.quilda.tcl") + ")";
        QVERIFY2(dialogs.messageTexts().first().contains(
                     item(document, left) + ": its placement file " + real("hand.place.tcl") + " has changed since<br>"),
                 qPrintable(dialogs.messageTexts().first()));
        QVERIFY(!listed(left.name));
        QVERIFY(placement().isEmpty());
    }

    // The pin planner's pins come back the same way; a run without a user
    // over the same inputs leaves the copy alone and asks nothing.
    void pinPlannersPinsAreRestored()
    {
        const RecoveryStore::Entry left = copyOf(pins->pid());
        const Placement made = placementIn(left);
        QCOMPARE(made.value("a"), QString("io_T3"));
        QCOMPARE(made.keys(), (QStringList{"a", "b", "y"}));
        pins->kill();

        QProcess batch;
        batch.setProcessChannelMode(QProcess::MergedChannels);
        QVERIFY(QDir().mkpath(path("out")));
        batch.start(varlo, pinRun() << "-batch" << path("out"));
        QVERIFY(batch.waitForFinished(120000));
        const QString said = QString::fromLocal8Bit(batch.readAll());
        QCOMPARE(batch.exitCode(), 0);
        QVERIFY2(!said.contains("Unsaved work"), qPrintable(said));
        QVERIFY(listed(left.name));

        window->setWorkMode(1);
        ScriptedDialogs dialogs;
        dialogs.answers << button(int(recovery::OfferAnswer::Restore));
        window->openFromCommandLine({path("top.v")}, {}, QString(), path("pins.tcl"), "top");
        QCOMPARE(dialogs.messageTexts().size(), 1);
        const QString document = "the pin planner's pins of top on K1C100 (" + real("top.v") + ")";
        QVERIFY2(dialogs.messageTexts().first().contains(item(document, left) + "<br>"),
                 qPrintable(dialogs.messageTexts().first()));
        QCOMPARE(placement(), made);
        QVERIFY(!listed(left.name));
        quitAsksAgain();
    }

    // A copy that cannot be written is told once, in the status bar and
    // the console; the editing goes on, and the next copy is written again.
    void unwritableCopyIsToldOnce()
    {
        const QString folder = store.folder();
        const QString told = "Unsaved work cannot be kept in " + folder;
        QVERIFY(QDir().rename(folder, folder + ".away"));
        TextFileSupport::write(folder, "no folder");
        type("zk_map_inst a io_T2");
        QTRY_VERIFY_WITH_TIMEOUT(console().contains(told), 15000);
        QVERIFY2(window->statusBar()->currentMessage().startsWith(told), qPrintable(window->statusBar()->currentMessage()));
        type("zk_map_inst a io_T1");
        QTest::qWait(3000);
        QCOMPARE(console().count(told), 1);
        QCOMPARE(placement().value("a"), QString("io_T1"));

        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().rename(folder + ".away", folder));
        type("zk_map_inst a io_T0");
        QTRY_COMPARE_WITH_TIMEOUT(placementIn(copyOf(QCoreApplication::applicationPid())).value("a"), QString("io_T0"),
                                  15000);
        QCOMPARE(console().count(told), 1);
    }
};

QTEST_MAIN(RecoveryWindowTest)
#include "tst_recovery.moc"
