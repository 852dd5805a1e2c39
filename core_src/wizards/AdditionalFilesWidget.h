#pragma once

#include <QList>
#include <QMultiHash>
#include <QPair>
#include <QStringList>
#include <QWidget>

class HDLFileData;
class HdlConstruction;
class ProgramData;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

// The new-project wizard's file list: one row per chosen file with the
// project folder it goes to, its name and its path. Every change parses the
// listed files and reports the top-module candidates "module (file)".
class AdditionalFilesWidget : public QWidget
{
    Q_OBJECT

public:
    AdditionalFilesWidget(ProgramData* programData, QWidget* parent = nullptr);
    ~AdditionalFilesWidget() override;

    void updateLocale();
    // (sub-directory name, full path) per row, in row order.
    QList<QPair<QString, QString>> getFilesList() const;
    // The parse results of the rows a parser accepted, in row order (owned
    // by the widget).
    QList<HDLFileData*> getFilesDatas() const;
    void clear();

    QTreeWidget* tree() const { return filesTree; }
    QList<QComboBox*> addToBoxes() const { return combAddTo; }
    QPushButton* addButton() const { return btnAddFiles; }
    QPushButton* removeButton() const { return btnRemoveFiles; }

signals:
    void signalFilesListChanged(QStringList candidates);

public slots:
    void slotAddFiles();
    void slotRemoveFiles();
    void slotSelectionChanged();

private:
    void init();
    void initTree();
    void initButtons();
    QStringList addToChoices() const;
    void releaseParses();
    // Parses every row again; the candidates of the rows in order.
    QStringList parseRows();
    QStringList candidates() const;
    void fitColumns();

    ProgramData* programData;
    QTreeWidget* filesTree = nullptr;
    QList<QComboBox*> combAddTo;
    // One slot per row, null where no parser took the file.
    QList<HDLFileData*> rowDatas;
    QMultiHash<QString, HdlConstruction*> units;
    QPushButton* btnAddFiles = nullptr;
    QPushButton* btnRemoveFiles = nullptr;
    QVBoxLayout* mainLayout = nullptr;
    QHBoxLayout* buttonsLayout = nullptr;
    QLabel* header = nullptr;
};
