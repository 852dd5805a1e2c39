#pragma once

#include <QList>
#include <QMap>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "config/RunArguments.h"

class ProgramData;
class ProjectData;
class QCloseEvent;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QShowEvent;
class QStackedWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class ScrollableWidget;
class ToolOption;
class ToolOptionWidget;
class Locale;

// The "Run settings" window: synthesis tool, design flow, operating corner,
// custom synthesis script, every run option of the configuration on pages,
// and free additional options. Its rows are the one source of the flow's
// argument lists, whether or not the window was ever shown.
class RunSettingsWindow : public QWidget
{
    Q_OBJECT

public:
    RunSettingsWindow(ProgramData* programData, QWidget* parent);
    ~RunSettingsWindow() override;

    void reinitWindow();
    void setToDefaults(bool save);
    void updateInouts();
    void updateLocale();

    // Arguments of the place-route tool after the fixed head of its call.
    QStringList toStringList() const;
    // The same for display.
    QStringList toUserStringList() const;
    // Options handed to the synthesis-script generator.
    QStringList toGenScriptStringList() const;

    // For tests and the main window's status: the preview line.
    QString callStringText() const;

public slots:
    void slotOk();
    void slotCancel();
    void slotSetToDefaults();
    void slotUpdateInouts();
    void slotSynthesisToolChanged(const QString& text);
    void slotNavigationCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void slotOptionDataChanged(const QString& unused);
    void slotOptionDataChanged(int unused);
    void slotAdditionalOptionsChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void init();
    void initOptions();
    void initInternalOptions();
    void initExternalOptions();
    void initButtons();
    void initNavigationTree();
    void initAdditionalOptionsField();
    void initCallString();
    void addOption(ToolOption* option, QVBoxLayout* layout);
    bool applyChanges();
    void updateCallString();
    QStringList optionsToSaveStringList() const;

    // A page: group box holding a scrolling column, registered under `key`.
    ScrollableWidget* addPage(const QString& key, const QString& title);
    void setFlowList(const QString& toolText);
    QList<ToolOptionWidget*> fixedRows() const;
    void restoreBackups();
    bool anyChange() const;
    void alignLabels();
    // The top module's ports that a port-valued data type lists; false for
    // other types or without a top module. `exact`: the type is one of the
    // port types, else it contains one of their words.
    bool portsFor(const QString& dataType, bool exact, QStringList* ports) const;
    RunSettingsState currentState() const;
    const Locale& texts() const;

    ProgramData* programData = nullptr;
    ProjectData* projectData = nullptr;
    QTreeWidget* navigationTree = nullptr;
    QMap<QString, QTreeWidgetItem*> navigationTreeItemsMap;
    QList<ToolOptionWidget*> options;
    QMap<QString, QGroupBox*> groupBoxes;
    QMap<QString, ScrollableWidget*> groupWidgets;
    ToolOptionWidget* flowOption = nullptr;
    ToolOptionWidget* synthesisToolOption = nullptr;
    ToolOptionWidget* pvtToolOption = nullptr;
    ToolOptionWidget* synthesisScriptOption = nullptr;
    QVBoxLayout* layout = nullptr;
    QStackedWidget* pageWidget = nullptr;
    QWidget* buttonsWidget = nullptr;
    QTextEdit* teAdditionalOptions = nullptr;
    QTextEdit* teCallString = nullptr;
    QGridLayout* mainLayout = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSetToDefaults = nullptr;
    bool closeByButton = false;
    QSize selfSize;

    // The record the custom synthesis script row edits.
    std::unique_ptr<ToolOption> synthesisScriptRecord;
    // Page keys in the order the pages were made.
    QStringList pageKeys;
};
