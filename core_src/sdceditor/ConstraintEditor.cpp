/*
 * Runs the shared life of a constraint editor window, from opening a record to storing or undoing
 * the edit. setConstraint picks the record that current points to and loads the form from it;
 * after that, widget signals reach graphicParameters or the number handler, which write straight
 * into that record and renew the preview. A table row is thus edited in place, so closeEvent
 * restores its backup unless saveParameters cleared flagDestroyed first. A live Loading guard or a
 * null current blocks these writes.
 */
#include "sdceditor/ConstraintEditor.h"

#include "constraints/SdcDocument.h"
#include "locale/Locale.h"
#include "options/ComboBoxWithCompleter.h"
#include "programdata/ProgramData.h"
#include "resources/ProgramIcons.h"
#include "sdceditor/SdcEditor.h"
#include "sdceditor/SpinBoxWithCorrectState.h"
#include "ui/messageBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

ConstraintEditor::ConstraintEditor(ProgramData* data, SdcEditor* window, SdcCommand command)
    : QWidget(window, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , p_data(data)
    , sdcEditor(window)
    , regSignalName(QStringLiteral("[^а-яА-ЯёЁ]+"))
    , kind(command)
{
    signalNameValidator = new QRegularExpressionValidator(regSignalName, this);
    btnReference = new QPushButton(this);
    btnReference->setObjectName(QStringLiteral("btnReference"));
    if (const ProgramIcons* icons = p_data ? p_data->getIcons() : nullptr)
        btnReference->setIcon(QIcon(icons->userManual));
    btnReference->hide();
    connect(btnReference, &QPushButton::clicked, this, &ConstraintEditor::referenceRequested);
}

ConstraintEditor::~ConstraintEditor() = default;

const Locale& ConstraintEditor::texts() const
{
    return *p_data->getLocale();
}

SdcDocument& ConstraintEditor::document() const
{
    return sdcEditor->document();
}

std::unique_ptr<SdcRecord> ConstraintEditor::newRecord() const
{
    return SdcRecord::create(kind);
}

// Must be called from the derived constructor or later, not from this base's, because headerLabels
// is pure virtual here. It also has to precede updateLocale, tableRefresh and setConstraint, which
// use the widgets it creates.
void ConstraintEditor::buildWindow(QLayout* form)
{
    hatLabel = new QLabel(this);
    hatLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    groupAllItem = new QGroupBox(this);
    auto* inner = new QVBoxLayout(groupAllItem);
    inner->addLayout(form);

    commandEdit = new QLineEdit(groupAllItem);
    commandEdit->setObjectName(QStringLiteral("commandEdit"));
    commandEdit->setReadOnly(true);
    QPalette palette = commandEdit->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(Qt::gray).lighter(150));
        palette.setColor(group, QPalette::Text, Qt::darkGray);
    }
    commandEdit->setPalette(palette);
    inner->addWidget(commandEdit);

    insertBt = new QPushButton(groupAllItem);
    insertBt->setObjectName(QStringLiteral("insertBt"));
    cancelBt = new QPushButton(groupAllItem);
    cancelBt->setObjectName(QStringLiteral("cancelBt"));
    btnReference->show();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnReference);
    buttons->addStretch(3);
    buttons->addWidget(insertBt, 1);
    buttons->addWidget(cancelBt, 1);
    inner->addLayout(buttons);

    layoutAll = new QVBoxLayout(this);
    layoutAll->addWidget(hatLabel);
    layoutAll->addWidget(groupAllItem);

    // The table gets this window as parent but no place in its layout; getTableWidget hands it
    // out. Its events pass through the SDC editor window as event filter.
    table = new QTableWidget(0, headerLabels().size(), this);
    setTableParameters(table, headerLabels(), sdcEditor);
    connect(insertBt, &QPushButton::clicked, this, &ConstraintEditor::saveParameters);
    connect(cancelBt, &QPushButton::clicked, this, &QWidget::close);
}

void ConstraintEditor::setTableParameters(QTableWidget* table, const QStringList& labels, QObject* keyFilter)
{
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setColumnCount(labels.size());
    table->setHorizontalHeaderLabels(labels);
    if (keyFilter)
        table->installEventFilter(keyFilter);
}

void ConstraintEditor::fillTable(QTableWidget* table, const SdcDocument& document, SdcCommand command,
                                 const std::function<QStringList(const SdcRecord&)>& columns)
{
    const int rows = document.rowCount(command);
    // Spans belong to positions, not records: a row that was kept as written last time and is a
    // record now would still hide its columns after the first.
    table->clearSpans();
    table->setRowCount(rows);
    const int columnCount = table->columnCount();
    for (int row = 0; row < rows; ++row) {
        const SdcRecord* record = document.record(command, row);
        QStringList cells;
        if (record)
            cells = columns(*record);
        else
            cells << document.rowText(command, row).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Cells are reused between refills, so text, font and colour are set on each pass for both
        // kinds of row. A list shorter than the table yields empty cells through value().
        for (int column = 0; column < columnCount; ++column) {
            QTableWidgetItem* item = table->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                table->setItem(row, column, item);
            }
            item->setText(cells.value(column));
            QFont font = item->font();
            font.setItalic(!record);
            item->setFont(font);
            // A record's row takes the view's own colours, which follow its
            // state (a brush taken from the palette here would keep the
            // disabled grey of a refill while an editor is open).
            if (record)
                item->setData(Qt::ForegroundRole, QVariant());
            else
                item->setForeground(QBrush(Qt::darkGray));
        }
        if (!record && columnCount > 1)
            table->setSpan(row, 0, 1, columnCount);
    }
}

void ConstraintEditor::tableRefresh()
{
    fillTable(table, document(), kind, [this](const SdcRecord& record) { return rowTexts(record); });
}

void ConstraintEditor::setChangeButtonText(int mode, int)
{
    changeButtonText = mode != 1;
    updateLocale();
}

void ConstraintEditor::updateLocale()
{
    const Locale& t = texts();
    // Re-texting may change combo box items and so emit change signals; they must not write
    // half-filled choices into the record.
    Loading quiet(this);
    setWindowTitle(titleText());
    hatLabel->setText(hatText());
    insertBt->setText(changeButtonText ? t.buttons.Save : t.buttons.Add);
    cancelBt->setText(t.buttons.Cancel);
    btnReference->setToolTip(t.buttons.RefBtn);
    table->setHorizontalHeaderLabels(headerLabels());
    retranslateForm();
}

bool ConstraintEditor::setConstraint(int index)
{
    // A negative index starts a fresh record, owned here until saveParameters hands it to the
    // document; having no backup, it is simply dropped on any other close.
    if (index < 0) {
        fresh = newRecord();
        current = fresh.get();
        backup.reset();
        changeParameter = false;
    } else {
        // Looked up before any member changes, so a row without a record leaves the form and the
        // current edit as they were.
        SdcRecord* record = document().record(kind, index);
        if (!record)
            return false;
        fresh.reset();
        current = record;
        backup = record->clone();
        changeParameter = true;
    }
    {
        Loading quiet(this);
        loadForm(*current);
    }
    showNumbers();
    onTextChanged();
    formLoaded();
    return true;
}

void ConstraintEditor::graphicParameters()
{
    if (loading() || !current)
        return;
    readForm(*current);
    onTextChanged();
}

QLineEdit* ConstraintEditor::nameField(const char* objectName)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setValidator(signalNameValidator);
    connect(edit, &QLineEdit::textEdited, this, [this] { graphicParameters(); });
    return edit;
}

QComboBox* ConstraintEditor::choiceField(const QStringList& items, const char* objectName)
{
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(objectName));
    box->addItems(items);
    // Starts on the last item, index 2 of a list of three, or -1 for an empty list. The connection
    // is made afterwards, so this start value is not reported as a change.
    box->setCurrentIndex(items.size() - 1);
    connect(box, &QComboBox::currentTextChanged, this, [this] { graphicParameters(); });
    return box;
}

QCheckBox* ConstraintEditor::flagField(const char* objectName)
{
    auto* check = new QCheckBox(this);
    check->setObjectName(QString::fromLatin1(objectName));
    connect(check, &QCheckBox::stateChanged, this, [this] { graphicParameters(); });
    return check;
}

ComboBoxWithCompleter* ConstraintEditor::clockField(const char* objectName)
{
    auto* box = new ComboBoxWithCompleter(this);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setValidator(signalNameValidator);
    box->addItems(sdcEditor->existingClockNameInfo());
    connect(box, &QComboBox::currentTextChanged, this, [this] { graphicParameters(); });
    return box;
}

void ConstraintEditor::refillClocks(ComboBoxWithCompleter* box, bool fresh)
{
    const QStringList names = sdcEditor->existingClockNameInfo();
    if (!fresh) {
        // A row keeps its own clock text, a clock of the file or not.
        Loading quiet(this);
        const QString text = box->currentText();
        box->clear();
        box->addItems(names);
        // findText gives -1 for a clock the file lacks, which clears the edit line, so the text
        // has to be put back after this call, not before.
        box->setCurrentIndex(box->findText(text));
        box->setEditText(text);
        return;
    }
    // No Loading guard here: the first clock is meant to go into the record. The closing
    // graphicParameters call stores the box's text even if no signal came.
    box->clear();
    box->addItems(names);
    if (!names.isEmpty())
        box->setCurrentIndex(0);
    graphicParameters();
}

SpinBoxWithCorrectState* ConstraintEditor::numberField(double minimum, double maximum, int decimals,
                                                       const char* objectName, NumberShown show, NumberTaken take)
{
    auto* box = new SpinBoxWithCorrectState(this);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setDecimals(decimals);
    box->setLegalRange(minimum, maximum);
    numbers.push_back({box, std::move(show), std::move(take)});
    // The handler captures the box and searches for its binding, because a pointer into numbers
    // would dangle once a later numberField call makes the vector grow.
    connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this, box](double value) {
        if (loading() || !current)
            return;
        for (NumberBinding& number : numbers) {
            if (number.box != box)
                continue;
            // Enter repeats the value shown; that is no change of it.
            if (!number.changed && value == number.shown)
                return;
            // Once set, going back to the first value counts too: with 2 shown, typing 3 and then
            // 2 stores 3 and then 2, while repeating 2 at the start stores nothing and leaves the
            // number as read.
            number.changed = true;
            number.take(*current, value);
        }
        numberChanged(box);
        markNumbers();
        graphicParameters();
    });
    return box;
}

void ConstraintEditor::showNumbers(const QAbstractSpinBox* except)
{
    if (!current)
        return;
    {
        Loading quiet(this);
        for (NumberBinding& number : numbers) {
            if (number.box == except)
                continue;
            number.box->showValue(number.show(*current));
            // Read back from the box, because the valueChanged handler compares with the box's
            // value, which can be rounded to its decimals and so differ from the record's number.
            number.shown = number.box->value();
            number.changed = false;
        }
    }
    markNumbers();
}

void ConstraintEditor::markNumbers()
{
    for (const NumberBinding& number : numbers)
        number.box->setTextIsIncorrect(number.box->inLegalRange());
}

void ConstraintEditor::setChoice(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    if (index >= 0)
        box->setCurrentIndex(index);
}

void ConstraintEditor::onTextChanged()
{
    commandEdit->setText(current ? current->command() : QString());
}

QString ConstraintEditor::previewText() const
{
    return commandEdit->text();
}

void ConstraintEditor::saveParameters(bool)
{
    if (!current)
        return;
    // A row read without a field its editor asks for (legal SDC the form
    // would not make) may be saved without it; a new record may not, nor a
    // row that lost the field.
    const QString missing = missingField(*current);
    if (!missing.isEmpty() && !(changeParameter && backup && missingField(*backup) == missing)) {
        const Locale& t = texts();
        messageBox(nullptr, QMessageBox::Information, t.messages.Info_SDC_Wrong_Parameters,
                   t.messages.Info_SDC_Parameters_Doesnt_Set + QLatin1Char('\n') + missing, t.buttons.Ok);
        return;
    }
    // Ownership goes to the document here, so current is taken from append's result and no longer
    // relies on fresh.
    if (!changeParameter)
        current = document().append(std::move(fresh));
    // Taken before close, because closeEvent sets current to null. flagDestroyed is cleared for
    // closeEvent too, telling it to keep the edited row instead of restoring the backup.
    const QString line = current->command();
    flagDestroyed = false;
    sdcEditor->setChangedFileFlag(true);
    tableRefresh();
    sdcEditor->searchConstraints(line);
    close();
}

void ConstraintEditor::showEvent(QShowEvent* event)
{
    resize(width(), minimumSizeHint().height());
    const QRect outer = sdcEditor->frameGeometry();
    const QRect own = frameGeometry();
    move(outer.center().x() - own.width() / 2, outer.center().y() - own.height() / 2);
    // Order matters: disabling the parent window also disables its child widgets, this window
    // included, so it has to be enabled again afterwards.
    sdcEditor->setEnabled(false);
    setEnabled(true);
    QWidget::showEvent(event);
}

void ConstraintEditor::closeEvent(QCloseEvent* event)
{
    // assign puts the old values into the record the document already holds, so the row itself
    // stays. A fresh record that was not saved is not in the document and needs no undo; on a
    // second close current is null and nothing is restored.
    if (flagDestroyed && changeParameter && current && backup)
        current->assign(*backup);
    flagDestroyed = true;
    // Cleared before fresh is released, since it may point to that record; a null current also
    // makes later form signals do nothing. The refresh below then shows the restored values.
    current = nullptr;
    fresh.reset();
    backup.reset();
    changeParameter = false;
    tableRefresh();
    sdcEditor->setEnabled(true);
    QWidget::closeEvent(event);
}
