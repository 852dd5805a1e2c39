/*
 * Creates the main window's commands as QAction objects and arranges them in the menu bar and tool
 * bars. The constructor makes the actions with their start states, icons and keys, build() places
 * them, and retranslate() gives them their texts. The constructor leaves most actions without
 * text, so retranslate() is needed before they can be read; menus and tool bars get their
 * translated titles only if it runs after build(). An action shown in several places is one shared
 * object, so a change to its text, icon or enabled state appears in all of them at once.
 */
#include "VarloActions.h"

#include "config/KelProjectChip.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/UserData.h"
#include "resources/ProgramIcons.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// The text follows Qt's key syntax, in which a comma separates strokes: "Ctrl+K, Ctrl+C" would be
// one sequence of two strokes. Alternatives therefore go to setShortcuts() as separate sequences,
// not as one text with a comma.
QKeySequence key(const char* text)
{
    return QKeySequence(QString::fromLatin1(text));
}

} // namespace

// The QAction pointers have no initial value in the class, so each must be assigned here before
// the icon table, the shortcuts or another method reads it. The program data is used at once and
// must not be null, while its icons and user data may be missing and are tested. Both arguments
// are kept as plain pointers and are used again by the later calls.
VarloActions::VarloActions(QMainWindow* mainWindow, ProgramData* programData)
    : QObject(mainWindow), window(mainWindow), data(programData)
{
    const ProgramIcons* icons = data->getIcons();
    // Takes a pointer to member, so a table row can name a pixmap without an icon set at hand. If
    // there is no icon set, the result is an empty QIcon and the action simply shows none.
    auto icon = [icons](QPixmap ProgramIcons::*member) { return icons ? QIcon(icons->*member) : QIcon(); };

    openCircuit = make("File_OpenCircuit");
    loadLibrary = make("File_LoadLibrary");
    loadPlacement = make("File_LoadPlacement");
    loadInout = make("File_LoadInout");
    loadMacro = make("File_LoadMacro");
    loadIp = make("File_LoadIp");
    exportPlacement = make("File_ExportPlacement");
    exportInout = make("File_ExportInout");
    exportMacro = make("File_ExportMacro");
    exportIp = make("File_ExportIp");
    quit = make("File_Quit");
    undo = make("Edit_Undo");
    redo = make("Edit_Redo");
    cut = make("Edit_Cut");
    paste = make("Edit_Paste");
    selectAll = make("Edit_SelectAll");
    autoPlaceIo = make("Edit_AutoPlaceIo");
    openChipFromFile = make("Chip_OpenChipFromFile");
    currentChipInfo = make("Chip_CurrentChipInfo");
    libraryReference = make("Help_LibraryReference");
    cellInfo = make("View_CellInfo");
    zoomIn = make("View_ZoomIn");
    zoomOut = make("View_ZoomOut");
    zoomOriginal = make("View_ZoomOriginal");
    // The two flags are checkable and checked, so this action starts switched on, while (true,
    // false) further down gives a check mark that starts off.
    cellsWithInstances = make("View_Visibility_CellsWithInstances", true, true);
    showChip = make("View_Visibility_Chip", true, true);
    showWires = make("View_Visibility_Wires", true, true);
    highlightSelectedWires = make("View_Visibility_HighlightedWiresOfSelectedObjects", true, true);
    showLegend = make("View_Visibility_Legend", true, true);
    directPaint = make("View_WiresPaintMode_DirectPaint", true, true);
    centeredPaint = make("View_WiresPaintMode_CenteredPaint", true, false);
    connectedLines = make("View_InstanceWiresHighlightMode_ConnectedLines", true, true);
    fullWires = make("View_InstanceWiresHighlightMode_FullWires", true, false);
    highlightHoveredWires = make("View_HighlightHoveredWires", true, true);
    paintDraggedWires = make("View_PaintWiresOfDraggingObjects", true, true);
    dynamicSelection = make("View_DynamicSelectionByFrame", true, false);
    consoleDock = make("View_Interface_Console", true, true);
    circuitDock = make("View_Interface_CircuitStructureDock", true, true);
    wiresDock = make("View_Interface_WiresDock", true, true);
    fileToolBarAction = make("View_Interface_FileToolBar", true, true);
    chipToolBarAction = make("View_Interface_ChipToolBar", true, true);
    editToolBarAction = make("View_Interface_EditToolBar", true, true);
    viewToolBarAction = make("View_Interface_ViewToolBar", true, true);
    takeScreenshot = make("View_TakeScreenshot");
    applicationFont = make("Preferences_ApplicationFont");
    styleGroup = new QActionGroup(this);
    // Without user data the style is an empty text, which equals none of the four names, so no
    // built-in style starts checked.
    const QString style = data->getUserData() ? data->getUserData()->getApplicationStyle() : QString();
    // The name serves as object name, shown text and the value compared with the stored style, so
    // changing its spelling breaks the match with stored settings. The order matters too: these
    // four take indexes 0 to 3 of styleActions, the range build() cuts out for the upper part of
    // the style menu.
    for (const char* name : {"Fusion", "Light", "Dark", "Dark Neon"}) {
        QAction* action = make(name, true, style == QLatin1String(name));
        // The text is set here because retranslate() has no row for these four; they read the same
        // in every language.
        action->setText(QString::fromLatin1(name));
        styleActions << action;
    }
    customStyle = make("Preferences_CustomStyle", true, false);
    // Goes in after the loop to become index 4, which build() leaves out of its slice and adds
    // below a separator.
    styleActions << customStyle;
    // A QActionGroup is exclusive by default, so checking one style unchecks the one checked
    // before it.
    for (QAction* action : styleActions)
        styleGroup->addAction(action);
    languageGroup = new QActionGroup(this);
    // Any stored language other than "rus", and missing user data as well, counts as English, so
    // exactly one of the two language actions starts checked.
    const bool russianText = data->getUserData() && data->getUserData()->getLanguage() == QLatin1String("rus");
    english = make("Preferences_Language_English", true, !russianText);
    russian = make("Preferences_Language_Russian", true, russianText);
    languageGroup->addAction(english);
    languageGroup->addAction(russian);
    // The check marks come from the mode the program data holds at this moment; no method of this
    // class updates them later.
    const bool pinPlanner = data->getWorkMode() == ProgramData::PIN_PLANNER_MODE;
    workModeDefault = make("Preferences_WorkMode_Default", true, !pinPlanner);
    workModePinPlanner = make("Preferences_WorkMode_PinPlanner", true, pinPlanner);
    userManual = make("Help_UserManual");
    aboutProgram = make("Help_AboutProgram");
    aboutQt = make("Help_AboutQt");
    contextUnmap = make("Context_Unmap");
    contextGroup = make("Context_Group");
    contextUngroup = make("Context_Ungroup");
    contextFocus = make("Context_Focus");
    contextInfo = make("Context_Info");

    // Pairs each action with a pixmap member. The rows are read right after this table, so an
    // action must be made above before it is listed. Several actions may share a pixmap, as
    // cellInfo, currentChipInfo and contextInfo do. The icons of exportPlacement and exportInout
    // are only a start value, since setExportTexts() sets them again for the mode.
    const QList<std::pair<QAction*, QPixmap ProgramIcons::*>> iconTable = {
        {openCircuit, &ProgramIcons::open},         {loadLibrary, &ProgramIcons::library},
        {loadPlacement, &ProgramIcons::placement},  {loadInout, &ProgramIcons::LoadIO},
        {loadMacro, &ProgramIcons::LoadMacro},      {loadIp, &ProgramIcons::LoadIP},
        {exportPlacement, &ProgramIcons::saveAs},   {exportInout, &ProgramIcons::saveIO},
        {exportMacro, &ProgramIcons::saveMacro},    {exportIp, &ProgramIcons::saveIP},
        {quit, &ProgramIcons::remove},              {undo, &ProgramIcons::undo},
        {redo, &ProgramIcons::redo},                {cut, &ProgramIcons::cut},
        {paste, &ProgramIcons::paste},              {selectAll, &ProgramIcons::selectAll},
        {autoPlaceIo, &ProgramIcons::fpgaIo},       {openChipFromFile, &ProgramIcons::openChip},
        {currentChipInfo, &ProgramIcons::info},     {libraryReference, &ProgramIcons::libraryReference},
        {cellInfo, &ProgramIcons::info},            {zoomIn, &ProgramIcons::zoomIn},
        {zoomOut, &ProgramIcons::zoomOut},          {zoomOriginal, &ProgramIcons::zoomOriginal},
        {takeScreenshot, &ProgramIcons::screenshot}, {applicationFont, &ProgramIcons::font},
        {customStyle, &ProgramIcons::appStyle},     {english, &ProgramIcons::english},
        {russian, &ProgramIcons::russian},          {userManual, &ProgramIcons::userManual},
        {aboutProgram, &ProgramIcons::varlo},       {aboutQt, &ProgramIcons::qt},
        {contextUnmap, &ProgramIcons::unmap},       {contextFocus, &ProgramIcons::focus},
        {contextInfo, &ProgramIcons::info},
    };
    for (const auto& entry : iconTable)
        entry.first->setIcon(icon(entry.second));

    openCircuit->setShortcut(key("Ctrl+O"));
    loadLibrary->setShortcut(key("Ctrl+L"));
    loadPlacement->setShortcut(key("Ctrl+P"));
    // With several sequences the first is the primary one, which Qt shows beside the menu entry;
    // here that is Ctrl+S, and Ctrl+E works as well.
    exportPlacement->setShortcuts({key("Ctrl+S"), key("Ctrl+E")});
    quit->setShortcut(key("Ctrl+Q"));
    undo->setShortcut(key("Ctrl+Z"));
    redo->setShortcuts({key("Ctrl+Y"), key("Ctrl+Shift+Z")});
    cut->setShortcut(key("Ctrl+X"));
    paste->setShortcut(key("Ctrl+V"));
    selectAll->setShortcut(key("Ctrl+A"));
    cellInfo->setShortcut(key("Q"));
    // On many keyboards plus is typed with Shift on the equals key, so Ctrl+= lets the user zoom
    // in without holding Shift.
    zoomIn->setShortcuts({key("Ctrl++"), key("Ctrl+=")});
    zoomOut->setShortcut(key("Ctrl+-"));
    zoomOriginal->setShortcut(key("F"));
    takeScreenshot->setShortcut(key("Shift+S"));
    // A shortcut works only while its action belongs to a widget. This one has a context name, but
    // build() also puts it in the Edit menu and the edit tool bar, which is what makes its keys
    // active in the window.
    contextUnmap->setShortcuts({key("Delete"), key("Backspace")});

    // A disabled action ignores its shortcut too, so Ctrl+S, for example, does nothing until
    // exportPlacement is enabled. Nothing in this class enables these actions again; that is left
    // to the code that uses them.
    for (QAction* action : {loadLibrary, loadPlacement, loadInout, loadMacro, loadIp, exportPlacement, exportInout,
                            exportMacro, exportIp, undo, redo, cut, paste, selectAll, autoPlaceIo, cellInfo, zoomIn,
                            zoomOut, zoomOriginal, cellsWithInstances, showChip, showWires, highlightSelectedWires,
                            contextUnmap})
        action->setEnabled(false);
    // build() adds this action to both the Chip and the Help menu, and this one call hides it in
    // both.
    libraryReference->setVisible(false);
}

// The window becomes the Qt parent and so deletes the action. The name is stored as the object
// name, which stays the same in every language and can be used to find the action.
QAction* VarloActions::make(const char* name, bool checkable, bool checked)
{
    auto* action = new QAction(window);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(checkable);
    // Only a checkable action can be checked, so setCheckable() has to come first. The caller has
    // no pointer to the action yet, so nothing is connected to it and the start state triggers no
    // handler.
    if (checkable)
        action->setChecked(checked);
    return action;
}

// Meant to run once per window: a second call would add another set of menus and tool bars and
// append the chip actions again. The order of the calls is the order on screen.
void VarloActions::build()
{
    const ProgramIcons* icons = data->getIcons();
    QMenuBar* bar = window->menuBar();
    // The English titles given here are only placeholders until retranslate() replaces them.
    auto menu = [](QMenu* parent, const char* title) {
        return parent->addMenu(QString::fromLatin1(title));
    };

    fileMenu = bar->addMenu(QStringLiteral("File"));
    fileMenu->addActions({openCircuit, loadLibrary, loadPlacement});
    fileMenu->addSeparator();
    fileMenu->addActions({loadInout, loadMacro, loadIp});
    fileMenu->addSeparator();
    fileMenu->addActions({exportPlacement, exportInout, exportMacro, exportIp});
    fileMenu->addSeparator();
    fileMenu->addAction(quit);

    editMenu = bar->addMenu(QStringLiteral("Edit"));
    editMenu->addActions({undo, redo, cut, paste, contextUnmap, selectAll, autoPlaceIo});

    viewMenu = bar->addMenu(QStringLiteral("View"));
    viewMenu->addAction(cellInfo);
    viewMenu->addSeparator();
    viewMenu->addActions({zoomIn, zoomOut, zoomOriginal});
    viewMenu->addSeparator();
    visibilityMenu = menu(viewMenu, "Visibility");
    visibilityMenu->addActions({showChip, showWires, highlightSelectedWires, showLegend});
    viewMenu->addSeparator();
    paintModeMenu = menu(viewMenu, "Wires paint mode");
    paintModeMenu->addActions({directPaint, centeredPaint});
    highlightModeMenu = menu(viewMenu, "Instance wires repaint mode");
    highlightModeMenu->addActions({connectedLines, fullWires});
    viewMenu->addSeparator();
    viewMenu->addActions({highlightHoveredWires, paintDraggedWires});
    viewMenu->addSeparator();
    interfaceMenu = menu(viewMenu, "Interface");
    // Menus, unlike the actions, get their icons here, because they do not exist when the
    // constructor fills in the icon table.
    if (icons)
        interfaceMenu->setIcon(icons->visibility);
    interfaceMenu->addActions({circuitDock, wiresDock, consoleDock});
    interfaceMenu->addSeparator();
    interfaceMenu->addActions({fileToolBarAction, chipToolBarAction, editToolBarAction, viewToolBarAction});
    viewMenu->addAction(takeScreenshot);

    chipMenu = bar->addMenu(QStringLiteral("Chip"));
    // Makes one submenu per chip family and one checkable action per chip. With no configured
    // families the loop adds nothing, and the menu keeps only its fixed entries.
    for (const QString& family : data->getKelProjectChipFamilyNames()) {
        QMenu* familyMenu = chipMenu->addMenu(family);
        if (icons)
            familyMenu->setIcon(icons->fpga);
        for (KelProjectChip* chip : data->getKelProjectChipsByFamily(family)) {
            // The submenu owns this action, not the window. Its text is the chip name, and that
            // text is the only link to the chip set here, so code handling the action must not
            // expect a translated or decorated label.
            QAction* action = familyMenu->addAction(chip->chip_name);
            action->setCheckable(true);
            // Collected across all families in menu order, so that the chips can be handled as one
            // list although they sit in separate submenus.
            chipActions.append(action);
        }
    }
    chipMenu->addSeparator();
    chipMenu->addAction(openChipFromFile);
    chipMenu->addSeparator();
    chipMenu->addActions({currentChipInfo, libraryReference});

    // The work mode, preferences, style and language menus start with empty titles, so they have
    // no readable name until retranslate() runs.
    workModeMenu = bar->addMenu(QString());
    workModeMenu->addActions({workModeDefault, workModePinPlanner});

    preferencesMenu = bar->addMenu(QString());
    preferencesMenu->addAction(applicationFont);
    styleMenu = preferencesMenu->addMenu(QString());
    languageMenu = preferencesMenu->addMenu(QString());
    if (icons) {
        styleMenu->setIcon(icons->appStyle);
        languageMenu->setIcon(icons->language);
    }
    // Takes indexes 0 to 3, the built-in styles. If a style is added to the constructor's list,
    // this count must grow with it, or the new style will be missing from the menu.
    styleMenu->addActions(styleActions.mid(0, 4));
    styleMenu->addSeparator();
    styleMenu->addAction(customStyle);
    languageMenu->addActions({english, russian});

    helpMenu = bar->addMenu(QStringLiteral("Help"));
    helpMenu->addActions({userManual, libraryReference});
    helpMenu->addSeparator();
    helpMenu->addActions({aboutProgram, aboutQt});

    auto toolBar = [this](const char* title, const char* name) {
        QToolBar* t = window->addToolBar(QString::fromLatin1(title));
        // QMainWindow::saveState() identifies tool bars by object name, so the name must be unique
        // and stay fixed; a renamed bar would no longer find its saved position. The visible title
        // may change freely.
        t->setObjectName(QString::fromLatin1(name));
        t->setIconSize(data->getToolBarIconBaseSize());
        return t;
    };
    // retranslate() tests only fileToolBar before it touches all four bars, so the four must keep
    // being created together in this method.
    fileToolBar = toolBar("File toolbar", "FileToolBar");
    fileToolBar->addActions({openCircuit, loadLibrary, loadPlacement, loadInout, loadMacro, loadIp});
    fileToolBar->addSeparator();
    fileToolBar->addActions({exportPlacement, exportInout, exportMacro, exportIp});
    editToolBar = toolBar("Edit toolbar", "EditToolBar");
    editToolBar->addActions({undo, redo, cut, paste, contextUnmap, selectAll, autoPlaceIo});
    chipToolBar = toolBar("Chip toolbar", "ChipToolBar");
    chipToolBar->addAction(openChipFromFile);
    viewToolBar = toolBar("View toolbar", "ViewToolBar");
    viewToolBar->addAction(cellInfo);
    viewToolBar->addSeparator();
    viewToolBar->addActions({zoomIn, zoomOut, zoomOriginal});
    viewToolBar->addSeparator();
    viewToolBar->addAction(takeScreenshot);
}

// Can be called again whenever the language changes, since it overwrites each text from the locale
// that is current at that moment. The chip and built-in style actions are not listed and keep the
// names they were given when made.
void VarloActions::retranslate(bool pinPlanner)
{
    const LocaleMainWindow_MenuesAndActions& t = data->getLocale()->mainWindow.menuesAndActions;
    // Holds pointers to the locale's strings, not copies, and is used only within this call.
    // exportPlacement and exportInout are left out on purpose, because their texts depend on the
    // mode as well as the language.
    const QList<std::pair<QAction*, const QString*>> texts = {
        {openCircuit, &t.File_OpenCircuit},
        {loadLibrary, &t.File_LoadLibrary},
        {loadPlacement, &t.File_LoadPlacement},
        {loadInout, &t.File_LoadInout},
        {loadMacro, &t.File_LoadMacro},
        {loadIp, &t.File_LoadIp},
        {exportMacro, &t.File_ExportMacro},
        {exportIp, &t.File_ExportIp},
        {quit, &t.File_Quit},
        {undo, &t.Edit_Undo},
        {redo, &t.Edit_Redo},
        {cut, &t.Edit_Cut},
        {paste, &t.Edit_Paste},
        {selectAll, &t.Edit_SelectAll},
        {autoPlaceIo, &t.Edit_AutoPlaceIo},
        {openChipFromFile, &t.Chip_OpenChipFromFile},
        {currentChipInfo, &t.Chip_CurrentChipInfo},
        {libraryReference, &t.Help_LibraryReference},
        {cellInfo, &t.View_CellInfo},
        {zoomIn, &t.View_ZoomIn},
        {zoomOut, &t.View_ZoomOut},
        {zoomOriginal, &t.View_ZoomOriginal},
        {cellsWithInstances, &t.View_Visibility_CellsWithInstances},
        {showChip, &t.View_Visibility_Chip},
        {showWires, &t.View_Visibility_Wires},
        {highlightSelectedWires, &t.View_Visibility_HighlightedWiresOfSelectedObjects},
        {showLegend, &t.View_Visibility_Legend},
        {directPaint, &t.View_WiresPaintMode_DirectPaint},
        {centeredPaint, &t.View_WiresPaintMode_CenteredPaint},
        {connectedLines, &t.View_InstanceWiresHighlightMode_ConnectedLines},
        {fullWires, &t.View_InstanceWiresHighlightMode_FullWires},
        {highlightHoveredWires, &t.View_HighlightHoveredWires},
        {paintDraggedWires, &t.View_PaintWiresOfDraggingObjects},
        {dynamicSelection, &t.View_DynamicSelectionByFrame},
        {consoleDock, &t.View_Interface_Console},
        {circuitDock, &t.View_Interface_CircuitStructureDock},
        {wiresDock, &t.View_Interface_WiresDock},
        {fileToolBarAction, &t.View_Interface_FileToolBar},
        {chipToolBarAction, &t.View_Interface_ChipToolBar},
        {editToolBarAction, &t.View_Interface_EditToolBar},
        {viewToolBarAction, &t.View_Interface_ViewToolBar},
        {takeScreenshot, &t.View_TakeScreenshot},
        {applicationFont, &t.Preferences_ApplicationFont},
        {customStyle, &t.Preferences_CustomStyle},
        {english, &t.Preferences_Language_English},
        {russian, &t.Preferences_Language_Russian},
        {workModeDefault, &t.Preferences_WorkMode_Default},
        {workModePinPlanner, &t.Preferences_WorkMode_PinPlanner},
        {userManual, &t.Help_UserManual},
        {aboutProgram, &t.Help_AboutProgram},
        {aboutQt, &t.Help_AboutQt},
        {contextUnmap, &t.Context_Unmap},
        {contextGroup, &t.Context_Group},
        {contextUngroup, &t.Context_Ungroup},
        {contextFocus, &t.Context_Focus},
        {contextInfo, &t.Context_Info},
    };
    // There is no null test, because the constructor makes every action listed. A new action needs
    // its own row above, or it stays without a translated text.
    for (const auto& entry : texts)
        entry.first->setText(*entry.second);
    // Has to be part of each language change, or the two export actions would keep the old
    // language.
    setExportTexts(pinPlanner);

    const QList<std::pair<QMenu*, const QString*>> titles = {
        {fileMenu, &t.File},
        {editMenu, &t.Edit},
        {viewMenu, &t.View},
        {visibilityMenu, &t.View_Visibility},
        {paintModeMenu, &t.View_WiresPaintMode},
        {highlightModeMenu, &t.View_InstanceWiresHighlightMode},
        {interfaceMenu, &t.View_Interface},
        {chipMenu, &t.Chip},
        {workModeMenu, &t.Preferences_WorkMode},
        {preferencesMenu, &t.Preferences},
        {styleMenu, &t.Preferences_ApplicationStyle},
        {languageMenu, &t.Preferences_Language},
        {helpMenu, &t.Help},
    };
    // The menu pointers are null until build() has run, so an earlier call sets only the action
    // texts.
    for (const auto& entry : titles)
        if (entry.first)
            entry.first->setTitle(*entry.second);
    if (fileToolBar) {
        fileToolBar->setWindowTitle(t.View_Interface_FileToolBar);
        editToolBar->setWindowTitle(t.View_Interface_EditToolBar);
        chipToolBar->setWindowTitle(t.View_Interface_ChipToolBar);
        viewToolBar->setWindowTitle(t.View_Interface_ViewToolBar);
    }
}

// Swaps how the two export actions look, not the actions themselves. With pinPlanner true,
// exportPlacement shows the inout text and icon and exportInout the placement ones; with false
// each shows its own. Shortcuts and connections stay with the object, so Ctrl+S triggers
// exportPlacement in both modes, and its handler has to take the mode into account.
void VarloActions::setExportTexts(bool pinPlanner)
{
    const LocaleMainWindow_MenuesAndActions& t = data->getLocale()->mainWindow.menuesAndActions;
    const ProgramIcons* icons = data->getIcons();
    const QIcon placementIcon = icons ? QIcon(icons->saveAs) : QIcon();
    const QIcon inoutIcon = icons ? QIcon(icons->saveIO) : QIcon();
    exportPlacement->setText(pinPlanner ? t.File_ExportInout : t.File_ExportPlacement);
    exportPlacement->setIcon(pinPlanner ? inoutIcon : placementIcon);
    exportInout->setText(pinPlanner ? t.File_ExportPlacement : t.File_ExportInout);
    exportInout->setIcon(pinPlanner ? placementIcon : inoutIcon);
}
