#pragma once

#include <QList>
#include <QObject>

class Locale;
class ProgramData;
class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;

// Every command of Varlo's main window as an action, with the menus and tool
// bars that hold them. Builds and labels them; the window connects them.
// Keys are owned by actions only: a key of two strokes in the menus is given
// as two one-stroke alternatives, so each key has one owner and fires.
class VarloActions : public QObject
{
    Q_OBJECT

public:
    VarloActions(QMainWindow* window, ProgramData* data);

    // Builds the menus and the four tool bars (chip actions from the
    // configuration) on the window.
    void build();
    // Every text from the current UI texts (menu titles, actions, tool bars).
    void retranslate(bool pinPlanner);
    // The two export actions' texts and icons for the mode.
    void setExportTexts(bool pinPlanner);

    QAction *openCircuit, *loadLibrary, *loadPlacement, *loadInout, *loadMacro, *loadIp;
    QAction *exportPlacement, *exportInout, *exportMacro, *exportIp, *quit;
    QAction *undo, *redo, *cut, *paste, *selectAll, *autoPlaceIo;
    QAction *openChipFromFile, *currentChipInfo, *libraryReference;
    QAction *cellInfo, *zoomIn, *zoomOut, *zoomOriginal;
    QAction *cellsWithInstances, *showChip, *showWires, *highlightSelectedWires, *showLegend;
    QAction *directPaint, *centeredPaint, *connectedLines, *fullWires;
    QAction *highlightHoveredWires, *paintDraggedWires, *dynamicSelection;
    QAction *consoleDock, *circuitDock, *wiresDock;
    QAction *fileToolBarAction, *chipToolBarAction, *editToolBarAction, *viewToolBarAction;
    QAction *takeScreenshot, *applicationFont;
    QList<QAction*> styleActions; // Fusion, Light, Dark, Dark Neon, Custom style
    QAction *customStyle, *english, *russian, *workModeDefault, *workModePinPlanner;
    QAction *userManual, *aboutProgram, *aboutQt;
    QAction *contextUnmap, *contextGroup, *contextUngroup, *contextFocus, *contextInfo;
    QActionGroup *styleGroup, *languageGroup;
    QList<QAction*> chipActions;

    QMenu *fileMenu = nullptr, *editMenu = nullptr, *viewMenu = nullptr, *visibilityMenu = nullptr,
          *paintModeMenu = nullptr, *highlightModeMenu = nullptr, *interfaceMenu = nullptr, *chipMenu = nullptr,
          *workModeMenu = nullptr, *preferencesMenu = nullptr, *styleMenu = nullptr, *languageMenu = nullptr,
          *helpMenu = nullptr;
    QToolBar *fileToolBar = nullptr, *editToolBar = nullptr, *chipToolBar = nullptr, *viewToolBar = nullptr;

private:
    QAction* make(const char* name, bool checkable = false, bool checked = false);

    QMainWindow* window;
    ProgramData* data;
};
