// User settings: reading lines, writing them back, free variables reaching
// the configuration, fonts and application styles (applied through the
// widget look of the UI layer).
#include "../config/ConfigFixture.h"

#include "config/ExternalToolData.h"
#include "programdata/SharedFileLock.h"
#include "programdata/UserData.h"
#include "ui/WidgetApplicationLook.h"

#include "FileAccessSupport.h"
#include "SaveFaultSupport.h"
#include "StoppedSaveSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QStyleFactory>
#include <QSysInfo>
#include <QElapsedTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A file that can't be opened reads as an empty string, the same as an empty file, so tests that
// care about existence ask QFile::exists instead.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Replaces the whole content, encoded as UTF-8. A failed open is recorded by QVERIFY but ends only
// this helper, not the test that called it.
void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// Joins the free variables in list order as "a -> 3; b -> 2", so one comparison covers names,
// values and order. No variables give an empty string.
QString freeVars(const UserData& settings)
{
    QStringList pairs;
    for (const auto& pair : settings.getOtherVarsList())
        pairs << pair.first + QLatin1String(" -> ") + pair.second;
    return pairs.join(QLatin1String("; "));
}

} // namespace

// Every test gets a fresh configuration tree and program data, then makes its own UserData objects
// over settingsPath(). A second object over the same file stands for the next start of the program
// or for another window. Problems met while loading or saving are collected in tree->reports,
// which tests clear just before the step they examine.
class TestUserData : public QObject
{
    Q_OBJECT

    ConfigTree* tree = nullptr;
    // Reports into the tree, so it must be destroyed before the tree is; cleanup() keeps that
    // order.
    std::unique_ptr<ProgramData> data;
    // Applies styles and fonts to the real QApplication. The program data holds its address, and
    // cleanup() resets that data while this member still exists.
    WidgetApplicationLook look;

    // Usable only between init() and cleanup(), as the tree is null outside them.
    QString settingsPath() const { return tree->path(QStringLiteral("user_settings.cfg")); }

private slots:
    // Runs before each test and before each data row of readsLines().
    void init()
    {
        tree = new ConfigTree();
        // The configured tool gives "$tool(Wish).exec" something to change; writerForm() looks for
        // the new path in it.
        data = tree->loadWithCore(QStringLiteral("tool Wish {\n    exec = wish\n}\n"));
        data->setApplicationLook(&look);
        // Lists the style sheets. Without this step a request for "Dark" would end in the Fusion
        // fallback, as the last test shows.
        data->initResources();
        // The sheet belongs to the whole process, so one set by an earlier test would otherwise
        // still be in force.
        qApp->setStyleSheet(QString());
    }

    void cleanup()
    {
        // The data goes first because it still refers to the tree's reports.
        data.reset();
        delete tree;
        tree = nullptr;
    }

    void defaultsWithoutAFile()
    {
        // Loading with no file present takes the defaults and must not create the file, which the
        // last check confirms.
        UserData settings(settingsPath(), data.get());
        QCOMPARE(settings.getLanguage(), QStringLiteral("eng"));
        QCOMPARE(settings.getApplicationStyle(), QStringLiteral("Light"));
        QCOMPARE(settings.getEditorFont().family(), QStringLiteral("Courier"));
        QCOMPARE(settings.getEditorFont().pointSize(), 10);
        QCOMPARE(settings.getConsoleFont(), settings.getDefaultConsoleFont());
        QCOMPARE(settings.getApplicationFont(), QApplication::font());
        QCOMPARE(settings.getDefaultApplicationFont().pointSize(), 10);
        QVERIFY(!QFile::exists(settingsPath()));
    }

    // Qt Test pairs this with readsLines() by the _data suffix and runs that test once per row.
    // The columns after the file text are the expected language, projects folder, style and free
    // variables, so a row that sets nothing known expects "eng", "", "Light" and "".
    void readsLines_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("projectsDir");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("vars");

        // The "#" starts a comment, and the blanks left before it are trimmed too, so the value is
        // "rus".
        QTest::newRow("comment after value") << "language=rus # Russian UI\n" << "rus" << "" << "Light" << "";
        QTest::newRow("blanks around") << "  language =  rus  \n" << "rus" << "" << "Light" << "";
        // A known key counts only as the whole name before the "=". Here "language" occurs inside
        // a value and must not set the language.
        QTest::newRow("key inside a value")
            << "defaultProjectsDir=/work/language_demos\n" << "eng" << "/work/language_demos" << "Light" << "";
        QTest::newRow("key inside a variable name")
            << "$tool(x).exec=/opt/applicationStyle/bin/x\n" << "eng" << "" << "Light"
            << "$tool(x).exec -> /opt/applicationStyle/bin/x";
        // A name that is not a known key is kept as a free variable, even when it differs by
        // letter case alone.
        QTest::newRow("keys are case-sensitive") << "Language=rus\n" << "eng" << "" << "Light" << "Language -> rus";
        // The line is split at the first "=", so the name is "extra" and the rest, "a=b", is the
        // value.
        QTest::newRow("several =") << "extra=a=b\n" << "eng" << "" << "Light" << "extra -> a=b";
        QTest::newRow("path with =") << "$tool(x).exec=/opt/a=b/bin # note\n" << "eng" << "" << "Light"
                                     << "$tool(x).exec -> /opt/a=b/bin";
        // A known key with no "=" is no setting at all: the defaults stand and no free variable
        // appears.
        QTest::newRow("key without =") << "language\napplicationStyle\n" << "eng" << "" << "Light" << "";
        QTest::newRow("commented line") << "# language=rus\n" << "eng" << "" << "Light" << "";
        // An empty style falls back to the default, unlike an empty language, which is kept as an
        // empty string in the row "empty language" below.
        QTest::newRow("empty style") << "applicationStyle=\n" << "eng" << "" << "Light" << "";
        QTest::newRow("style") << "applicationStyle=Dark\n" << "eng" << "" << "Dark" << "";
        QTest::newRow("empty language") << "language=\n" << "" << "" << "Light" << "";
        // A repeated name keeps the place of its first line and takes the value of its last, so
        // "a" stays ahead of "b" but holds 3.
        QTest::newRow("repeated variable") << "a=1\nb=2\na=3\n" << "eng" << "" << "Light" << "a -> 3; b -> 2";
        QTest::newRow("quoted value") << "defaultProjectsDir = \"/p/#1 \\\"x\\\" a=b\\\\\" # note\n" << "eng"
                                      << "/p/#1 \"x\" a=b\\" << "Light" << "";
        // With no closing quote the value is taken as written, its opening quote included.
        QTest::newRow("unclosed quote") << "defaultProjectsDir=\"/p\n" << "eng" << "\"/p" << "Light" << "";
        // Backslashes are escapes only inside a quoted value, so Windows paths can be written
        // plainly.
        QTest::newRow("backslashes as written") << "defaultProjectsDir=C:\\work\\x\n" << "eng" << "C:\\work\\x"
                                                << "Light" << "";
        // A line with an empty name is dropped and does not become a nameless variable.
        QTest::newRow("empty name") << "=x\n" << "eng" << "" << "Light" << "";
    }

    void readsLines()
    {
        QFETCH(QString, file);
        writeText(settingsPath(), file);
        UserData settings(settingsPath(), data.get());
        QFETCH(QString, language);
        QFETCH(QString, projectsDir);
        QFETCH(QString, style);
        QFETCH(QString, vars);
        QCOMPARE(settings.getLanguage(), language);
        QCOMPARE(settings.getDefaultProjectsDir(), projectsDir);
        QCOMPARE(settings.getApplicationStyle(), style);
        QCOMPARE(freeVars(settings), vars);

        // Loading does not write the file.
        QCOMPARE(readText(settingsPath()), file);
        // A second load gives the same answers, so the first one left nothing behind, in the file
        // or in the shared program data, that changes how the lines are read.
        UserData again(settingsPath(), data.get());
        QCOMPARE(again.getLanguage(), language);
        QCOMPARE(again.getDefaultProjectsDir(), projectsDir);
        QCOMPARE(freeVars(again), vars);
    }

    // Free variables are found by name: a file of many of them reads in
    // linear time (each line used to search all the earlier ones).
    void manyFreeVariables()
    {
        // 200000 different names and then v7 once more. Comparing each line with all the earlier
        // ones would take about 200000 * 200000 / 2 = 20 billion comparisons, enough for the test
        // to stand out by its running time.
        QString text;
        for (int i = 0; i < 200000; ++i)
            text += QStringLiteral("v%1=a%1\n").arg(i);
        text += QStringLiteral("v7=again\n");
        writeText(settingsPath(), text);
        UserData settings(settingsPath(), data.get());
        const UserData::VariablesList vars = settings.getOtherVarsList();
        // The repeated v7 adds no entry: it changes the one at index 7, so the size stays 200000
        // and v199999 stays last.
        QCOMPARE(vars.size(), 200000);
        QCOMPARE(vars.at(7), qMakePair(QStringLiteral("v7"), QStringLiteral("again")));
        QCOMPARE(vars.last(), qMakePair(QStringLiteral("v199999"), QStringLiteral("a199999")));
        // Setting a known name changes it in place, here at index 8, and a new name goes to the
        // end. This must still hold after the repeated line above.
        settings.setOtherVar(QStringLiteral("v8"), QStringLiteral("set"));
        settings.setOtherVar(QStringLiteral("new"), QStringLiteral("n"));
        QCOMPARE(settings.getOtherVarsList().at(8).second, QStringLiteral("set"));
        QCOMPARE(settings.getOtherVarsList().last(), qMakePair(QStringLiteral("new"), QStringLiteral("n")));
    }

    // A save writes every entry, however many: each reads back, in order,
    // from no file and over a file of its own entries.
    void manyEntriesReadBack()
    {
        for (const int count : {1, 8, 9, 10, 40}) {
            // Each count starts with no file, so the first save has no lines to build on and must
            // write everything from memory.
            QFile::remove(settingsPath());
            UserData::VariablesList expected;
            {
                // The inner scope ends this object before the next one loads, so what is read back
                // can only have come from the file.
                UserData settings(settingsPath(), data.get());
                for (int i = 0; i < count; ++i) {
                    expected.append({QStringLiteral("var%1").arg(i), QStringLiteral("value %1").arg(i)});
                    settings.setOtherVar(expected.last().first, expected.last().second);
                }
                // The free variables were only set in memory so far; this setter saves, and all of
                // them must go out along with the language.
                settings.setLanguage(QStringLiteral("rus"));
            }
            UserData again(settingsPath(), data.get());
            QCOMPARE(again.getOtherVarsList(), expected);
            QCOMPARE(again.getLanguage(), QStringLiteral("rus"));
            // Changed and added over the file: all of them again.
            expected[count / 2].second = QStringLiteral("changed");
            // The middle entry is changed, by whole-number division: index 20 of 40, or index 0
            // when there is just one. The file now has lines to keep, one to replace and one to
            // add.
            again.setOtherVar(expected[count / 2].first, QStringLiteral("changed"));
            expected.append({QStringLiteral("last"), QStringLiteral("added")});
            again.setOtherVar(QStringLiteral("last"), QStringLiteral("added"));
            // This setter's save carries the two variable changes made just before it. The
            // language isn't touched here, so its line must survive from the file.
            again.setApplicationStyle(QStringLiteral("Dark"));
            UserData third(settingsPath(), data.get());
            QCOMPARE(third.getOtherVarsList(), expected);
            QCOMPARE(third.getLanguage(), QStringLiteral("rus"));
            QCOMPARE(third.getApplicationStyle(), QStringLiteral("Dark"));
        }
    }

    void valuesRoundTrip()
    {
        // Values that would be spoiled if written plainly: a comment sign, outer blanks that
        // trimming would remove, outer quotes that would be taken off, and a line break that would
        // split the entry. The rest must come through unchanged as well.
        const QStringList values = {"/home/u/#projects", "a=b", "  padded  ", "\"quoted\"", "C:\\x\\y",
                                    "line\nbreak", "Проекты #1", "/plain/path"};
        for (const QString& value : values) {
            QFile::remove(settingsPath());
            UserData settings(settingsPath(), data.get());
            // The same value is stored both as a free variable and as a known setting, so both
            // ways of writing are tried. The second call is the one that saves.
            settings.setOtherVar(QStringLiteral("myVar"), value);
            settings.setDefaultProjectsDir(value);
            UserData again(settingsPath(), data.get());
            QCOMPARE(again.getDefaultProjectsDir(), value);
            QCOMPARE(freeVars(again), QStringLiteral("myVar -> ") + value);
        }
        // Values that read back as plain text are written as they are.
        QVERIFY(readText(settingsPath()).contains(QStringLiteral("\ndefaultProjectsDir=/plain/path\n")));
        // The "#" forces quotes, as it would otherwise start a comment when read back.
        QCOMPARE(UserData::encodeValue(QStringLiteral("/home/u/#p")), QStringLiteral("\"/home/u/#p\""));
        // A quote or backslash in the middle of a value reads back as it is without quoting, so
        // nothing is escaped.
        QCOMPARE(UserData::encodeValue(QStringLiteral("a\"b\\c")), QStringLiteral("a\"b\\c"));
        // Once "#" has forced the quotes, the inner quote and backslash must be escaped as well:
        // #a"b\c becomes "#a\"b\\c".
        QCOMPARE(UserData::encodeValue(QStringLiteral("#a\"b\\c")), QStringLiteral("\"#a\\\"b\\\\c\""));
    }

    void writerForm()
    {
        // Six lines, of which two are known settings and two free variables; the comment and the
        // line without "=" mean nothing to the reader but must survive a save.
        const QString file = QStringLiteral("# my settings\n$tool(Wish).exec=/opt/tcl/bin/wish\n"
                                            "language=rus # Russian UI\nnot a setting\napplicationStyle=Fusion\n"
                                            "$tool(x).exec=/opt/a=b/bin\n");
        writeText(settingsPath(), file);
        // Loading has an effect outside this object: a "$" variable is handed on to the
        // configuration in the program data, so the tool's exec changes from wish to the path in
        // the file.
        UserData settings(settingsPath(), data.get());
        // The "$" variable reached the configured tool; reading wrote nothing.
        QCOMPARE(data->__getToolsData().first()->exec, QStringLiteral("/opt/tcl/bin/wish"));
        QCOMPARE(readText(settingsPath()), file);

        // A change keeps comments, unknown lines, trailing comments and
        // values whole; settings not in the file are added at its end.
        settings.setLanguage(QStringLiteral("eng"));
        const QStringList lines = readText(settingsPath()).split(QLatin1Char('\n'));
        // The six original lines, three added font lines and the empty piece that split() gives
        // after the final line break make 10. The projects folder is empty and gets no line.
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines.mid(0, 6), (QStringList{QStringLiteral("# my settings"),
                                               QStringLiteral("$tool(Wish).exec=/opt/tcl/bin/wish"),
                                               QStringLiteral("language=eng # Russian UI"),
                                               QStringLiteral("not a setting"),
                                               QStringLiteral("applicationStyle=Fusion"),
                                               QStringLiteral("$tool(x).exec=/opt/a=b/bin")}));
        // Settings missing from the file are added in a fixed order: editor, application, then
        // console font.
        QVERIFY(lines.at(6).startsWith(QLatin1String("editorFont=")));
        QVERIFY(lines.at(7).startsWith(QLatin1String("applicationFont=")));
        QVERIFY(lines.at(8).startsWith(QLatin1String("consoleFont=")));
        QCOMPARE(lines.at(9), QString());

        // The string is in the form of QFont::toString(): the family first, then the point size.
        settings.setEditorFont(QStringLiteral("Monospace,12,-1,5,50,0,0,0,0,0"));
        UserData again(settingsPath(), data.get());
        QCOMPARE(again.getLanguage(), QStringLiteral("eng"));
        QCOMPARE(again.getEditorFont().family(), QStringLiteral("Monospace"));
        QCOMPARE(again.getEditorFont().pointSize(), 12);
        QVERIFY(freeVars(again).contains(QStringLiteral("$tool(x).exec -> /opt/a=b/bin")));
        // The editor font line was added by the previous save, so this one must replace its value
        // and not append a second line.
        QCOMPARE(readText(settingsPath()).count(QStringLiteral("editorFont=")), 1);
    }

    void unreadableFileIsReportedAndKept()
    {
        const QString file = QStringLiteral("# mine\nlanguage=rus\n");
        writeText(settingsPath(), file);
        tree->reports.problems.clear();
        {
            // Takes away the right to read the file for the length of this block. It is declared
            // before the settings object and so outlives it, and the file is readable again for
            // the comparison after the block.
            WriteOnlyFile writeOnly(settingsPath());
            QVERIFY(writeOnly.ok);
            UserData settings(settingsPath(), data.get());
            // The file says "rus", but nothing could be read, so the default is in use.
            QCOMPARE(settings.getLanguage(), QStringLiteral("eng"));
            // Neither setter may write: the object never saw the file's lines, and saving its
            // defaults would destroy the comment and the stored language.
            settings.setLanguage(QStringLiteral("eng"));
            settings.setEditorFont(QStringLiteral("Monospace,12,-1,5,50,0,0,0,0,0"));
        }
        QCOMPARE(readText(settingsPath()), file);
        // The single report comes from the load. The two setters add none, though nothing of
        // theirs reached the file.
        QCOMPARE(tree->reports.problems.size(), 1);
        QCOMPARE(tree->reports.problems.first().title, QStringLiteral("Error"));
        QCOMPARE(tree->reports.problems.first().text,
                 QStringLiteral("Can't open file: <br><b>%1</b>").arg(settingsPath()));
    }

    void fileCutByAStoppedSaveIsPutBack()
    {
        // A save that stopped while it wrote the file in place: the next
        // load reads the earlier content, put back, and says so once the
        // event loop runs; the next save keeps every line of it.
        const QString file = QStringLiteral("# mine\nlanguage=rus\nmyVar=1\n");
        writeText(settingsPath(), file);
        // Leaves the file as a save of this new text would if it stopped while writing in place.
        QVERIFY(stoppedsave::leave(QFile::encodeName(settingsPath()).toStdString(),
                                   "language=eng\nmyVar=2\nconsoleFont=Monospace,30\n"));
        // Taken before the load, as the load replaces it; the copy set aside is compared with it
        // later. The check that it differs from the original makes sure there is damage to repair.
        const QString cut = readText(settingsPath());
        QVERIFY(cut != file);
        tree->reports.problems.clear();
        UserData settings(settingsPath(), data.get());
        // The file on disk is already repaired when the constructor returns, and the values come
        // from the repaired text, not from the cut one.
        QCOMPARE(readText(settingsPath()), file);
        QCOMPARE(settings.getLanguage(), QStringLiteral("rus"));
        QCOMPARE(freeVars(settings), QStringLiteral("myVar -> 1"));
        // Nothing is told during the load itself. The notice waits for the event loop, which
        // processEvents() runs once.
        QVERIFY(tree->reports.problems.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(tree->reports.problems.size(), 1);
        QCOMPARE(tree->reports.problems.first().title, QStringLiteral("Warning"));
        const QString copy = settingsPath() + QStringLiteral(".after-stopped-save");
        QCOMPARE(tree->reports.problems.first().text,
                 QStringLiteral("A save of <b>%1</b> stopped before it was done and left the file cut; its content "
                                "before that save has been put back, and what the file held is kept in <b>%2</b>: "
                                "check that copy, then remove it or put it in the file's place.")
                     .arg(settingsPath(), copy));
        QCOMPARE(readText(copy), cut);
        settings.setApplicationStyle(QStringLiteral("Dark"));
        QVERIFY(readText(settingsPath()).startsWith(QStringLiteral("# mine\nlanguage=rus\nmyVar=1\n")));
        // The folder must hold just the settings and the copy kept for the user. Anything else
        // with that name in it would be a leftover of the stopped save, the repair or the later
        // save.
        QCOMPARE(folderEntries(tree->path(QString())).filter(QStringLiteral("user_settings")),
                 (QStringList{QStringLiteral("user_settings.cfg"), QStringLiteral("user_settings.cfg.after-stopped-save")}));
    }

    void fileDamagedSinceTheLoadIsKeptAside()
    {
        // Another program left junk in the file after the load: the save
        // keeps it aside, as a load does, and writes the settings anew; no
        // line of the junk comes back.
        writeText(settingsPath(), QStringLiteral("language=rus\nmyVar=1\n"));
        UserData settings(settingsPath(), data.get());
        // The explicit length is needed because the array would otherwise end at the NUL, which is
        // the very damage being tested.
        const QByteArray junk("language=eng\nmyVar=2\0\n", 23);
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(junk);
        // Closing writes out the buffered bytes, so the save below meets the junk in the file.
        file.close();
        tree->reports.problems.clear();
        // The save reads the file again before writing, which is how it notices damage that came
        // after the load.
        settings.setApplicationStyle(QStringLiteral("Dark"));
        QFile kept(settingsPath() + QStringLiteral(".unreadable"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), junk);
        const QString written = readText(settingsPath());
        QVERIFY(!written.contains(QChar(0)));
        // The language comes from memory and not from the junk, although the junk's own language
        // line is readable text.
        QVERIFY(written.contains(QStringLiteral("language=rus\n")));
        QVERIFY(written.contains(QStringLiteral("applicationStyle=Dark\n")));
        QVERIFY(!written.contains(QStringLiteral("myVar=2")));
        QCOMPARE(tree->reports.problems.size(), 1);
        QVERIFY(tree->reports.problems.first().details.contains(
            QStringLiteral(", line 2: the line holds a NUL byte (the file is binary or damaged); it is left out: "
                           "\"myVar\" is read as not set")));
    }

    void twoWindowsKeepEachOthersChanges()
    {
        writeText(settingsPath(), QStringLiteral("# mine\nlanguage=eng\nmyVar=1\n"));
        // Both objects load the same state, so from the first save on each of them holds values
        // that the other has made out of date.
        UserData first(settingsPath(), data.get());
        UserData second(settingsPath(), data.get());
        first.setLanguage(QStringLiteral("rus"));
        // This object still has "eng" in memory, but its save must leave the "rus" just written by
        // the other one. A save therefore writes the settings its own object changed and takes the
        // rest from the file.
        second.setEditorFont(QStringLiteral("Monospace,12,-1,5,50,0,0,0,0,0"));
        // The variable reaches the file with the font setter after it.
        second.setOtherVar(QStringLiteral("myVar"), QStringLiteral("2"));
        second.setConsoleFont(QStringLiteral("Monospace,9,-1,5,50,0,0,0,0,0"));
        // The first object still remembers myVar as 1 and never changed it, so this last save must
        // not bring that value back over 2.
        first.setApplicationFont(QStringLiteral("Sans,11,-1,5,50,0,0,0,0,0"));

        UserData again(settingsPath(), data.get());
        QCOMPARE(again.getLanguage(), QStringLiteral("rus"));
        QCOMPARE(again.getEditorFont().pointSize(), 12);
        QCOMPARE(again.getConsoleFont().pointSize(), 9);
        QCOMPARE(again.getApplicationFont().pointSize(), 11);
        QCOMPARE(freeVars(again), QStringLiteral("myVar -> 2"));
        QVERIFY(readText(settingsPath()).startsWith(QStringLiteral("# mine\nlanguage=rus\nmyVar=2\n")));
        // The lock file exists only while a save is running; one left behind could hold up the
        // next.
        QVERIFY(!QFile::exists(settingsPath() + QStringLiteral(".lock")));
        QVERIFY(tree->reports.problems.isEmpty());
    }

    void failedSavesAreReported()
    {
        // The folder exists while the settings are loaded and is removed afterwards, so it is the
        // save alone that fails. The save is not expected to create the folder again.
        QDir().mkpath(tree->path(QStringLiteral("gone")));
        const QString path = tree->path(QStringLiteral("gone/user_settings.cfg"));
        UserData settings(path, data.get());
        QDir(tree->path(QStringLiteral("gone"))).removeRecursively();
        tree->reports.problems.clear();
        settings.setLanguage(QStringLiteral("rus"));
        QCOMPARE(tree->reports.problems.size(), 1);
        QVERIFY(tree->reports.problems.first().text.startsWith(
            QStringLiteral("Unable to save the file: <br><b>%1</b>").arg(path)));

        // The window state likewise.
        tree->reports.problems.clear();
        // The program data reports a failed window state through the same reporter and with the
        // same opening words as the settings do.
        data->saveWindowState(QByteArray("state"));
        QCOMPARE(tree->reports.problems.size(), 1);
        QVERIFY(tree->reports.problems.first().text.startsWith(QStringLiteral("Unable to save the file: ")));
    }

    // A folder where the settings' lock file belongs: the user is told what
    // stands there and what to do; the folder and the settings stay.
    void folderInPlaceOfTheLock()
    {
        writeText(settingsPath(), QStringLiteral("language=rus\n"));
        UserData settings(settingsPath(), data.get());
        const QString lockPath = settingsPath() + QStringLiteral(".lock");
        // The subfolder makes the folder non-empty and shows afterwards that the save did not
        // clear the place for its own lock.
        QVERIFY(QDir().mkpath(lockPath + QStringLiteral("/kept")));
        tree->reports.problems.clear();
        settings.setOtherVar(QStringLiteral("extra"), QStringLiteral("1"));
        settings.saveFile();
        // One report for the one saveFile() call; setting the variable before it reported nothing.
        QCOMPARE(tree->reports.problems.size(), 1);
        QCOMPARE(tree->reports.problems.first().text,
                 QStringLiteral("Unable to save the file: <br><b>%1</b><br>In place of the lock file stands a folder, "
                                "not a lock file: <b>%2</b><br>The file can't be saved while it is there. Remove or "
                                "rename it.")
                     .arg(settingsPath(), lockPath));
        QCOMPARE(readText(settingsPath()), QStringLiteral("language=rus\n"));
        QVERIFY(QFileInfo(lockPath + QStringLiteral("/kept")).isDir());
        QDir(lockPath).removeRecursively();
    }

    void savesUnderFaults()
    {
        // The text comes to 20 bytes of heading and 760 bytes of tool lines, 780 in all, which is
        // more than the 512 bytes given as fullDiskBytes below. A disk that fills up at that point
        // stops the save partway through the content.
        QString text = QStringLiteral("# mine\nlanguage=rus\n");
        for (int i = 0; i < 20; ++i)
            text += QStringLiteral("$tool(t%1).exec=/opt/tools/t%1/bin/run\n").arg(i);
        writeText(settingsPath(), text);
        UserData settings(settingsPath(), data.get());
        settings.setOtherVar(QStringLiteral("extra"), QStringLiteral("1"));
        SavedFileKind kind;
        kind.path = settingsPath();
        // saveFile() gives no result that is used here, so success is judged by the absence of a
        // report. The reports are cleared first, otherwise a failure of an earlier run would count
        // against this one.
        kind.save = [&] {
            tree->reports.problems.clear();
            settings.saveFile();
            return tree->reports.problems.isEmpty();
        };
        kind.lastError = [&] {
            return tree->reports.problems.isEmpty() ? QString() : tree->reports.problems.last().text;
        };
        kind.fullDiskBytes = 512;
        // Runs the save under the shared set of faults and collects a line for each broken
        // expectation, so the message shows all of them at once.
        const QStringList failures = saveFaultFailures(kind);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    }

    // A lock of another machine (an NFS home shared by two), where nothing
    // can prove its program gone: while fresh, the save fails at once
    // naming the lock file, the program and the host; once it has stood
    // longer than any save takes it is taken over with a warning naming it.
    // A lock QLockFile left empty is judged the same way.
    void lockOfAnotherMachine()
    {
        writeText(settingsPath(), QStringLiteral("language=rus\n"));
        UserData settings(settingsPath(), data.get());
        const QString lockPath = settingsPath() + QStringLiteral(".lock");
        // Writes a lock file and sets its modification time back by the given number of seconds,
        // which is how its age is judged.
        const auto writeLock = [&](const QByteArray& text, qint64 ageSeconds) {
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(text);
            // Buffered bytes must be written before the time is set: a later write would make the
            // file look new again.
            lock.flush();
            lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
        };
        // The first three lines are the process number, the program and the host, which the
        // message below repeats. The last is this machine's own boot id, so a matching boot id
        // must not make the lock count as a local one.
        const QByteArray elsewhere = "4242\nvarlo\nelsewhere\n0123456789abcdef\n" + QSysInfo::bootUniqueId() + '\n';
        writeLock(elsewhere, 0);
        tree->reports.problems.clear();
        // Measures that the save gives up quickly. Waiting can't help while the holder is out of
        // reach, and it would freeze the window that asked for the save.
        QElapsedTimer waited;
        waited.start();
        settings.setOtherVar(QStringLiteral("extra"), QStringLiteral("1"));
        settings.saveFile();
        QVERIFY(waited.elapsed() < 3000);
        QCOMPARE(tree->reports.problems.size(), 1);
        QCOMPARE(tree->reports.problems.first().text,
                 QStringLiteral("Unable to save the file: <br><b>%1</b><br>The file is locked by the program varlo "
                                "(process 4242) on the host elsewhere. Its lock file: <b>%2</b>")
                     .arg(settingsPath(), lockPath));
        QCOMPARE(readText(settingsPath()), QStringLiteral("language=rus\n"));

        // The warning's box comes once the lock is released: while it is
        // open, other programs save.
        bool lockFreeWhileWarned = false;
        // Called from within the report. Taking the lock with no waiting time succeeds only if the
        // save has already let go of it, and the temporary lock object frees it again at the end
        // of the statement.
        tree->reports.onReport = [&](const Problem&) {
            lockFreeWhileWarned = SharedFileLock(settingsPath(), 0).isLocked();
        };
        for (const QByteArray& text : {elsewhere, QByteArray()}) {
            // A lock that names its holder is made two hours old (7200 seconds), an empty one just
            // a minute: with no holder to name, a much shorter age is enough for it to be taken
            // over.
            writeLock(text, text.isEmpty() ? 60 : 2 * 3600);
            tree->reports.problems.clear();
            // Reset for each round, so the second can't pass on the result of the first.
            lockFreeWhileWarned = false;
            settings.saveFile();
            QCOMPARE(tree->reports.problems.size(), 1);
            QVERIFY(lockFreeWhileWarned);
            const Problem warning = tree->reports.problems.first();
            QCOMPARE(warning.title, QStringLiteral("Warning"));
            QVERIFY2(warning.text.startsWith(QStringLiteral("The lock file <b>%1</b> of ").arg(lockPath)),
                     qPrintable(warning.text));
            QVERIFY2(warning.text.contains(text.isEmpty() ? QStringLiteral("another program")
                                                          : QStringLiteral("varlo (process 4242) on the host elsewhere")),
                     qPrintable(warning.text));
            // The waiting change is now written and the taken-over lock is gone. The line after
            // these checks puts the old text back, so the next round has to write "extra=1"
            // itself.
            QVERIFY(readText(settingsPath()).contains(QStringLiteral("extra=1")));
            QVERIFY(!QFile::exists(lockPath));
            writeText(settingsPath(), QStringLiteral("language=rus\n"));
        }
        // The handler refers to a local variable of this test, while the tree lives on until
        // cleanup(), so it must not stay installed.
        tree->reports.onReport = nullptr;
    }

    // A FIFO or a folder in the file's place: named with its kind, never
    // waited on, never replaced; the settings in memory stay in use.
    void fifoOrFolderInPlaceOfTheFile()
    {
        // Both kinds go through the same steps. The FIFO is the dangerous one: opening it for
        // reading in the ordinary way blocks until some program opens it for writing, so a load
        // that did so would hang here.
        for (const bool fifo : {true, false}) {
            QFile::remove(settingsPath());
            if (fifo)
                QCOMPARE(::mkfifo(QFile::encodeName(settingsPath()).constData(), 0600), 0);
            else
                QVERIFY(QDir().mkpath(settingsPath()));
            tree->reports.problems.clear();
            {
                UserData settings(settingsPath(), data.get());
                QCOMPARE(settings.getLanguage(), QStringLiteral("eng"));
                // The setter works in memory, but its save must not put a regular file in this
                // place.
                settings.setLanguage(QStringLiteral("rus"));
                QCOMPARE(settings.getLanguage(), QStringLiteral("rus"));
            }
            // One report in all, from the load; the setter's refused save adds no second one.
            QCOMPARE(tree->reports.problems.size(), 1);
            QCOMPARE(tree->reports.problems.first().severity, Problem::Warning);
            QCOMPARE(tree->reports.problems.first().text,
                     QStringLiteral("Can't read the file: <br><b>%1</b><br>%2")
                         .arg(settingsPath(), fifo ? QStringLiteral("Is a FIFO, not a regular file")
                                                   : QStringLiteral("Is a directory")));
            QVERIFY(!QFileInfo(settingsPath()).isFile());
            // Reads as two cases: for the FIFO the path must not be a folder, and for the folder
            // it must still be one.
            QVERIFY(QFileInfo(settingsPath()).isDir() != fifo);
            // One of the two calls does the work: the first removes the folder, the second the
            // FIFO.
            QDir(settingsPath()).removeRecursively();
            QFile::remove(settingsPath());
        }
    }

    void applicationStyles()
    {
        UserData settings(settingsPath(), data.get());
        // The font is stored now and takes effect with the next style change, which is why the
        // size is 13 only after "Dark" is set.
        settings.setApplicationFont(QStringLiteral("Sans Serif,13,-1,5,50,0,0,0,0,0"));
        QVERIFY(QApplication::font().pointSize() != 13); // setting the font does not apply it

        settings.setApplicationStyle(QStringLiteral("Dark"));
        QCOMPARE(settings.getApplicationStyle(), QStringLiteral("Dark"));
        // The applied sheet is compared with the text readStyleData() returns for the same name.
        // The check for a non-empty sheet is needed because two empty texts would also be equal.
        QCOMPARE(qApp->styleSheet().toUtf8(), settings.readStyleData(QStringLiteral("Dark")));
        QVERIFY(!qApp->styleSheet().isEmpty());
        QCOMPARE(QApplication::font().pointSize(), 13);
        QVERIFY(readText(settingsPath()).contains(QStringLiteral("applicationStyle=Dark\n")));

        // A built-in widget style leaves the sheet as it was.
        QVERIFY(QStyleFactory::keys().contains(QStringLiteral("Windows")));
        // "Windows" names a style of Qt's own and not one of the listed sheets. It is stored like
        // any other choice, but the "Dark" sheet stays over it.
        settings.setApplicationStyle(QStringLiteral("Windows"));
        QCOMPARE(settings.getApplicationStyle(), QStringLiteral("Windows"));
        QCOMPARE(qApp->styleSheet().toUtf8(), settings.readStyleData(QStringLiteral("Dark")));
        qApp->setStyleSheet(QString()); // the widget style shows without a sheet over it
        settings.setApplicationStyle(QStringLiteral("Windows"));
        QCOMPARE(QApplication::style()->objectName(), QStringLiteral("windows"));

        // Letter case counts; an unknown name falls back to Fusion.
        settings.setApplicationStyle(QStringLiteral("dark"));
        // The style kept is the one in effect, not the name asked for.
        QCOMPARE(settings.getApplicationStyle(), QStringLiteral("Fusion"));
        QCOMPARE(qApp->styleSheet().toUtf8(), settings.readStyleData(QStringLiteral("Fusion")));
        // Reading by name is case-sensitive too, and an unknown name gives an empty array rather
        // than the fallback's text.
        QVERIFY(settings.readStyleData(QStringLiteral("dark")).isEmpty());
    }

    void styleWithoutAReadableSheetFallsBackToFusion()
    {
        // A separate program data object on which initResources() is never called. It is declared
        // before the settings that point to it, so it outlives them.
        ProgramData bare(tree->path(QStringLiteral("bin"))); // no style sheets listed
        bare.setApplicationLook(&look);
        UserData settings(settingsPath(), &bare);
        settings.setApplicationStyle(QStringLiteral("Dark"));
        QCOMPARE(settings.getApplicationStyle(), QStringLiteral("Fusion"));
        QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
        // The fallback is also what gets saved, so the next start asks for Fusion directly.
        QVERIFY(readText(settingsPath()).contains(QStringLiteral("applicationStyle=Fusion\n")));
    }
};

// These tests set fonts, sheets and styles on qApp, so they need the QApplication this macro
// creates.
QTEST_MAIN(TestUserData)
#include "tst_userData.moc"
