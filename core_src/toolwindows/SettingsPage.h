#pragma once

#include <QDialog>
#include <QFont>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class EditFontDialog;
class ProgramData;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// Base of the settings-window pages that hold font choices. A page keeps
// the user's choices until they are applied (accept: committed through the
// font dialogs' listeners) or undone (reject / undoChanges), and reports
// unapplied changes to the settings window: isChanged() and the slots
// slotOK and slotCancel are called by name, dontClose() keeps the settings
// window open after the page's own close question.
class SettingsPage : public QDialog
{
    Q_OBJECT

public:
    // One font setting: the read-only family and size fields, "Select" and
    // the dialog it opens, with the field texts of the last snapshot.
    struct FontRow {
        EditFontDialog* dialog = nullptr;
        QLabel* caption = nullptr;
        QLineEdit* family = nullptr;
        QLineEdit* size = nullptr;
        QPushButton* select = nullptr;
        QString unchangedFamily;
        QString unchangedSize;
    };

    Q_INVOKABLE bool isChanged();
    // reject() without its request to close the settings window.
    void undoChanges();
    bool changedFlag() const { return _isChanged; }
    QPushButton* okButton() const { return _applyAndCloseButton; }
    QDialogButtonBox* buttonBox() const { return _buttonBox; }

public slots:
    void accept() override;
    void reject() override;
    void slotOK();
    void slotCancel();

signals:
    void dontClose();

protected:
    SettingsPage(ProgramData* programData, QWidget* parent);

    // A font row in rows `row` (caption) and `row + 1` (fields, "Select").
    FontRow* addFontRow(QGridLayout* grid, int row, const QFont& current, const QFont& defaults);
    // Apply (accept role), Cancel (reject role) and OK (action role: accept,
    // then close the settings window).
    void addButtonBox(QGridLayout* grid, int row, bool okAutoDefault);
    void updateButtonTexts();

    // What the page shows equals the last snapshot.
    virtual bool matchesSnapshot() const;
    virtual void takeSnapshot();
    // Stores the choices (through the listeners of the dialogs).
    virtual void commit();
    // Puts the stored values back into the page.
    virtual void revert();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    ProgramData* _programData = nullptr;
    QDialogButtonBox* _buttonBox = nullptr;
    QPushButton* _applyAndCloseButton = nullptr;
    bool _isChanged = false;
    QList<FontRow*> fontRows;

private:
    void fontDialogFinished(FontRow* row);
    std::vector<std::unique_ptr<FontRow>> rowStore;
};
