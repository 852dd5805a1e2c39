#pragma once

#include <QList>
#include <QWidget>

class CellGroup;
class CellWorkMode;
class CellWorkModeWidget;
class LibCell;
class ProgramData;
class ProjectData;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
namespace recovery {
class RecoveryDocument;
}

// The block wizard: turns a cell group of the project's chip into an HDL
// block of the project, either as a wrapper of one of the group's library
// cells or as a new configured user cell with its wrapper. What the user
// typed or chose for the cell (its name, the work-mode values) is kept in a
// recovery copy until the wizard closes.
class BlockWizardWindow : public QWidget
{
    Q_OBJECT

public:
    BlockWizardWindow(ProgramData* p_data, QWidget* parent = nullptr);

    void reinit();
    void updateLocale();
    CellWorkModeWidget* findWorkModeWidget(CellWorkMode* mode) const;

    bool createCell();
    QString createNameForCell() const;
    bool createCellVerilog(LibCell* cell);
    bool createCellVhdl(LibCell* cell);
    int createVerilogModulesLib();

    // For tests and the main window.
    QLineEdit* nameField() const { return leCellName; }
    QTreeWidget* groupTree() const { return tCellGroups; }
    QTreeWidget* cellTree() const { return tCells; }
    QTreeWidget* workModeGroupTree() const { return tWmGroups; }
    QStackedWidget* pages() const { return pagesWidget; }
    QRadioButton* useCellButton() const { return rbUseExistingElement; }
    QRadioButton* createCellButton() const { return rbCreateNewElement; }
    QRadioButton* verilogButton() const { return rbVerilog; }
    QRadioButton* vhdlButton() const { return rbVhdl; }
    QPushButton* backButton() const { return btnPrev; }
    QPushButton* nextButton() const { return btnNext; }
    QPushButton* okButton() const { return btnOk; }
    QPushButton* cancelButton() const { return btnCancel; }
    const QList<CellWorkModeWidget*>& rows() const { return workModeWidgets; }
    const QList<QGroupBox*>& groupBoxes() const { return gbList; }
    const QList<QWidget*>& ungroupedRows() const { return wList; }

    recovery::RecoveryDocument* recovery() const { return recoveryCopy; }
    // The user typed or chose something for the cell since the wizard was
    // opened (its recovery copy keeps it).
    bool holdsWork() const { return typed; }
    // The wizard's state as its recovery copy keeps it: "key<TAB>value"
    // lines (group, kind, language, page, cell, name; "mode<TAB>name<TAB>
    // index:N" or "value:N" for each work-mode row).
    QByteArray cellText() const;
    // Takes the copy `entry` an earlier run left behind and shows the
    // wizard as it was (its group, page, cell, name and work-mode values).
    // False with `*reason` when the copy is gone or cannot be read.
    bool restoreRecovered(const QString& entry, QString* reason);

signals:
    void signalCellCreated(QString file, QString script, bool createNew);

public slots:
    void itemCellGroupSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void itemCellSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void itemWorkModeGroupSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void radioButtonClicked();
    void slotPrev();
    void slotNext();
    void slotOk();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void init();
    void clearRows();
    void showCellIcon();
    void alignDescriptions();
    // Presets of the cell-kind buttons for the current group; `reopen`:
    // after closing ("Create new cell" wins when possible).
    void presetCellKind(bool reopen);
    ProjectData* project() const;
    bool writeWrapper(LibCell* cell, bool verilog);
    int language() const;

    ProgramData* p_data;
    CellGroup* currentCellGroup = nullptr;
    QLabel* lHeader = nullptr;
    QLabel* lCellName = nullptr;
    QLabel* lCells = nullptr;
    QLineEdit* leCellName = nullptr;
    QStackedWidget* pagesWidget = nullptr;
    QGridLayout* layout = nullptr;
    QGridLayout* page1Layout = nullptr;
    QGridLayout* page2Layout = nullptr;
    QVBoxLayout* page3Layout = nullptr;
    QTreeWidget* tCellGroups = nullptr;
    QTreeWidget* tCells = nullptr;
    QTreeWidget* tWmGroups = nullptr;
    QWidget* pageCellGroup = nullptr;
    QWidget* pageCreateCell = nullptr;
    QWidget* pageUseCell = nullptr;
    QLabel* lCellGroups = nullptr;
    QRadioButton* rbUseExistingElement = nullptr;
    QRadioButton* rbCreateNewElement = nullptr;
    QRadioButton* rbVerilog = nullptr;
    QRadioButton* rbVhdl = nullptr;
    QScrollArea* area = nullptr;
    QList<QGroupBox*> gbList;
    QList<QWidget*> wList;
    QList<CellWorkModeWidget*> workModeWidgets;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnPrev = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnOk = nullptr;
    QWidget* content = nullptr;
    // The name the field was last filled with from a library cell.
    QString proposedName;
    recovery::RecoveryDocument* recoveryCopy = nullptr;
    // The user typed a name or chose a value since the wizard was opened.
    bool typed = false;
    void noteTyped();
};
