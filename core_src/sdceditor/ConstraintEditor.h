#pragma once

#include "constraints/SdcCommand.h"
#include "constraints/SdcNumber.h"
#include "constraints/SdcRecord.h"

#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class ComboBoxWithCompleter;
class Locale;
class ProgramData;
class QCheckBox;
class QAbstractSpinBox;
class QComboBox;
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
class SpinBoxWithCorrectState;

// The editor window of one constraint command and the one place of the
// editing cycle all of them share:
//  1. Add opens the form on a fresh record (caption "Add");
//  2. a table row opens it on that row's record (caption "Save"), with a
//     backup copy;
//  3. opening re-texts the window and loads the record into the form; text
//     refreshes and loading never write the form into a record;
//  4. every change the user makes in the form goes into the record under
//     edit at once and the preview line shows its command;
//  5. Insert checks the record, appends a fresh record to the document, marks
//     the file changed, refreshes the table and the search and closes;
//  6. any other close puts the backup back into a changed row;
//  7. reading a file fills the table from the document's rows.
// While an editor is shown the SDC editor window is disabled.
//
// An editor supplies only its record type (through the document's records),
// its form (loadForm, readForm, missingField, retranslateForm) and its
// table columns (rowTexts, headerLabels); the record's parse and written
// form live in the model. The widget helpers below make the form's fields
// and tie them to the cycle.
//
// Numbers follow one rule in every editor: a number box shows the record's
// number (one outside the box's range as it is, marked as not valid) and
// only a change the user makes in that very box replaces the number, so a
// value read from a file is written as read until its own box is changed.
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

    // ---- Form helpers of the editors ------------------------------------
    // Form fields whose changes go into the record: typed text of a line
    // edit (with the name validator), the current text of a combo box, a
    // check box's state. A value box is tied by its editor, since only a
    // changed number replaces the record's value (see editedValue).
    QLineEdit* nameField(const char* objectName);
    QComboBox* choiceField(const QStringList& items, const char* objectName);
    QCheckBox* flagField(const char* objectName);
    // An editable clock name with completion over the file's clocks.
    ComboBoxWithCompleter* clockField(const char* objectName);
    // Replaces the clock choices by the file's clocks. For a fresh record
    // the first becomes the current text (and goes into the record); a row
    // keeps its text.
    void refillClocks(ComboBoxWithCompleter* box, bool fresh);
    // Shows `text` when it is an item; otherwise the combo box stays.
    static void setChoice(QComboBox* box, const QString& text);

    // A number box of the legal range [minimum, maximum] tied to a number
    // of the record under edit: opening shows `show(record)`; a change the
    // user makes in the box calls `take(record, box value)`.
    using NumberShown = std::function<double(const SdcRecord&)>;
    using NumberTaken = std::function<void(SdcRecord&, double)>;
    SpinBoxWithCorrectState* numberField(double minimum, double maximum, int decimals, const char* objectName,
                                         NumberShown show, NumberTaken take);
    // The same for a number field of the record type R: a decimal set in six
    // significant digits, a whole number as typed.
    template <class R, class T>
    SpinBoxWithCorrectState* numberField(double minimum, double maximum, const char* objectName,
                                         SdcValue<T> R::*field)
    {
        return numberField(
            minimum, maximum, std::is_same<T, int>::value ? 0 : 6, objectName,
            [field](const SdcRecord& r) { return double((static_cast<const R&>(r).*field).value); },
            [field](SdcRecord& r, double v) { static_cast<R&>(r).*field = typedNumber<T>(v); });
    }
    // A typed number as a record keeps it.
    template <class T>
    static T typedNumber(double v)
    {
        return std::is_same<T, int>::value ? T(std::lround(v)) : T(roundSdcNumber(v));
    }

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
    // After the user changed the number of `box` in the record.
    virtual void numberChanged(SpinBoxWithCorrectState* box) { Q_UNUSED(box); }
    // Marks each number box valid or not; by default valid within its
    // legal range.
    virtual void markNumbers();
    // The label of the first field `record` needs and lacks; empty when it
    // can be stored.
    virtual QString missingField(const SdcRecord& record) const = 0;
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
    // The number boxes show the record under edit again (signals ignored),
    // all but `except`, which the user is typing into.
    void showNumbers(const QAbstractSpinBox* except = nullptr);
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
    struct NumberBinding {
        SpinBoxWithCorrectState* box;
        NumberShown show;
        NumberTaken take;
        double shown = 0;     // what the box held when it was last shown
        bool changed = false; // the user changed it since
    };

    SdcCommand kind;
    int loadDepth = 0;
    std::vector<NumberBinding> numbers;
};
