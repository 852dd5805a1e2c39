#pragma once

#include <QDialog>

class Locale;
class QKeyEvent;
class ProgramData;
class QTreeWidget;
class QTreeWidgetItem;

// The chip selector: a family tree ("All" and one entry per family) and a
// table of the chips of the chosen family with ten columns of chip data.
class ChipSelectWindow : public QDialog
{
    Q_OBJECT

public:
    ChipSelectWindow(ProgramData* programData, QWidget* parent = nullptr);

    void updateLocale();
    void refreshWidgetsData();
    // Selects the chip of exactly that name; an unknown name shows an error
    // and leaves no row selected.
    void setChip(const QString& chip);
    // Makes every family entry containing the text (any case) current in
    // turn.
    void setFamily(const QString& family);
    // The chip of the selected row, or "".
    QString getCurrentChip() const;
    // The family of the current row (also while "All" is chosen), else the
    // family chosen last.
    QString getCurrentFamily() const;
    ProgramData* getProgramData() const { return programData; }
    // Selects the open project's chip again.
    void cancelForGui();

    QTreeWidget* familyTree() const { return twChipFamily; }
    QTreeWidget* chipTree() const { return twChipTree; }

signals:
    void chipChanged(QString family, QString chip);
    void chipDoubleClicked(const QString& family, const QString& chip);
    // The table's selection changed (getCurrentChip may have changed).
    void selectionChanged();

public slots:
    void slotCurrentFamilyChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void slotCurrentChipChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void slotChipDoubleClicked(QTreeWidgetItem* item, int column);

protected:
    // Held in another window, the selector leaves Escape to that window: a
    // dialog of its own would take it and hide itself.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setHeaders();

    ProgramData* programData;
    Locale* localeData;
    QString currentFamily;
    QTreeWidget* twChipFamily = nullptr;
    QTreeWidgetItem* itemAll = nullptr;
    QTreeWidget* twChipTree = nullptr;
};
