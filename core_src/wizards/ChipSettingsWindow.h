#pragma once

#include "project/ChipChooser.h"

#include <QDialog>

class ChipSelectWindow;
class Locale;
class ProgramData;
class QLabel;
class QPushButton;

// The chip dialog: a chip selector with OK and Cancel. With `isForGui` set,
// OK applies the chip to the open project and reports it to the main window;
// otherwise OK and Cancel only work on the remembered family and chip. It is
// also the project model's chooser of a replacement chip.
class ChipSettingsWindow : public QDialog, public ChipChooser
{
    Q_OBJECT

public:
    ChipSettingsWindow(int isForGui, ProgramData* programData, QWidget* parent = nullptr);
    ~ChipSettingsWindow() override;

    void updateLocale();
    void setChip(const QString& chip);
    void setFamily(const QString& family);
    void setForNewProject(bool value) { forNewProject = value; }
    ProgramData* getProgramData() const { return programData; }
    void refreshWidgetsData() {}
    ChipSelectWindow* selector() const { return chipSelect; }
    QPushButton* okButton() const { return btnOk; }
    QPushButton* cancelButton() const { return btnCancel; }

    // Runs the most recently built dialog as chooseChip does; "" when there
    // is no dialog.
    static QString showChipSettingsDialog();
    // Runs this dialog modally, without parent: the chip chosen, or "" when
    // cancelled. Neither the open project nor its settings change (no
    // question): the asking project applies the answer.
    QString chooseChip() override;

    // The most recently constructed chip dialog.
    static ChipSettingsWindow* chipSettings;

signals:
    void chipChanged(QString family, QString chip);

public slots:
    void slotOk();
    void slotCancel();
    void slotDoubleClickOnChip(const QString& family, const QString& chip);

public slots:
    // Escape: as Cancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateOkButton();

    ProgramData* programData;
    Locale* localeData;
    int isForGui;
    QString prevFamilyName;
    QString prevChipName;
    QString currentFamily;
    QString currentChip;
    bool forNewProject = false;
    ChipSelectWindow* chipSelect = nullptr;
    QWidget* chipWidget = nullptr;
    QLabel* lInfo = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    // Running for chooseChip: OK only picks the chip.
    bool staticCall = false;
};
