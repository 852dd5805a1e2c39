// Varlo's start-up, each run in its own process (the program data and the
// command registry are process-wide): a probe copied into a temporary
// installation tree, HOME in a temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct ProbeResult {
    // Stays -1 when the probe does not start, runs too long or crashes, so a test that expects 0
    // or 1 fails in these cases.
    int code = -1;
    QString err;
    QMap<QString, QString> facts;
};

class Installation
{
public:
    // The tree lives as long as the object, so a second run() finds the settings the first one
    // left behind.
    QTemporaryDir dir;
    QString bin() const { return dir.filePath("inst/bin"); }
    // The constructor does not create this folder. The first start has to cope without it, and a
    // test that puts a file there must make the folder first.
    QString userDir() const { return dir.filePath("home/TERRANT"); }

    explicit Installation(bool withConfig = true)
    {
        const QString demo = sourcePath("/demo/configs");
        QDirIterator it(demo, QDir::Files, QDirIterator::Subdirectories);
        // With withConfig false nothing is copied and inst/configs does not exist at all.
        while (withConfig && it.hasNext()) {
            const QString source = it.next();
            const QString target = dir.filePath("inst/configs/" + QDir(demo).relativeFilePath(source));
            // QFile::copy does not create folders, so the subfolder is made first: a/b.cfg under
            // the demo lands in inst/configs/a/b.cfg.
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(source, target);
        }
        QDir().mkpath(bin());
        QDir().mkpath(dir.filePath("home"));
        // The place matters: the probe looks for its configuration in ../configs, seen from its
        // own folder.
        QFile::copy(STARTUP_PROBE, bin() + "/probe");
        QFile::setPermissions(bin() + "/probe", QFile::permissions(bin() + "/probe") | QFile::ExeOwner);
    }

    ProbeResult run(const QStringList& args = {}) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.filePath("home"));
        // The offscreen platform needs no display and gives a fixed screen size, on which the
        // expected icon size depends.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.start(bin() + "/probe", args);
        ProbeResult result;
        // The wait of two minutes also returns false when the process could not start. The result
        // then has code -1 and no facts.
        if (!process.waitForFinished(120000)) {
            process.kill();
            return result;
        }
        // After a crash the exit code has no meaning, so it is replaced by -1.
        result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.err = QString::fromUtf8(process.readAllStandardError());
        for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
            // Splits at the first equals sign, so a=b=c gives the key a with the value b=c. Lines
            // without a key or without the sign are skipped.
            const int eq = line.indexOf('=');
            if (eq > 0)
                result.facts.insert(line.left(eq), line.mid(eq + 1));
        }
        return result;
    }
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, just like a file without content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Varlo keeps its own settings and layout files, registers no command, and
// says nothing about the cell libraries it could not read without its
// commands.
TEST(VarloStartup, FirstStartHasItsOwnFilesAndNoCommands)
{
    Installation inst;
    const ProbeResult run = inst.run({"save"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The probe reports a dialog on standard error behind the word DIALOG; the test without a
    // configuration shows the form.
    EXPECT_FALSE(run.err.contains("DIALOG")) << run.err.toStdString();
    EXPECT_EQ(run.facts.value("settingsFile"), inst.userDir() + "/user_settings_p.cfg");
    EXPECT_EQ(run.facts.value("windowStateFile"), inst.userDir() + "/win_state_p.ws");
    EXPECT_TRUE(QFileInfo::exists(inst.userDir() + "/user_settings_p.cfg"));
    EXPECT_FALSE(QFileInfo::exists(inst.userDir() + "/user_settings.cfg"));
    EXPECT_EQ(readAll(inst.userDir() + "/win_state_p.ws"), "layout");
    EXPECT_FALSE(QFileInfo::exists(inst.userDir() + "/win_state.ws"));
    EXPECT_EQ(run.facts.value("style"), "Fusion");
    EXPECT_EQ(run.facts.value("language"), "0");
    EXPECT_EQ(run.facts.value("header"), "Varlo: %1");
    EXPECT_EQ(run.facts.value("system"), "2");      // Linux
    EXPECT_EQ(run.facts.value("iconSize"), "12");   // offscreen screen: 800 x 600
    EXPECT_EQ(run.facts.value("commands"), "");
    // The demo's libraries call zk_lib_cell, which does not exist yet.
    EXPECT_NE(run.facts.value("cellsErrors"), "0");
}

TEST(VarloStartup, TerrantSettingsAreNeitherReadNorChanged)
{
    Installation inst;
    QDir().mkpath(inst.userDir());
    const QByteArray terrant = "language=rus\n";
    {
        // The inner block closes the file, so its content is on disk before the probe starts.
        QFile file(inst.userDir() + "/user_settings.cfg");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(terrant);
    }
    const ProbeResult run = inst.run();
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.facts.value("language"), "0");
    EXPECT_EQ(readAll(inst.userDir() + "/user_settings.cfg"), terrant);

    // Varlo's own file in Russian is honoured.
    QFile own(inst.userDir() + "/user_settings_p.cfg");
    // Relies on the first run having written this file with language=eng. Without that text the
    // replacement changes nothing and the second run would still report 0.
    QByteArray text = readAll(own.fileName());
    text.replace("language=eng", "language=rus");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write(text);
    own.close();
    const ProbeResult second = inst.run();
    EXPECT_EQ(second.facts.value("language"), "1");
    EXPECT_EQ(second.facts.value("header"), "Varlo: %1");
}

TEST(VarloStartup, NoConfigurationEndsWithCodeOne)
{
    Installation inst(false);
    const ProbeResult run = inst.run();
    EXPECT_EQ(run.code, 1);
    // The path is expected as it was put together, with "/../" left in and not resolved.
    EXPECT_TRUE(run.err.contains("DIALOG Error | File doesn't exist: <br><b>" + inst.bin() + "/../configs/config.ini"))
        << run.err.toStdString();
}
