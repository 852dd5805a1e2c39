#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The table of every fixed UI text of the windowed programs: one member per
// text, grouped in one structure per window or group of windows, filled with
// the English set (language 0) or the Russian set (language 1).
//
// The texts live in LocaleData/<StructureName>.def, one line per member:
//   LOC_TEXT(member, English, Russian)
//   LOC_TEXT_EN(member, English)            English in both languages
//   LOC_TEXT_NONE(member)                   set by neither language (empty)
//   LOC_LIST(member, (English items), (Russian items))
//   LOC_LIST_EN(member, (English items))    English in both languages
// The same files declare the members below, so the declaration order is the
// order of the data files.

#define LOC_TEXT(name, en, ru) QString name;
#define LOC_TEXT_EN(name, en) QString name;
#define LOC_TEXT_NONE(name) QString name;
#define LOC_LIST(name, en, ru) QStringList name;
#define LOC_LIST_EN(name, en) QStringList name;

struct LocaleMessages {
#include "locale/LocaleData/LocaleMessages.def"
};

struct LocaleStandartButtons {
#include "locale/LocaleData/LocaleStandartButtons.def"
};

struct LocaleMainWindow_MenuesAndActions {
#include "locale/LocaleData/LocaleMainWindow_MenuesAndActions.def"
};

struct LocaleMainWindow_CircuitStructureDock {
#include "locale/LocaleData/LocaleMainWindow_CircuitStructureDock.def"
};

struct LocaleMainWindow_WiresDock {
#include "locale/LocaleData/LocaleMainWindow_WiresDock.def"
};

struct LocaleMainWindow_ProjectExplorerDoc {
#include "locale/LocaleData/LocaleMainWindow_ProjectExplorerDoc.def"
};

struct LocaleMainWindow_ProjectDock {
#include "locale/LocaleData/LocaleMainWindow_ProjectDock.def"
};

struct LocaleMainWindow_HierarchyDock {
#include "locale/LocaleData/LocaleMainWindow_HierarchyDock.def"
};

struct LocaleMainWindow_LibariesDock {
#include "locale/LocaleData/LocaleMainWindow_LibariesDock.def"
};

struct LocaleMainWindow_ConsoleDoc {
#include "locale/LocaleData/LocaleMainWindow_ConsoleDoc.def"
};

struct LocaleMainWindow_StatusBarMessages {
};

struct LocaleMainWindow_FindTool {
#include "locale/LocaleData/LocaleMainWindow_FindTool.def"
};

struct LocaleMainWindow_ConsoleMessages {
#include "locale/LocaleData/LocaleMainWindow_ConsoleMessages.def"
};

struct LocaleMainWindow_InfoWindow {
#include "locale/LocaleData/LocaleMainWindow_InfoWindow.def"
};

struct LocaleMainWindow_ScreenshotWidget {
#include "locale/LocaleData/LocaleMainWindow_ScreenshotWidget.def"
};

struct LocaleMainWindow_OpenFilesWidget {
#include "locale/LocaleData/LocaleMainWindow_OpenFilesWidget.def"
};

struct LocaleMainWindow_StylesheetWindow {
#include "locale/LocaleData/LocaleMainWindow_StylesheetWindow.def"
};

struct LocaleWorkspace {
#include "locale/LocaleData/LocaleWorkspace.def"
};

// The main window's own texts (LocaleData/LocaleMainWindow.def) around its
// panels' structures.
struct LocaleMainWindow {
    QString Header;
    LocaleMainWindow_MenuesAndActions menuesAndActions;
    LocaleMainWindow_CircuitStructureDock circuitStructureDock;
    LocaleMainWindow_WiresDock wiresDock;
    LocaleMainWindow_ProjectExplorerDoc projectExplorerDock;
    LocaleMainWindow_ProjectDock projectDock;
    LocaleMainWindow_HierarchyDock hierarchyDock;
    LocaleMainWindow_LibariesDock librariesDock;
    LocaleMainWindow_ConsoleDoc consoleDoc;
    LocaleMainWindow_StatusBarMessages statusMessages;
    LocaleMainWindow_FindTool findTool;
    LocaleMainWindow_ConsoleMessages consoleMessages;
    LocaleMainWindow_InfoWindow infoWindow;
    LocaleMainWindow_ScreenshotWidget screenshotWidget;
    LocaleMainWindow_OpenFilesWidget openFilesWidget;
    LocaleMainWindow_StylesheetWindow stylesheetWindow;
    LocaleWorkspace workspace;
    QString about;
    QString aboutHeader;
};

struct LocaleStartWidget {
#include "locale/LocaleData/LocaleStartWidget.def"
};

struct LocaleProjectWizard {
#include "locale/LocaleData/LocaleProjectWizard.def"
};

struct LocaleChipSettings {
#include "locale/LocaleData/LocaleChipSettings.def"
};

struct LocaleChipInfo {
#include "locale/LocaleData/LocaleChipInfo.def"
};

struct LocaleRunSettings {
#include "locale/LocaleData/LocaleRunSettings.def"
};

struct LocaleAllSettings {
#include "locale/LocaleData/LocaleAllSettings.def"
};

struct LocaleExternalTool {
#include "locale/LocaleData/LocaleExternalTool.def"
};

struct LocalePinPlannerSettings {
#include "locale/LocaleData/LocalePinPlannerSettings.def"
};

struct LocaleIcarusSettings {
#include "locale/LocaleData/LocaleIcarusSettings.def"
};

struct LocaleAnalyzerSettings {
#include "locale/LocaleData/LocaleAnalyzerSettings.def"
};

struct LocaleGhdlSettings {
#include "locale/LocaleData/LocaleGhdlSettings.def"
};

struct LocaleToolsSettings {
#include "locale/LocaleData/LocaleToolsSettings.def"
};

struct LocaleBlockWizard {
#include "locale/LocaleData/LocaleBlockWizard.def"
};

struct LocalePreferencesWindow {
#include "locale/LocaleData/LocalePreferencesWindow.def"
};

struct LocaleSdcEditor {
#include "locale/LocaleData/LocaleSdcEditor.def"
};

struct LocaleLegend {
#include "locale/LocaleData/LocaleLegend.def"
};

struct LocaleRecovery {
#include "locale/LocaleData/LocaleRecovery.def"
};

#undef LOC_TEXT
#undef LOC_TEXT_EN
#undef LOC_TEXT_NONE
#undef LOC_LIST
#undef LOC_LIST_EN

class Locale;

// One text member of the table with both of its texts, for applying a
// language and for walking the table.
struct LocaleMember {
    enum Sets { NoSet, EnglishSet, BothSets }; // which language sets assign it

    const char *path;                // "mainWindow.consoleDoc.Label"
    Sets sets;
    QString *(*text)(Locale &);      // string members, else null
    QStringList *(*list)(Locale &);  // list members, else null
    const char *english;             // UTF-8; string members
    const char *russian;             // UTF-8; null unless sets is BothSets
    QStringList (*englishList)();    // list members
    QStringList (*russianList)();    // null unless sets is BothSets

    bool isList() const { return list != nullptr; }
    bool assignedIn(int lang) const { return sets == BothSets || (sets == EnglishSet && lang == 0); }
};

// A text member that one program fills differently from the shared sets.
struct LocaleOverride {
    const char *path;     // as LocaleMember::path
    const char *english;  // UTF-8
    const char *russian;  // UTF-8
};

class Locale {
    int language = 0;
    std::vector<LocaleOverride> overrides;

public:
    LocaleMessages messages;
    LocaleStandartButtons buttons;
    LocaleMainWindow mainWindow;
    LocaleStartWidget startWidget;
    LocaleProjectWizard projectWizard;
    LocaleChipSettings chipSettings;
    LocaleChipInfo chipInfo;
    LocaleRunSettings runSettings;
    LocaleAllSettings allSettings;
    LocaleExternalTool externalTool;
    LocalePinPlannerSettings pinPlannerSettings;
    LocaleIcarusSettings icarusSettings;
    LocaleAnalyzerSettings analyzerSettings;
    LocaleGhdlSettings ghdlSettings;
    LocaleToolsSettings toolsSettings;
    LocaleBlockWizard blockWizard;
    LocalePreferencesWindow preferencesWindow;
    LocaleSdcEditor sdcEditor;
    LocaleLegend legend;
    LocaleRecovery recovery;

    // Starts with the English set.
    Locale();
    // The shared sets with `programTexts` replacing their members in both
    // languages; starts with the English set.
    explicit Locale(std::vector<LocaleOverride> programTexts);

    // 0 English, 1 Russian.
    int currentLanguage() const;

    // 0 applies the English set, 1 the Russian set; any other value changes
    // nothing.
    void setLanguage(int lang);

    // Every text member, grouped by structure, each group in declaration order.
    static const std::vector<LocaleMember> &members();

private:
    void setEnglish();
    void setRussian();
    void apply(int lang);
};
