#pragma once

#include "constraints/SdcCommand.h"
#include "constraints/SdcRecord.h"

#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class Locale;
class ProgramData;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRegularExpressionValidator;
class QTableWidget;
class QVBoxLayout;
class SdcDocument;
class SdcEditor;

// The editor window of one constraint command and the one place of the
// editing cycle all of them share:
//  1. Add opens the form on a fresh record (caption "Add");
//  2. a table row opens it on that row's record (caption "Save"), with a
//     backup copy;
//  3. opening re-texts the window and loads the record into the form; text
//     refreshes and loading never write the form into a record;
//  4. every change the user makes in the form goes into the record under
//     edit at once and the preview line shows its command;
//  5. Insert checks the form, appends a fresh record to the document, marks
//     the file changed, refreshes the table and the search and closes;
//  6. any other close puts the backup back into a changed row;
//  7. reading a file fills the table from the document's rows.
// While an editor is shown the SDC editor window is disabled.
//
// An editor supplies only its record type (through the document's records),
// its form (loadForm, readForm, formComplete, retranslateForm) and its
// table columns (rowTexts, headerLabels); the record's parse and written
// form live in the model.
class ConstraintEditor : public QWidget
{
    Q_OBJECT

public:
    using AbstractParameter = SdcRecord;

    ConstraintEditor(ProgramData* p_data, SdcEditor* sdcEditor, SdcCommand command);
    ~ConstraintEditor() override;

    SdcCommand command() const { return kind; }
    QTableWidget* getTableWidget() const { return table; }
    // The record under edit; null while the editor is closed.
    SdcRecord* currentRecord() const { return current; }
    bool isChanging() const { return changeParameter; }
    // The record's line as the preview shows it.
    QString previewText() const;

    // Opens the form on a fresh record (-1) or on a row of the command;
    // false (and nothing changes) for a row kept as written.
    virtual bool setConstraint(int index);
    // Refills the table from the document's rows of the command.
    void tableRefresh();

    // The table look of every constraint table: whole rows, several rows,
    // no editing, the last column stretched, `keyFilter` on its keys.
    static void setTableParameters(QTableWidget* table, const QStringList& labels, QObject* keyFilter);
    // Fills `table` with the rows of `command`; a row kept as written spans
    // the whole row in grey italics.
    static void fillTable(QTableWidget* table, const SdcDocument& document, SdcCommand command,
                          const std::function<QStringList(const SdcRecord&)>& columns);

public slots:
    // mode 1: adding a record, otherwise changing one.
    void setChangeButtonText(int mode, int = 0);
    virtual void updateLocale();
    void saveParameters(bool = false);

signals:
    void referenceRequested();

protected:
    virtual std::unique_ptr<SdcRecord> newRecord() const;
    // The form shows `record` (widget signals are ignored meanwhile).
    virtual void loadForm(const SdcRecord& record) = 0;
    // The form's values go into `record`.
    virtual void readForm(SdcRecord& record) = 0;
    // After loading: marks, previews.
    virtual void formLoaded() {}
    virtual bool formComplete() const = 0;
    virtual QStringList rowTexts(const SdcRecord& record) const = 0;
    virtual QStringList headerLabels() const = 0;
    virtual QString titleText() const = 0;
    virtual QString hatText() const = 0;
    // Re-texts the form's own labels (widget signals are ignored meanwhile).
    virtual void retranslateForm() = 0;

    // Builds the window around the editor's form: the heading, the group
    // box holding `form`, the preview line, the button row and the table.
    void buildWindow(QLayout* form);
    // Slot of the form's widgets: the form goes into the record under edit,
    // then the preview follows.
    void graphicParameters();
    // The preview line from the record under edit.
    void onTextChanged();
    // True while the form is being loaded or re-texted by the program.
    bool loading() const { return loadDepth > 0; }
    const Locale& texts() const;
    SdcDocument& document() const;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // Ignores form signals while alive.
    struct Loading {
        explicit Loading(ConstraintEditor* e) : editor(e) { ++editor->loadDepth; }
        ~Loading() { --editor->loadDepth; }
        ConstraintEditor* editor;
    };

    ProgramData* p_data;
    SdcEditor* sdcEditor;
    QTableWidget* table = nullptr;
    QPushButton* btnReference = nullptr;
    QPushButton* insertBt = nullptr;
    QPushButton* cancelBt = nullptr;
    QLineEdit* commandEdit = nullptr;
    QLabel* hatLabel = nullptr;
    QGroupBox* groupAllItem = nullptr;
    QVBoxLayout* layoutAll = nullptr;
    QRegularExpression regSignalName;
    QRegularExpressionValidator* signalNameValidator = nullptr;
    bool flagDestroyed = true;
    bool changeButtonText = false;
    bool changeParameter = false;
    SdcRecord* current = nullptr;
    std::unique_ptr<SdcRecord> fresh;
    std::unique_ptr<SdcRecord> backup;

private:
    SdcCommand kind;
    int loadDepth = 0;
};
