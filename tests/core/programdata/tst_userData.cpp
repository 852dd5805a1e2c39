// User settings: reading lines, writing them back, free variables reaching
// the configuration, fonts and application styles (applied through the
// widget look of the UI layer).
#include "../config/ConfigFixture.h"

#include "config/ExternalToolData.h"
#include "programdata/UserData.h"
#include "ui/WidgetApplicationLook.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

namespace {

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

QString freeVars(const UserData& settings)
{
    QStringList pairs;
    for (const auto& pair : settings.getOtherVarsList())
        pairs << pair.first + QLatin1String(" -> ") + pair.second;
    return pairs.join(QLatin1String("; "));
}

} // namespace

class TestUserData : public QObject
{
    Q_OBJECT

    ConfigTree* tree = nullptr;
    std::unique_ptr<ProgramData> data;
    WidgetApplicationLook look;

    QString settingsPath() const { return tree->path(QStringLiteral("user_settings.cfg")); }

private slots:
    void init()
    {
        tree = new ConfigTree();
        data = tree->loadWithCore(QStringLiteral("tool Wish {\n    exec = wish\n}\n"));
        data->setApplicationLook(&look);
        data->initResources();
        qApp->setStyleSheet(QString());
    }

    void cleanup()
    {
        data.reset();
        delete tree;
        tree = nullptr;
    }

    void defaultsWithoutAFile()
    {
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

    void readsLines_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("projectsDir");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("vars");

        QTest::newRow("comment after value") << "language=rus # Russian UI\n" << "rus" << "" << "Light" << "";
        QTest::newRow("blanks around") << "  language =  rus  \n" << "rus" << "" << "Light" << "";
        QTest::newRow("key inside a value")
            << "defaultProjectsDir=/work/language_demos\n" << "eng" << "/work/language_demos" << "Light" << "";
        QTest::newRow("key inside a variable name")
            << "$tool(x).exec=/opt/applicationStyle/bin/x\n" << "eng" << "" << "Light"
            << "$tool(x).exec -> /opt/applicationStyle/bin/x";
        QTest::newRow("keys are case-sensitive") << "Language=rus\n" << "eng" << "" << "Light" << "Language -> rus";
        QTest::newRow("several =") << "extra=a=b\n" << "eng" << "" << "Light" << "extra -> b";
        QTest::newRow("key without =") << "language\napplicationStyle\n" << "eng" << "" << "Light" << "";
        QTest::newRow("commented line") << "# language=rus\n" << "eng" << "" << "Light" << "";
        QTest::newRow("empty style") << "applicationStyle=\n" << "eng" << "" << "Light" << "";
        QTest::newRow("style") << "applicationStyle=Dark\n" << "eng" << "" << "Dark" << "";
        QTest::newRow("empty language") << "language=\n" << "" << "" << "Light" << "";
        QTest::newRow("repeated variable") << "a=1\nb=2\na=3\n" << "eng" << "" << "Light" << "a -> 3; b -> 2";
        QTest::newRow("quoted value") << "defaultProjectsDir = \"/p/#1 \\\"x\\\" a=b\\\\\" # note\n" << "eng"
                                      << "/p/#1 \"x\" a=b\\" << "Light" << "";
        QTest::newRow("unclosed quote") << "defaultProjectsDir=\"/p\n" << "eng" << "\"/p" << "Light" << "";
        QTest::newRow("backslashes as written") << "defaultProjectsDir=C:\\work\\x\n" << "eng" << "C:\\work\\x"
                                                << "Light" << "";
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

        // Loading rewrote the file; it reads back the same.
        UserData again(settingsPath(), data.get());
        QCOMPARE(again.getLanguage(), language.isEmpty() ? QStringLiteral("eng") : language);
        QCOMPARE(again.getDefaultProjectsDir(), projectsDir);
        QCOMPARE(freeVars(again), vars);
    }

    // Free variables are found by name: a file of many of them reads in
    // linear time (each line used to search all the earlier ones).
    void manyFreeVariables()
    {
        QString text;
        for (int i = 0; i < 200000; ++i)
            text += QStringLiteral("v%1=a%1\n").arg(i);
        text += QStringLiteral("v7=again\n");
        writeText(settingsPath(), text);
        UserData settings(settingsPath(), data.get());
        const UserData::VariablesList vars = settings.getOtherVarsList();
        QCOMPARE(vars.size(), 200000);
        QCOMPARE(vars.at(7), qMakePair(QStringLiteral("v7"), QStringLiteral("again")));
        QCOMPARE(vars.last(), qMakePair(QStringLiteral("v199999"), QStringLiteral("a199999")));
        settings.setOtherVar(QStringLiteral("v8"), QStringLiteral("set"));
        settings.setOtherVar(QStringLiteral("new"), QStringLiteral("n"));
        QCOMPARE(settings.getOtherVarsList().at(8).second, QStringLiteral("set"));
        QCOMPARE(settings.getOtherVarsList().last(), qMakePair(QStringLiteral("new"), QStringLiteral("n")));
    }

    void valuesRoundTrip()
    {
        const QStringList values = {"/home/u/#projects", "a=b", "  padded  ", "\"quoted\"", "C:\\x\\y",
                                    "line\nbreak", "Проекты #1", "/plain/path"};
        for (const QString& value : values) {
            QFile::remove(settingsPath());
            UserData settings(settingsPath(), data.get());
            settings.setOtherVar(QStringLiteral("myVar"), value);
            settings.setDefaultProjectsDir(value);
            UserData again(settingsPath(), data.get());
            QCOMPARE(again.getDefaultProjectsDir(), value);
            QCOMPARE(freeVars(again), QStringLiteral("myVar -> ") + value);
        }
        // Values that read back as plain text are written as they are.
        QVERIFY(readText(settingsPath()).contains(QStringLiteral("\ndefaultProjectsDir=/plain/path\n")));
        QCOMPARE(UserData::encodeValue(QStringLiteral("/home/u/#p")), QStringLiteral("\"/home/u/#p\""));
        QCOMPARE(UserData::encodeValue(QStringLiteral("a\"b\\c")), QStringLiteral("a\"b\\c"));
        QCOMPARE(UserData::encodeValue(QStringLiteral("#a\"b\\c")), QStringLiteral("\"#a\\\"b\\\\c\""));
    }

    void writerForm()
    {
        writeText(settingsPath(), QStringLiteral("# my settings\n$tool(Wish).exec=/opt/tcl/bin/wish\n"
                                                 "language=rus\nnot a setting\napplicationStyle=Fusion\n"));
        UserData settings(settingsPath(), data.get());
        // The "$" variable reached the configured tool.
        QCOMPARE(data->__getToolsData().first()->exec, QStringLiteral("/opt/tcl/bin/wish"));
        const QStringList lines = readText(settingsPath()).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.at(0), QStringLiteral("language=rus"));
        QVERIFY(lines.at(1).startsWith(QLatin1String("editorFont=")));
        QVERIFY(lines.at(2).startsWith(QLatin1String("applicationFont=")));
        QVERIFY(lines.at(3).startsWith(QLatin1String("consoleFont=")));
        QCOMPARE(lines.at(4), QStringLiteral("applicationStyle=Fusion"));
        QCOMPARE(lines.at(5), QStringLiteral("$tool(Wish).exec=/opt/tcl/bin/wish"));
        QCOMPARE(lines.at(6), QString());

        settings.setEditorFont(QStringLiteral("Monospace,12,-1,5,50,0,0,0,0,0"));
        UserData again(settingsPath(), data.get());
        QCOMPARE(again.getEditorFont().family(), QStringLiteral("Monospace"));
        QCOMPARE(again.getEditorFont().pointSize(), 12);
    }

    void applicationStyles()
    {
        UserData settings(settingsPath(), data.get());
        settings.setApplicationFont(QStringLiteral("Sans Serif,13,-1,5,50,0,0,0,0,0"));
        QVERIFY(QApplication::font().pointSize() != 13); // setting the font does not apply it

        settings.setApplicationStyle(QStringLiteral("Dark"));
        QCOMPARE(settings.getApplicationStyle(), QStringLiteral("Dark"));
        QCOMPARE(qApp->styleSheet().toUtf8(), settings.readStyleData(QStringLiteral("Dark")));
        QVERIFY(!qApp->styleSheet().isEmpty());
        QCOMPARE(QApplication::font().pointSize(), 13);
        QVERIFY(readText(settingsPath()).contains(QStringLiteral("applicationStyle=Dark\n")));

        // A built-in widget style leaves the sheet as it was.
        QVERIFY(QStyleFactory::keys().contains(QStringLiteral("Windows")));
        settings.setApplicationStyle(QStringLiteral("Windows"));
        QCOMPARE(settings.getApplicationStyle(), QStringLiteral("Windows"));
        QCOMPARE(qApp->styleSheet().toUtf8(), settings.readStyleData(QStringLiteral("Dark")));
        qApp->setStyleSheet(QString()); // the widget style shows without a sheet over it
        settings.setApplicationStyle(QStringLiteral("Windows"));
        QCOMPARE(QApplication::style()->objectName(), QStringLiteral("windows"));

        // Letter case counts; an unknown name falls back to Fusion.
        settings.setApplicationStyle(QStringLiteral("dark"));
        QCOMPARE(settings.getApplicationStyle(), QStringLiteral("Fusion"));
        QCOMPARE(qApp->styleSheet().toUtf8(), settings.readStyleData(QStringLiteral("Fusion")));
        QVERIFY(settings.readStyleData(QStringLiteral("dark")).isEmpty());
    }

    void styleWithoutAReadableSheetFallsBackToFusion()
    {
        ProgramData bare(tree->path(QStringLiteral("bin"))); // no style sheets listed
        bare.setApplicationLook(&look);
        UserData settings(settingsPath(), &bare);
        settings.setApplicationStyle(QStringLiteral("Dark"));
        QCOMPARE(settings.getApplicationStyle(), QStringLiteral("Fusion"));
        QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
        QVERIFY(readText(settingsPath()).contains(QStringLiteral("applicationStyle=Fusion\n")));
    }
};

QTEST_MAIN(TestUserData)
#include "tst_userData.moc"
