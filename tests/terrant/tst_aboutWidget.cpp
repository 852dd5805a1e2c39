// The about box: the built-in data, about-data files of the configuration
// folder (good, odd and broken), the contact buttons and the team windows.
#include "sharedwindows/AboutWidget.h"
#include "sharedwindows/DevButton.h"
#include "sharedwindows/TeamButton.h"
#include "TerrantResources.h"

#include "locale/Locale.h"
#include "programdata/ProgramData.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "DialogTestSupport.h"
#include "TerrantFixture.h"

using terrant_test::copyTree;

namespace {

// Only direct children count, so the buttons of nested widgets stay out of the list. The tests
// compare it entry by entry, so the order in which the box holds its children matters.
QList<QPushButton*> toolButtons(const AboutWidget& box)
{
    QList<QPushButton*> out;
    for (QPushButton* b : box.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (b->objectName() == "AboutToolButton" || b->objectName() == "RREE")
            out << b;
    }
    return out;
}

// Searches the box's direct children first, then one level below them, and no deeper. The
// "<missing>" result keeps an absent label apart from one that is there but empty, which the
// broken-file test relies on.
QString label(const QWidget& box, const char* name)
{
    QLabel* l = box.findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
    if (!l) {
        for (QWidget* w : box.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // The assignment in the condition is meant: a hit stays in `l` and ends the loop, and
            // without one `l` is null again.
            if ((l = w->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly)))
                break;
        }
    }
    return l ? l->text() : QStringLiteral("<missing>");
}

QWidget* copyrightArea(const AboutWidget& box)
{
    return box.findChild<QWidget*>("AboutCopyrightWidget", Qt::FindDirectChildrenOnly);
}

QPushButton* button(const AboutWidget& box, const char* name)
{
    return box.findChild<QPushButton*>(name);
}

// Returns the first visible top-level window that is not in `before`. The order of Qt's list is
// not defined, so the answer is certain only when a single window has opened since topLevels() was
// called.
QWidget* newestTopLevel(const QSet<QWidget*>& before)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!before.contains(w) && w->isVisible())
            return w;
    }
    return nullptr;
}

// JSON written with single quotes.
QByteArray json(const char* text)
{
    // Every single quote is replaced, so a value in the text cannot hold an apostrophe.
    return QByteArray(text).replace('\'', '"');
}

QSet<QWidget*> topLevels()
{
    // The list is kept in a local so that begin and end belong to the same container; two calls
    // would give iterators of two different lists.
    const QWidgetList list = QApplication::topLevelWidgets();
    return QSet<QWidget*>(list.begin(), list.end());
}

} // namespace

// The tests share one temporary configuration folder and one ProgramData. Each test or data row
// writes the about file it needs before it makes its box, and cleanup() takes the files away
// again, so no row sees the data of another.
class AboutWidgetTest : public QObject
{
    Q_OBJECT

private:
    // Declared before `data`, so it is destroyed after it and the folder outlives the object that
    // was set up from it.
    QTemporaryDir tmp;
    std::unique_ptr<ProgramData> data;

    // Writes the configuration folder's about file for the current language.
    void writeOverride(const QByteArray& text, const char* name = "about_eng.json")
    {
        // The default name is the English file whatever language is set. A failed QVERIFY here
        // marks the test as failed but returns only from this helper.
        QFile file(tmp.filePath(QStringLiteral("configs/") + name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    void removeOverrides()
    {
        // Removing a file that is not there merely returns false, so this works after tests that
        // wrote one file, both or none.
        QFile::remove(tmp.filePath("configs/about_eng.json"));
        QFile::remove(tmp.filePath("configs/about_rus.json"));
    }

private slots:
    void initTestCase()
    {
        initTerrantResources();
        // The overrides go into this copy, so the demo folder in the sources stays as it is.
        // builtInData() runs before any cleanup() and needs the copy to hold no about_eng.json.
        QVERIFY(copyTree(sourcePath("/demo/configs"), tmp.filePath("configs")));
        data = std::make_unique<ProgramData>(tmp.filePath("bin"));
        data->readConfiguration(tmp.filePath("configs/config.ini"));
        // writeOverride() writes to this folder, so the other tests would prove nothing if the
        // program looked for its configuration elsewhere.
        QCOMPARE(data->getProgramConfigDirPath(), QDir(tmp.filePath("configs")).absolutePath());
    }

    void cleanup()
    {
        removeOverrides();
        // Language 0 goes with about_eng.json and 1 with about_rus.json; a test that switched must
        // not leave its choice to the next.
        data->getLocale()->setLanguage(0);
    }

    void builtInData()
    {
        QCOMPARE(AboutWidget::dataFilePath(data.get(), terrantAboutSource()), QString(":/RC/other/about_eng.json"));
        AboutWidget box(data.get(), terrantAboutSource(), nullptr);
        QCOMPARE(label(box, "AboutNameLabel"), QString("Terrant"));
        QVERIFY(copyrightArea(box)->isHidden());
        const QList<QPushButton*> tools = toolButtons(box);
        // Four tools from the data plus the "RREE" button, which comes last and has no text.
        QCOMPARE(tools.size(), 5);
        QStringList texts;
        for (QPushButton* b : tools)
            texts << b->objectName() + ":" + b->text();
        QCOMPARE(texts, (QStringList{"AboutToolButton:Terrant UI (1.0.0)", "AboutToolButton:Varlo (2.48.71)",
                                     "AboutToolButton:Tesmor (1.0.0)", "AboutToolButton:Quilda (1.0.0)",
                                     "RREE:"}));
        QCOMPARE(box.width(), 450);
        QVERIFY(box.windowFlags() & Qt::Dialog);
        // A tool button shows its own box, filled from its entry.
        box.show();
        QTest::mouseClick(tools[1], Qt::LeftButton);
        AboutWidget* varlo = box.toolBox(tools[1]);
        QVERIFY(varlo && varlo->isVisible());
        QCOMPARE(label(*varlo, "AboutNameLabel"), QString("Varlo"));
        QCOMPARE(toolButtons(*varlo).size(), 1);   // only its hidden button
    }

    void russianReadsItsOwnFile()
    {
        // Both files exist at once with different names, so each result shows that the language
        // chose the file. The language has to be set before the box is made.
        writeOverride(json("{'name': 'RU'}"), "about_rus.json");
        writeOverride(json("{'name': 'EN'}"), "about_eng.json");
        data->getLocale()->setLanguage(1);
        AboutWidget russian(data.get(), terrantAboutSource(), nullptr);
        QCOMPARE(label(russian, "AboutNameLabel"), QString("RU"));
        data->getLocale()->setLanguage(0);
        AboutWidget english(data.get(), terrantAboutSource(), nullptr);
        QCOMPARE(label(english, "AboutNameLabel"), QString("EN"));
    }

    void fixtures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("copyrightShown");
        QTest::addColumn<QString>("copyright");
        QTest::addColumn<QString>("copyrightInfo");
        QTest::addColumn<bool>("mailEnabled");
        QTest::addColumn<bool>("siteEnabled");
        QTest::addColumn<QStringList>("buttons");

        QTest::newRow("name as a number") << (json("{'name': 42}")) << "(none)" << false << "\u00A9" << ""
                                          << false << false << QStringList{"RREE:"};
        // The C++ literal leaves two backslashes before the n, JSON reads them as one, and the box
        // has to turn that backslash and n into a line break.
        QTest::newRow("copyright info with backslash n")
            << (json("{'name': 'P', 'copyright': 'ACME', 'copyright_info': 'a\\\\nb'}")) << "P" << true
            << "\u00A9ACME" << "a\nb" << false << false << QStringList{"RREE:"};
        QTest::newRow("teams only") << (json("{'name': 'P', 'teams': [{'name': 'T'}]}")) << "P" << true
                                    << "\u00A9" << "" << false << false << QStringList{"RREE:"};
        QTest::newRow("mail and site") << (json("{'mail': 'x@y', 'site': 'http://s'}")) << "(none)" << true
                                       << "\u00A9" << "" << true << true << QStringList{"RREE:"};
        QTest::newRow("tools with and without version")
            << (json("{'name': 'P', 'tools': [{'name': 'A', 'version': '2'}, {'name': 'B'}, 7]}")) << "P"
            << false << "\u00A9" << "" << false << false
            << QStringList{"AboutToolButton:A (2)", "AboutToolButton:B", "AboutToolButton:", "RREE:"};
        QTest::newRow("wrong types") << (json("{'name': null, 'tools': {'name': 'A'}, 'teams': 'x'}"))
                                     << "(none)" << false << "\u00A9" << "" << false << false
                                     << QStringList{"RREE:"};
    }

    void fixtures()
    {
        // This local hides the json() function for the rest of the test.
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        QFETCH(bool, copyrightShown);
        QFETCH(QString, copyright);
        QFETCH(QString, copyrightInfo);
        QFETCH(bool, mailEnabled);
        QFETCH(bool, siteEnabled);
        QFETCH(QStringList, buttons);

        writeOverride(json);
        AboutWidget box(data.get(), terrantAboutSource(), nullptr);
        QCOMPARE(label(box, "AboutNameLabel"), name);
        // The box is never shown here, so isVisible() would be false for everything in it;
        // isHidden() tells whether the area itself was hidden.
        QCOMPARE(!copyrightArea(box)->isHidden(), copyrightShown);
        QCOMPARE(label(box, "AboutCopyrightLabel"), copyright);
        QCOMPARE(label(box, "AboutCopyrightInfoLabel"), copyrightInfo);
        QCOMPARE(button(box, "AboutMailButton")->isEnabled(), mailEnabled);
        QCOMPARE(button(box, "AboutSiteButton")->isEnabled(), siteEnabled);
        QVERIFY(button(box, "AboutTeamButton")->isEnabled());
        QStringList texts;
        for (QPushButton* b : toolButtons(box))
            texts << b->objectName() + ":" + b->text();
        QCOMPARE(texts, buttons);
    }

    void nestedToolsNest()
    {
        writeOverride(json("{'name': 'P', 'tools': [{'name': 'A', 'tools': [{'name': 'A1'}, {'name': 'A2'}]}]}"));
        AboutWidget box(data.get(), terrantAboutSource(), nullptr);
        // Tool A and "RREE": A1 and A2 belong to A's own box, which toolBox() gives here without a
        // click.
        QCOMPARE(toolButtons(box).size(), 2);
        AboutWidget* a = box.toolBox(toolButtons(box).first());
        QVERIFY(a);
        QStringList texts;
        for (QPushButton* b : toolButtons(*a))
            texts << b->objectName() + ":" + b->text();
        QCOMPARE(texts, (QStringList{"AboutToolButton:A1", "AboutToolButton:A2", "RREE:"}));
    }

    void brokenOverrideLeavesTheBoxUnfilled_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("{\"name\": \"Terrant\",");
        // The length is passed because the data starts with a zero byte; without it the array
        // would end there and repeat the "empty" row.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{}", 5);
    }

    void brokenOverrideLeavesTheBoxUnfilled()
    {
        QFETCH(QByteArray, json);
        writeOverride(json);
        // A broken file is still the one chosen; the box does not fall back to the built-in data.
        QVERIFY(AboutWidget::dataFilePath(data.get(), terrantAboutSource()).endsWith("configs/about_eng.json"));
        AboutWidget box(data.get(), terrantAboutSource(), nullptr);
        QCOMPARE(label(box, "AboutNameLabel"), QString());
        QVERIFY(toolButtons(box).isEmpty());
        QVERIFY(!copyrightArea(box)->isHidden());
        QVERIFY(button(box, "AboutMailButton")->isEnabled());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
    }

    void contactButtonsOpenTheirAddresses()
    {
        writeOverride(json("{'mail': 'x@y', 'site': 'example.org/page'}"));
        ScriptedDialogs dialogs;
        // One answer for each address expected to open. The third click must ask for nothing, so
        // the count is checked after all the clicks.
        dialogs.answers << DialogAnswer() << DialogAnswer(); // the desktop opens both
        AboutWidget box(data.get(), terrantAboutSource(), nullptr);
        box.show();
        QTest::mouseClick(button(box, "AboutMailButton"), Qt::LeftButton);

        QTest::mouseClick(button(box, "AboutSiteButton"), Qt::LeftButton);
        QTest::mouseClick(button(box, "RREE"), Qt::LeftButton);   // leads nowhere
        QCOMPARE(dialogs.requests.size(), 2);
        QCOMPARE(dialogs.requests[0].kind, DialogRequest::OpenUrl);
        QCOMPARE(dialogs.requests[0].url, QUrl("mailto:x@y"));
        // The address has no scheme and is expected to be passed on without one.
        QCOMPARE(dialogs.requests[1].url, QUrl("example.org/page", QUrl::TolerantMode));
    }

    void teamsAndDevelopers()
    {
        writeOverride(json("{'name': 'P', 'teams': [{'name': 'Core', 'devs': [{'name': 'Ann', 'position': 'Lead'}, {'name': 'Bob'}]}, {'name': 'Tools'}]}"));
        AboutWidget box(data.get(), terrantAboutSource(), nullptr);
        box.show();
        // Taken right before the click, so that the teams window is the only new one.
        QSet<QWidget*> before = topLevels();
        QTest::mouseClick(button(box, "AboutTeamButton"), Qt::LeftButton);
        QWidget* teams = newestTopLevel(before);
        QVERIFY(teams);
        QVERIFY(teams->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(teams->findChild<QLabel*>() && teams->findChildren<QLabel*>().first()->text() == "Developer Teams");
        const QList<TeamButton*> teamButtons = teams->findChildren<TeamButton*>();
        QCOMPARE(teamButtons.size(), 2);
        QCOMPARE(teamButtons[0]->data().name, QString("Core"));

        // A press on the team's name label reaches the button once.
        QSignalSpy spy(teamButtons[0], &AboutCardButton::clicked);
        // Taken again now that the teams window is open; with the old set that window could be
        // returned instead of the developers' one.
        before = topLevels();
        QLabel* name = teamButtons[0]->findChildren<QLabel*>().last();
        // There is no release: the press alone must emit clicked and open the next window before
        // the call returns.
        QTest::mousePress(name, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QWidget* devs = newestTopLevel(before);
        QVERIFY(devs);
        QCOMPARE(devs->findChildren<QLabel*>().first()->text(), QString("Core Developers"));
        const QList<DevButton*> devButtons = devs->findChildren<DevButton*>();
        QCOMPARE(devButtons.size(), 2);
        QCOMPARE(devButtons[0]->data().position, QString("Lead"));
        // The teams window deletes itself on close, but Qt defers that to the event loop, so
        // `devs` can still be closed after it.
        teams->close();
        devs->close();
    }
};

// Creates the QApplication that the widgets need before any test runs.
QTEST_MAIN(AboutWidgetTest)
#include "tst_aboutWidget.moc"
