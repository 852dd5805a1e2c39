/*
 * Provides what settings pages with font rows have in common. The result of a row's font dialog is
 * copied into two read-only fields, and comparing these with a snapshot of their texts shows
 * whether something has changed. Accepting commits the dialogs and renews the snapshot, while
 * rejecting reverts the dialogs. A page must add its button box before it calls
 * updateButtonTexts(), which uses the box without a test.
 */
#include "toolwindows/SettingsPage.h"

#include "locale/Locale.h"
#include "toolwindows/EditFontDialog.h"
#include "toolwindows/WindowSupport.h"
#include "ui/messageBox.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SettingsPage::SettingsPage(ProgramData* programData, QWidget* parent) : QDialog(parent), _programData(programData)
{
    // a page of the settings window's stack, not a window of its own
    setWindowFlags(Qt::Widget);
}

SettingsPage::FontRow* SettingsPage::addFontRow(QGridLayout* grid, int row, const QFont& current,
                                                const QFont& defaults)
{
    // Each row has its own allocation, so the pointer returned here and captured by the lambda
    // below stays valid when rowStore grows.
    rowStore.push_back(std::make_unique<FontRow>());
    FontRow* font = rowStore.back().get();
    font->dialog = new EditFontDialog(_programData, this);
    font->dialog->setCurrentFont(current);
    font->dialog->setDefaultFont(defaults);
    font->dialog->applyCurrentFont();

    font->caption = new QLabel(this);
    font->family = new QLineEdit(current.family(), this);
    font->size = new QLineEdit(QString::number(current.pointSize()), this);
    font->family->setReadOnly(true);
    font->size->setReadOnly(true);
    font->select = new QPushButton(this);
    font->select->setDefault(false);
    font->select->setAutoDefault(false);
    grid->addWidget(font->caption, row, 0, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(font->family, row + 1, 0);
    grid->addWidget(font->size, row + 1, 1);
    grid->addWidget(font->select, row + 1, 2);

    EditFontDialog* dialog = font->dialog;
    connect(font->select, &QPushButton::clicked, dialog, &QWidget::show);
    connect(dialog, &QDialog::finished, this, [this, font] { fontDialogFinished(font); });
    fontRows.append(font);
    return font;
}

// Shows the dialog's font in the fields and raises the changed flag if it differs from the
// snapshot. The flag is not cleared here when the user returns to the old font; isChanged() and
// closeEvent() find that out by comparing.
void SettingsPage::fontDialogFinished(FontRow* row)
{
    const QFont chosen = row->dialog->currentFont();
    const QString family = chosen.family();
    const QString size = QString::number(chosen.pointSize());
    if (row->family->text() != family)
        row->family->setText(family);
    if (row->size->text() != size)
        row->size->setText(size);
    if (family != row->unchangedFamily || size != row->unchangedSize)
        _isChanged = true;
    if (_applyAndCloseButton)
        _applyAndCloseButton->setFocus();
}

// Apply accepts and leaves the window open, OK accepts and then closes it, and Cancel closes it by
// way of the rejected() signal.
void SettingsPage::addButtonBox(QGridLayout* grid, int row, bool okAutoDefault)
{
    _buttonBox = new QDialogButtonBox(this);
    QPushButton* apply = _buttonBox->addButton(QString(), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = _buttonBox->addButton(QString(), QDialogButtonBox::RejectRole);
    // The action role keeps this button out of the box's accepted() and rejected() signals, so its
    // click gets a handler of its own below.
    _applyAndCloseButton = _buttonBox->addButton(QString(), QDialogButtonBox::ActionRole);
    for (QPushButton* button : {apply, cancel, _applyAndCloseButton}) {
        button->setDefault(false);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
    }
    if (okAutoDefault)
        _applyAndCloseButton->setAutoDefault(true);
    _applyAndCloseButton->setDefault(true);
    grid->addWidget(_buttonBox, row, 0, 1, 3);

    connect(_buttonBox, &QDialogButtonBox::accepted, this, &SettingsPage::accept);
    connect(_buttonBox, &QDialogButtonBox::rejected, this, &SettingsPage::reject);
    connect(_applyAndCloseButton, &QPushButton::clicked, this, [this] {
        accept();
        closeHoldingWindow(this);
    });
    // Covers the Cancel button as well as the answer No in closeEvent(), since both go through
    // reject().
    connect(this, &QDialog::rejected, this, [this] { closeHoldingWindow(this); });
}

void SettingsPage::updateButtonTexts()
{
    const Locale& texts = textsOf(_programData);
    for (QAbstractButton* button : _buttonBox->buttons()) {
        // The buttons are created without text, so their roles tell them apart; the default case
        // is the OK button with its action role.
        switch (_buttonBox->buttonRole(button)) {
        case QDialogButtonBox::AcceptRole:
            button->setText(texts.buttons.Apply);
            break;
        case QDialogButtonBox::RejectRole:
            button->setText(texts.buttons.Cancel);
            break;
        default:
            button->setText(texts.buttons.Ok);
            break;
        }
    }
    for (FontRow* row : fontRows) {
        row->select->setText(texts.buttons.Select);
        row->dialog->updateLocale();
    }
}

bool SettingsPage::matchesSnapshot() const
{
    for (const FontRow* row : fontRows) {
        if (row->family->text() != row->unchangedFamily || row->size->text() != row->unchangedSize)
            return false;
    }
    return true;
}

void SettingsPage::takeSnapshot()
{
    for (FontRow* row : fontRows) {
        row->unchangedFamily = row->family->text();
        row->unchangedSize = row->size->text();
    }
}

void SettingsPage::commit()
{
    for (FontRow* row : fontRows)
        row->dialog->acceptByParent();
}

void SettingsPage::revert()
{
    for (FontRow* row : fontRows)
        row->dialog->rejectByParent();
}

// The comparison outranks the flag: with a snapshot of size 10, choosing 12 and then 10 again
// returns false and clears the flag.
bool SettingsPage::isChanged()
{
    if (matchesSnapshot()) {
        _isChanged = false;
        return false;
    }
    return _isChanged;
}

// Does not call QDialog::accept(), which would hide the page. The snapshot follows the commit, so
// later changes are measured against the fonts just applied.
void SettingsPage::accept()
{
    commit();
    takeSnapshot();
    _isChanged = false;
    emit accepted();
}

void SettingsPage::reject()
{
    undoChanges();
    emit rejected();
}

void SettingsPage::undoChanges()
{
    revert();
    _isChanged = false;
}

void SettingsPage::slotOK()
{
    accept();
}

// Undoes the edits without emitting rejected(), so unlike reject() it does not close the holding
// window.
void SettingsPage::slotCancel()
{
    undoChanges();
}

void SettingsPage::showEvent(QShowEvent* event)
{
    if (_applyAndCloseButton)
        _applyAndCloseButton->setFocus();
    // Each time the page is shown, the texts on display become the state that later changes are
    // compared with.
    takeSnapshot();
    QDialog::showEvent(event);
}

void SettingsPage::closeEvent(QCloseEvent* event)
{
    if (matchesSnapshot()) {
        _isChanged = false;
    } else if (_isChanged) {
        const Locale& texts = textsOf(_programData);
        const int answer = messageBox(this, QMessageBox::Question, texts.messages.Question,
                                      texts.messages.Question_OptionsChangedSaveChanges, texts.buttons.Yes,
                                      texts.buttons.No, texts.buttons.Cancel);
        // Yes saves and No reverts, which also closes the holding window; any other answer emits
        // dontClose() so that a listener can keep the window open.
        if (answer == 0)
            accept();
        else if (answer == 1)
            reject();
        else
            emit dontClose();
    }
    // The event is refused in every case, because the page is part of the settings window and does
    // not close by itself.
    event->ignore();
}
