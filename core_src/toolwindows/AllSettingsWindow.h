#pragma once

#include <QWidget>

class AppSettings;
class EditFontDialog;
class EditorSettings;
class ProgramData;
class QGridLayout;
class QStackedWidget;
class QTreeWidget;
class ToolsPreferencesWindow;

// The settings window: a navigation list and a stack of three pages
// (editor font, tool paths, application). It keeps the user from leaving a
// page with unapplied changes, stays open when a page's close question is
// cancelled, and passes the pages' language and style changes on.
class AllSettingsWindow : public QWidget
{
    Q_OBJECT

public:
    enum Page { EditorPage = 0, ToolsPage = 1, ApplicationPage = 2 };

    AllSettingsWindow(ProgramData* programData, QWidget* parent);

    // Makes page n current (n >= 0), then centres the window.
    void setIndex(int n);
    // The first page whose isChanged() answers true, or null.
    QWidget* findChanged() const;
    QWidget* page(int n) const;
    int currentIndex() const;

    EditFontDialog* getEditCodeFontDialog() const;
    EditFontDialog* getEditAppFontDialog() const;
    EditFontDialog* getEditConsoleFontDialog() const;
    ToolsPreferencesWindow* getToolsPreferencesWindow() const { return _toolsPreferencesWindow; }
    EditorSettings* editorSettings() const { return _editorSettings; }
    AppSettings* appSettings() const { return _appSettings; }
    QTreeWidget* navigationTree() const { return _navigationTree; }

    void updateLocale();

signals:
    void updateLocaleNeeded();
    void updateStyleNeeded();

public slots:
    void slotNavigationSelectionChanged();
    void slotUpdateLocale();
    void slotUpdateStyle();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void init();
    void initNavigationTree();
    void centre();

    ProgramData* _programData = nullptr;
    EditorSettings* _editorSettings = nullptr;
    ToolsPreferencesWindow* _toolsPreferencesWindow = nullptr;
    AppSettings* _appSettings = nullptr;
    QTreeWidget* _navigationTree = nullptr;
    QStackedWidget* _pageWidget = nullptr;
    QGridLayout* _mainLayout = nullptr;
    bool _preventClose = false;
    bool _closing = false;
};
