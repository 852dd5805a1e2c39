#include "locale/Locale.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

// Readable failure output for texts.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A member's current value as a list: one item for a string member.
QStringList valueOf(Locale &locale, const LocaleMember &m)
{
    return m.isList() ? *m.list(locale) : QStringList{*m.text(locale)};
}

std::vector<QStringList> snapshot(Locale &locale)
{
    std::vector<QStringList> values;
    for (const LocaleMember &m : Locale::members())
        values.push_back(valueOf(locale, m));
    return values;
}

std::string structureOf(const LocaleMember &m)
{
    std::string path = m.path;
    return path.substr(0, path.rfind('.'));
}

std::string nameOf(const LocaleMember &m)
{
    std::string path = m.path;
    return path.substr(path.rfind('.') + 1);
}

QSet<QString> placeholders(const QString &text)
{
    QSet<QString> found;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("%(\\d+)")).globalMatch(text);
    while (it.hasNext())
        found.insert(it.next().captured(0));
    return found;
}

// Markup and control characters a translation must keep.
std::map<QString, int> markup(const QString &text)
{
    std::map<QString, int> counts;
    for (const char *token : {"<br>", "<b>", "</b>", "\n", "\t", "\""})
        counts[QString::fromUtf8(token)] = text.count(QString::fromUtf8(token));
    return counts;
}

QString leadingBlanks(const QString &text)
{
    int n = 0;
    while (n < text.size() && text.at(n).isSpace())
        ++n;
    return text.left(n);
}

QString trailingBlanks(const QString &text)
{
    int n = 0;
    while (n < text.size() && text.at(text.size() - 1 - n).isSpace())
        ++n;
    return text.right(n);
}

const std::set<std::string> kSetByNeither = {
    "mainWindow.menuesAndActions.Tools_KLayout",
    "mainWindow.menuesAndActions.Tools_Ovrim",
    "mainWindow.menuesAndActions.Tools_Varlo",
    "mainWindow.menuesAndActions.Tools_GTKWave",
    "mainWindow.menuesAndActions.Tools_PlotGraph",
    "mainWindow.menuesAndActions.Context_Modules_OpenConfiguration",
    "mainWindow.about",
    "pinPlannerSettings.HeaderLabel",
};

const std::set<std::string> kEnglishOnly = {
    "buttons.RefBtn",
    "sdcEditor.openReference",
    "sdcEditor.transitList",
    "sdcEditor.setupholdList",
    "sdcEditor.risefallList",
    "sdcEditor.riseFallDelayList",
    "sdcEditor.startEndList",
    "sdcEditor.minMaxList",
    "sdcEditor.earlyLateList",
    "sdcEditor.transitionUncertainty1",
    "sdcEditor.transitionUncertainty2",
};

const std::set<std::string> kEmptyInBoth = {
    "mainWindow.consoleMessages.PathTo1IsUnset1",
    "mainWindow.consoleMessages.ToolWithThisPathNotExists1",
    "mainWindow.consoleMessages.Starting1",
    "mainWindow.consoleMessages.Call1",
    "mainWindow.consoleMessages.CannotBeStarted12",
    "mainWindow.consoleMessages.ThereIsNoCurrentScript1",
    "mainWindow.consoleMessages.ErrorsAndWarnings12",
    "mainWindow.infoWindow.Header",
};

const std::set<std::string> kSameInBoth = {
    "mainWindow.Header",
    "mainWindow.menuesAndActions.Tools_PinPlanner",
    "mainWindow.menuesAndActions.Preferences_WorkMode_PinPlanner",
    "mainWindow.menuesAndActions.Tools_Icarus",
    "mainWindow.menuesAndActions.Tools_Ghdl",
    "mainWindow.menuesAndActions.Tools_Cvc",
    "mainWindow.findTool.PlaceholderText",
    "mainWindow.consoleMessages.Info_Ok",
};

} // namespace

TEST(Locale, TableHoldsEveryStructureWithItsMemberCounts)
{
    // structure -> {strings, lists}
    const std::map<std::string, std::pair<int, int>> expected = {
        {"messages", {246, 0}}, // 132 historical texts, the unreadable-history message, the editor's two,
                                // the eleven of unreadable files and refused project files, the three
                                // of an unreachable project folder, a save over a change and an outside
                                // file, a reload over unsaved edits (tabs), the nine of damaged installation
                                // and settings files, the
                                // fourteen of damaged, foreign-encoded and cut HDL netlist files, the
                                // two of a project file changed on disk or unable to hold a value, and
                                // the six of the shared files' lock, the eight of what stands in
                                // its place, Varlo's refusal of a circuit file that makes no
                                // instance, a save whose folder was not synced, and the eighteen
                                // of a save stopped while it wrote in place, the question about
                                // files outside the project folder, the close question's two
                                // (in place of one), the ten of Remove project keeping what
                                // is not the project's, the three of a file changed on disk
                                // (SDC editor, Varlo's exports, user-cell file), the user-cell
                                // file not read again and the four of a project folder that is
                                // gone, unreachable or changed since Remove project asked;
                                // Varlo's two before unsaved placement work goes (a work-mode
                                // switch, the program's end); the three of a project open in
                                // another Terrant or another project's file unread; the outside
                                // question with tabs and its tab mark, the bar of a changed file
                                // over edits, the stub library changed outside; the eight more of
                                // marks read through another name or left unresolved and a writer
                                // waited for; the entries a stopped removal left aside; the six of
                                // Remove project's sources, projects out of reach and open states
                                // that cannot be told; the refusal while a console command runs
        {"buttons", {39, 0}}, // with the two of the backup-folder question, Save over it and the
                              // two of the outside files' question
        {"mainWindow", {3, 0}},
        {"mainWindow.menuesAndActions", {141, 0}},
        {"mainWindow.circuitStructureDock", {7, 0}},
        {"mainWindow.wiresDock", {2, 0}},
        {"mainWindow.projectExplorerDock", {5, 0}},
        {"mainWindow.projectDock", {8, 0}},
        {"mainWindow.hierarchyDock", {5, 0}}, // with the note of a chain deeper than the panel shows and the
                                               // header while it is being read
        {"mainWindow.librariesDock", {6, 0}},  // with the header while it is being read
        {"mainWindow.consoleDoc", {14, 0}},
        {"mainWindow.findTool", {11, 0}},
        {"mainWindow.consoleMessages", {15, 0}},
        {"mainWindow.infoWindow", {14, 0}},
        {"mainWindow.screenshotWidget", {12, 0}},
        {"mainWindow.openFilesWidget", {7, 0}},
        {"mainWindow.stylesheetWindow", {6, 0}},
        {"mainWindow.workspace", {1, 0}},
        {"startWidget", {15, 0}}, // with Remove them too
        {"projectWizard", {17, 0}},
        {"chipSettings", {13, 0}},
        {"chipInfo", {4, 0}},
        {"runSettings", {12, 0}},
        {"allSettings", {7, 0}},
        {"externalTool", {1, 0}},
        {"pinPlannerSettings", {9, 0}},
        {"icarusSettings", {11, 0}},
        {"analyzerSettings", {2, 0}},
        {"ghdlSettings", {1, 0}},
        {"toolsSettings", {5, 0}},
        {"blockWizard", {16, 0}},
        {"preferencesWindow", {15, 0}},
        {"sdcEditor", {85, 20}},
        {"legend", {3, 0}},
        {"recovery", {22, 0}}, // the recovery copies: their question, names, failures
    };
    std::map<std::string, std::pair<int, int>> counted;
    std::set<std::string> paths;
    std::set<const void *> addresses;
    Locale locale;
    for (const LocaleMember &m : Locale::members()) {
        auto &c = counted[structureOf(m)];
        (m.isList() ? c.second : c.first)++;
        EXPECT_TRUE(paths.insert(m.path).second) << "listed twice: " << m.path;
        const void *address = m.isList() ? static_cast<const void *>(m.list(locale))
                                         : static_cast<const void *>(m.text(locale));
        EXPECT_TRUE(addresses.insert(address).second) << "shares its storage: " << m.path;
        EXPECT_EQ(m.isList(), m.text == nullptr) << m.path;
    }
    EXPECT_EQ(counted, expected);
    EXPECT_EQ(Locale::members().size(), 800u);
    EXPECT_TRUE(std::is_empty<LocaleMainWindow_StatusBarMessages>::value);
}

TEST(Locale, LanguageSetsCoverWhatTheyShould)
{
    std::set<std::string> neither, englishOnly;
    for (const LocaleMember &m : Locale::members()) {
        if (m.sets == LocaleMember::NoSet)
            neither.insert(m.path);
        else if (m.sets == LocaleMember::EnglishSet)
            englishOnly.insert(m.path);
    }
    EXPECT_EQ(neither, kSetByNeither);
    EXPECT_EQ(englishOnly, kEnglishOnly);

    // Only the members set by neither language and those empty in both are
    // empty, in either language.
    Locale locale;
    for (int lang : {0, 1}) {
        locale.setLanguage(lang);
        std::set<std::string> empty;
        for (const LocaleMember &m : Locale::members()) {
            const QStringList value = valueOf(locale, m);
            if (value.isEmpty() || (!m.isList() && value.first().isEmpty()))
                empty.insert(m.path);
        }
        std::set<std::string> expected = kSetByNeither;
        expected.insert(kEmptyInBoth.begin(), kEmptyInBoth.end());
        EXPECT_EQ(empty, expected) << "language " << lang;
    }
}

// Every translated member keeps the placeholders, markup, quotes, line
// breaks, tabs, edge blanks and list length of its English text; only the
// members meant to read the same in both languages do.
TEST(Locale, RussianTextsMatchTheirEnglishOnes)
{
    Locale locale;
    const std::vector<QStringList> english = snapshot(locale);
    locale.setLanguage(1);
    const std::vector<QStringList> russian = snapshot(locale);

    std::set<std::string> same;
    const auto &members = Locale::members();
    for (size_t i = 0; i < members.size(); ++i) {
        const LocaleMember &m = members[i];
        if (m.sets != LocaleMember::BothSets)
            continue;
        SCOPED_TRACE(m.path);
        const QStringList &en = english[i];
        const QStringList &ru = russian[i];
        ASSERT_EQ(en.size(), ru.size());
        for (int k = 0; k < en.size(); ++k) {
            EXPECT_EQ(placeholders(en[k]), placeholders(ru[k])) << ru[k].toStdString();
            EXPECT_EQ(markup(en[k]), markup(ru[k])) << ru[k].toStdString();
            EXPECT_EQ(leadingBlanks(en[k]), leadingBlanks(ru[k])) << ru[k].toStdString();
            EXPECT_EQ(trailingBlanks(en[k]), trailingBlanks(ru[k])) << ru[k].toStdString();
            EXPECT_EQ(en[k].isEmpty(), ru[k].isEmpty()) << k;
        }
        if (en == ru && !en.join(QString()).isEmpty())
            same.insert(m.path);
    }
    EXPECT_EQ(same, kSameInBoth);
}

TEST(Locale, SwitchesLanguageAtRunTime)
{
    Locale locale;
    EXPECT_EQ(locale.currentLanguage(), 0);
    EXPECT_EQ(locale.messages.Error, "Error");
    const std::vector<QStringList> english = snapshot(locale);

    locale.setLanguage(1);
    EXPECT_EQ(locale.currentLanguage(), 1);
    EXPECT_EQ(locale.messages.Error, QString::fromUtf8("Ошибка"));
    EXPECT_EQ(locale.messages.Warning, QString::fromUtf8("Внимание"));
    EXPECT_EQ(locale.messages.Info, QString::fromUtf8("Сообщение"));
    EXPECT_EQ(locale.messages.Question, QString::fromUtf8("Вопрос"));
    EXPECT_EQ(locale.buttons.Ok, QString::fromUtf8("ОК"));
    EXPECT_EQ(locale.mainWindow.menuesAndActions.Preferences, QString::fromUtf8("Окно"));
    EXPECT_EQ(locale.mainWindow.menuesAndActions.Preferences_Language_English, QString::fromUtf8("Английский"));
    EXPECT_EQ(locale.mainWindow.menuesAndActions.Preferences_Language_Russian, QString::fromUtf8("Русский"));
    EXPECT_EQ(locale.sdcEditor.nS_Procent, (QStringList{QString::fromUtf8("нС"), "%"}));
    EXPECT_EQ(locale.buttons.RefBtn, "Reference Book");
    EXPECT_EQ(locale.sdcEditor.openReference, "REFERENCE");
    EXPECT_EQ(locale.sdcEditor.risefallList, (QStringList{"-rise", "-fall", "rise/fall"}));
    EXPECT_EQ(locale.sdcEditor.transitionUncertainty2, (QStringList{"-to", "-rise_to", "-fall_to", "-to_clock"}));
    const std::vector<QStringList> russian = snapshot(locale);
    const auto &members = Locale::members();
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].sets != LocaleMember::BothSets) {
            EXPECT_EQ(russian[i], english[i]) << members[i].path;
        }
    }

    // Unknown languages change nothing, from either language.
    for (int unknown : {2, -1, 100}) {
        locale.setLanguage(unknown);
        EXPECT_EQ(locale.currentLanguage(), 1);
        EXPECT_TRUE(snapshot(locale) == russian) << unknown;
    }
    locale.setLanguage(0);
    EXPECT_EQ(locale.currentLanguage(), 0);
    EXPECT_TRUE(snapshot(locale) == english);
    EXPECT_EQ(locale.mainWindow.menuesAndActions.Preferences, "Window");
    EXPECT_EQ(locale.mainWindow.consoleDoc.Header, "Output");
    locale.setLanguage(2);
    EXPECT_EQ(locale.currentLanguage(), 0);
    EXPECT_TRUE(snapshot(locale) == english);

    // A member neither set assigns keeps what it holds.
    locale.mainWindow.about = "kept";
    locale.setLanguage(1);
    locale.setLanguage(0);
    EXPECT_EQ(locale.mainWindow.about, "kept");
}

TEST(Locale, SignificantBlanksAreKeptByteForByte)
{
    Locale locale;
    const auto &cm = locale.mainWindow.consoleMessages;
    EXPECT_EQ(locale.mainWindow.consoleDoc.Label.toUtf8(), QByteArray(" Current window:"));
    EXPECT_EQ(locale.mainWindow.menuesAndActions.View_Interface_ProjectExplorerDock.toUtf8(),
              QByteArray("Project Directory Explorer "));
    EXPECT_EQ(cm.Info_Ok.toUtf8(), QByteArray("   Info: \t [OK]"));
    EXPECT_EQ(cm.Info_MappingInstance1ToCell2.toUtf8(), QByteArray("   Info: mapping instance %1 to cell %2..."));
    EXPECT_EQ(cm.Error_Instance1CantBePlacedInCell2DifferentCellsTypes.toUtf8(),
              QByteArray("  Error: \t Instance %1 can't be placed in cell %2. Different cells types"));
    EXPECT_EQ(locale.buttons.Back.toUtf8(), QByteArray("< Back"));
    EXPECT_EQ(locale.sdcEditor.networkLatency.toUtf8(), QByteArray("Delay value include\n network latencty"));

    locale.setLanguage(1);
    EXPECT_EQ(cm.Info_Ok.toUtf8(), QByteArray("   Info: \t [OK]"));
    EXPECT_EQ(cm.Info_UnmappingOldInstance1FromCurrentCell2.toUtf8(),
              QByteArray("   Info: \t Освобождение текущей ячейки %2 от элемента %1"));
    EXPECT_EQ(cm.Warning_Instance1HaveBeenReplacedByInstance2InCell3.toUtf8(),
              QByteArray("Warning: \t Элемент %1 был замещен элементом %2 в ячейке %3"));
    EXPECT_EQ(cm.Error_Instance1CantBePlacedInCell2DifferentCellsTypes.toUtf8(),
              QByteArray("  Error: \t Элемент %1 не может быть разщмещен в ячейку %2. Различные типы ячеек."));
    EXPECT_EQ(locale.mainWindow.Header.toUtf8(), QByteArray("Terrant: %1"));
    EXPECT_TRUE(locale.mainWindow.consoleDoc.Label.startsWith(' '));
    EXPECT_TRUE(locale.mainWindow.menuesAndActions.View_Interface_ProjectExplorerDock.endsWith(' '));

    // The placement lines keep their English kind word, right-aligned to
    // eight characters, in both languages.
    for (int lang : {0, 1}) {
        locale.setLanguage(lang);
        for (const LocaleMember &m : Locale::members()) {
            if (structureOf(m) != "mainWindow.consoleMessages" || kEmptyInBoth.count(m.path))
                continue;
            const QString text = *m.text(locale);
            const std::string name = nameOf(m);
            const char *kind = name.rfind("Info_", 0) == 0 ? "   Info:"
                               : name.rfind("Warning_", 0) == 0 ? "Warning:"
                                                                : "  Error:";
            EXPECT_TRUE(text.startsWith(QLatin1String(kind))) << m.path << " " << lang;
            if (name != "Info_MappingInstance1ToCell2") {
                EXPECT_EQ(text.mid(8, 3), QString(" \t ")) << m.path << " " << lang;
            }
        }
    }
}

TEST(Locale, FilledMessagesReadAsIntended)
{
    Locale locale;
    for (int lang : {0, 1}) {
        locale.setLanguage(lang);
        const QString used = locale.messages.Error_123ModuleName3IsAlreadyUsed.arg("top.v", "top", "u_core");
        EXPECT_EQ(used.count("'u_core'"), 2) << used.toStdString();
        EXPECT_TRUE(used.startsWith("top.v: ")) << used.toStdString();

        const QString run = locale.messages.ErrorWhileExecuting1ErrorCode2Errors3Warnings4.arg("yosys").arg(3).arg(7).arg(11);
        const QStringList lines = run.split("<br>");
        ASSERT_EQ(lines.size(), 4) << run.toStdString();
        EXPECT_TRUE(lines[0].contains("yosys"));
        EXPECT_TRUE(lines[1].endsWith(": 3"));
        EXPECT_TRUE(lines[2].endsWith(": 7"));
        EXPECT_TRUE(lines[3].endsWith(": 11"));

        // Messages that explain the buttons of their box name them as the
        // buttons read.
        const LocaleStandartButtons &b = locale.buttons;
        const QString dirs = locale.messages.Question_DirectoryContainsOtherDirectories1;
        for (const QString &caption : {b.OnlyThisDir, b.Recursively, b.Cancel})
            EXPECT_TRUE(dirs.contains("<b>" + caption + "</b>")) << caption.toStdString();
        const QString mapped = locale.messages.Question_1InstancesAlreadyMappedWhatYouWantToDo;
        for (const QString &caption : {b.Continue, b.ClearAndContinue, b.Cancel})
            EXPECT_TRUE(mapped.contains("<b>'" + caption + "'</b>")) << caption.toStdString();

        const auto &sdc = locale.sdcEditor;
        EXPECT_EQ(sdc.interfaceLabelsFalsePath.size(), 4);
        EXPECT_TRUE(sdc.interfaceLabelsFalsePath.last().isEmpty());
        EXPECT_EQ(sdc.riseFallDelayList, (QStringList{"rise", "fall"}));
        EXPECT_EQ(sdc.souceLatency.count('\n'), 1);
    }
    locale.setLanguage(1);
    EXPECT_EQ(locale.mainWindow.consoleMessages.Info_UnmappingOldInstance1FromCurrentCell2.arg("inst", "cell"),
              QString::fromUtf8("   Info: \t Освобождение текущей ячейки cell от элемента inst"));
}
