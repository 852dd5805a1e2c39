/*
 * Fills the texts of a Locale from one table that the preprocessor builds out of the .def files.
 * Each .def line becomes a LocaleMember holding a dotted path, the language texts and a function
 * that finds the member in a given Locale, so the one static table serves every object. Both
 * constructors and setLanguage end in apply, which walks the table for the chosen language and
 * then lays the program's overrides on top. The header declares the structures from most of the
 * same .def files, so a line added there usually brings both the member and its table entry.
 */
#include "locale/Locale.h"

#include <initializer_list>

namespace {

// The items are taken as UTF-8 bytes, as the single texts are in apply, and keep their order.
QStringList utf8List(std::initializer_list<const char *> items)
{
    QStringList list;
    list.reserve(int(items.size()));
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

} // namespace

// Each data file is read with LOC_AT (the structure's place in the table) and
// LOC_PATH (the same as text) defined.
#define LOC_UNWRAP(...) __VA_ARGS__
// The values must follow the field order of LocaleMember, since the braces initialize by position.
// Adjacent literals join into the path: LOC_PATH "messages" and a member Foo give "messages.Foo".
// The lambda captures nothing, so it converts to a plain function pointer, and the closing comma
// lets .def lines follow one another without separators.
#define LOC_TEXT_ENTRY(name, sets, en, ru)                                                  \
    {LOC_PATH "." #name, LocaleMember::sets, [](Locale &l) { return &l.LOC_AT.name; }, \
     nullptr, en, ru, nullptr, nullptr},
// The counterpart for lists: the text accessor is null and the list accessor set, which is what
// isList() tests. Here en and ru are functions, so a list is built when a language is applied and
// not when the table is.
#define LOC_LIST_ENTRY(name, sets, en, ru)                                                  \
    {LOC_PATH "." #name, LocaleMember::sets, nullptr,                                       \
     [](Locale &l) { return &l.LOC_AT.name; }, nullptr, nullptr, en, ru},

#define LOC_TEXT(name, en, ru) LOC_TEXT_ENTRY(name, BothSets, en, ru)
// With EnglishSet, apply(1) passes the member over, so it keeps the English text the constructor
// gave it.
#define LOC_TEXT_EN(name, en) LOC_TEXT_ENTRY(name, EnglishSet, en, nullptr)
// Neither language writes such a member, but it has a table entry, so an override can still fill
// it by path.
#define LOC_TEXT_NONE(name) LOC_TEXT_ENTRY(name, NoSet, nullptr, nullptr)
// In the .def files the items stand in parentheses, which keeps their commas from splitting the
// macro arguments; LOC_UNWRAP takes the parentheses off again inside the braces.
#define LOC_LIST(name, en, ru) \
    LOC_LIST_ENTRY(name, BothSets, [] { return utf8List({LOC_UNWRAP en}); }, [] { return utf8List({LOC_UNWRAP ru}); })
// The Russian function is null and must not be called; assignedIn(1) is false for this entry,
// which keeps apply away from it.
#define LOC_LIST_EN(name, en) \
    LOC_LIST_ENTRY(name, EnglishSet, [] { return utf8List({LOC_UNWRAP en}); }, nullptr)

// The table is built on the first call and shared from then on. Its order is that of the blocks
// below and, within a block, that of the .def lines.
const std::vector<LocaleMember> &Locale::members()
{
    // LOC_AT and LOC_PATH are expanded where a .def line is used, so each block sets them anew and
    // must undefine them before the next. In the wiresDock block a member X becomes
    // l.mainWindow.wiresDock.X. The two must name the same place: a wrong LOC_AT fails to compile
    // if the member is not there, but a wrong LOC_PATH compiles and makes overrides miss. A new
    // structure needs its own block here, or its members get no text.
    static const std::vector<LocaleMember> table = {
#define LOC_AT messages
#define LOC_PATH "messages"
#include "locale/LocaleData/LocaleMessages.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT buttons
#define LOC_PATH "buttons"
#include "locale/LocaleData/LocaleStandartButtons.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT mainWindow
#define LOC_PATH "mainWindow"
#include "locale/LocaleData/LocaleMainWindow.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT mainWindow.menuesAndActions
#define LOC_PATH "mainWindow.menuesAndActions"
#include "locale/LocaleData/LocaleMainWindow_MenuesAndActions.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT mainWindow.circuitStructureDock
#define LOC_PATH "mainWindow.circuitStructureDock"
#include "locale/LocaleData/LocaleMainWindow_CircuitStructureDock.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT mainWindow.wiresDock
#define LOC_PATH "mainWindow.wiresDock"
#include "locale/LocaleData/LocaleMainWindow_WiresDock.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT mainWindow.projectExplorerDock
#define LOC_PATH "mainWindow.projectExplorerDock"
#include "locale/LocaleData/LocaleMainWindow_ProjectExplorerDoc.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT mainWindow.projectDock
#define LOC_PATH "mainWindow.projectDock"
#include "locale/LocaleData/LocaleMainWindow_ProjectDock.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT mainWindow.hierarchyDock
#define LOC_PATH "mainWindow.hierarchyDock"
#include "locale/LocaleData/LocaleMainWindow_HierarchyDock.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT mainWindow.librariesDock
#define LOC_PATH "mainWindow.librariesDock"
#include "locale/LocaleData/LocaleMainWindow_LibariesDock.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT mainWindow.consoleDoc
#define LOC_PATH "mainWindow.consoleDoc"
#include "locale/LocaleData/LocaleMainWindow_ConsoleDoc.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT mainWindow.findTool
#define LOC_PATH "mainWindow.findTool"
#include "locale/LocaleData/LocaleMainWindow_FindTool.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT mainWindow.consoleMessages
#define LOC_PATH "mainWindow.consoleMessages"
#include "locale/LocaleData/LocaleMainWindow_ConsoleMessages.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT mainWindow.infoWindow
#define LOC_PATH "mainWindow.infoWindow"
#include "locale/LocaleData/LocaleMainWindow_InfoWindow.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT mainWindow.screenshotWidget
#define LOC_PATH "mainWindow.screenshotWidget"
#include "locale/LocaleData/LocaleMainWindow_ScreenshotWidget.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT mainWindow.openFilesWidget
#define LOC_PATH "mainWindow.openFilesWidget"
#include "locale/LocaleData/LocaleMainWindow_OpenFilesWidget.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT mainWindow.stylesheetWindow
#define LOC_PATH "mainWindow.stylesheetWindow"
#include "locale/LocaleData/LocaleMainWindow_StylesheetWindow.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT mainWindow.workspace
#define LOC_PATH "mainWindow.workspace"
#include "locale/LocaleData/LocaleWorkspace.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT startWidget
#define LOC_PATH "startWidget"
#include "locale/LocaleData/LocaleStartWidget.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT projectWizard
#define LOC_PATH "projectWizard"
#include "locale/LocaleData/LocaleProjectWizard.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT chipSettings
#define LOC_PATH "chipSettings"
#include "locale/LocaleData/LocaleChipSettings.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT chipInfo
#define LOC_PATH "chipInfo"
#include "locale/LocaleData/LocaleChipInfo.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT runSettings
#define LOC_PATH "runSettings"
#include "locale/LocaleData/LocaleRunSettings.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT allSettings
#define LOC_PATH "allSettings"
#include "locale/LocaleData/LocaleAllSettings.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT externalTool
#define LOC_PATH "externalTool"
#include "locale/LocaleData/LocaleExternalTool.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT pinPlannerSettings
#define LOC_PATH "pinPlannerSettings"
#include "locale/LocaleData/LocalePinPlannerSettings.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT icarusSettings
#define LOC_PATH "icarusSettings"
#include "locale/LocaleData/LocaleIcarusSettings.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT analyzerSettings
#define LOC_PATH "analyzerSettings"
#include "locale/LocaleData/LocaleAnalyzerSettings.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT ghdlSettings
#define LOC_PATH "ghdlSettings"
#include "locale/LocaleData/LocaleGhdlSettings.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT toolsSettings
#define LOC_PATH "toolsSettings"
#include "locale/LocaleData/LocaleToolsSettings.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT blockWizard
#define LOC_PATH "blockWizard"
#include "locale/LocaleData/LocaleBlockWizard.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT preferencesWindow
#define LOC_PATH "preferencesWindow"
#include "locale/LocaleData/LocalePreferencesWindow.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT sdcEditor
#define LOC_PATH "sdcEditor"
#include "locale/LocaleData/LocaleSdcEditor.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT legend
#define LOC_PATH "legend"
#include "locale/LocaleData/LocaleLegend.def"
#undef LOC_AT
#undef LOC_PATH

#define LOC_AT recovery
#define LOC_PATH "recovery"
#include "locale/LocaleData/LocaleRecovery.def"
#undef LOC_AT
#undef LOC_PATH
    };
    return table;
}

// English has to come first: members with English texts alone are skipped by the Russian set and
// would otherwise start out empty.
Locale::Locale()
{
    setEnglish();
}

// The overrides are moved in before the body runs, because setEnglish already applies them.
Locale::Locale(std::vector<LocaleOverride> programTexts)
    : overrides(std::move(programTexts))
{
    setEnglish();
}

int Locale::currentLanguage() const
{
    return language;
}

// Choosing the current language again is not skipped: it rewrites the assigned members and so
// undoes changes made to them directly.
void Locale::setLanguage(int lang)
{
    if (lang == 0)
        setEnglish();
    else if (lang == 1)
        setRussian();
}

void Locale::setEnglish()
{
    apply(0);
}

void Locale::setRussian()
{
    apply(1);
}

// Members the set does not assign keep what they hold.
void Locale::apply(int lang)
{
    language = lang;
    const bool russian = lang == 1;
    for (const LocaleMember &m : members()) {
        // Also guards the null Russian fields: without it a switch to Russian would call a null
        // russianList or blank a text that exists in English alone.
        if (!m.assignedIn(lang))
            continue;
        if (m.isList())
            *m.list(*this) = russian ? m.russianList() : m.englishList();
        else
            *m.text(*this) = QString::fromUtf8(russian ? m.russian : m.english);
    }
    // Runs after the shared sets, which would otherwise overwrite these texts. It has to be
    // repeated at each language change, as the loop above has just put the shared texts back.
    for (const LocaleOverride &o : overrides) {
        for (const LocaleMember &m : members()) {
            // Paths are compared by content. List members have a null text accessor, so an
            // override naming a list, or a path not in the table, is passed over silently. If two
            // overrides share a path, the later one wins.
            if (m.text && qstrcmp(m.path, o.path) == 0)
                *m.text(*this) = QString::fromUtf8(russian ? o.russian : o.english);
        }
    }
}
