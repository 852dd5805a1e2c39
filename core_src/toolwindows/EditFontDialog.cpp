/*
 * Keeps one font, _currentFont, in step with two lists, two text fields and a preview. Typing in a
 * field selects a list row, the row's handler changes the font, and updateFont() announces and
 * previews it. Picking a row does not write the field, so the field still holds the earlier text
 * when reject() reads it. accept() closes the dialog and writes the font into the fields;
 * acceptByParent() sends fontSelected and makes the result the new starting point, to which
 * rejectByParent() returns.
 */
#include "toolwindows/EditFontDialog.h"

#include "locale/Locale.h"
#include "resources/ProgramIcons.h"
#include "toolwindows/WindowSupport.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringListModel>

EditFontDialog::EditFontDialog(ProgramData* programData, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), _programData(programData)
{
    setWindowModality(Qt::ApplicationModal);
    init();
    updateLocale();
}

EditFontDialog::~EditFontDialog()
{
    // The default font is a plain heap object without a Qt parent, so it is not freed along with
    // the child widgets.
    delete _defaultFont;
}

void EditFontDialog::init()
{
    _familyLabel = new QLabel(this);
    _fontFamilyLineEdit = new QLineEdit(_currentFont.family(), this);
    _fontFamilyListView = new QListView(this);
    _fontFamilyListView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    QFontDatabase database;
    for (const QString& family : database.families()) {
        if (database.writingSystems(family).contains(QFontDatabase::Cyrillic))
            _fontFamilies << family;
    }
    _familyModel = new QStringListModel(_fontFamilies, this);
    _fontFamilyListView->setModel(_familyModel);
    // The row is selected before its handler is connected, because the handler ends in
    // updatePreview(), which needs the labels created further down. The connection in turn has to
    // follow setModel(), which gives the view a new selection model.
    selectFamilyRow(_fontFamilies.indexOf(_currentFont.family()));
    connect(_fontFamilyListView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onFamilyRowChanged(current.row()); });
    connect(_fontFamilyLineEdit, &QLineEdit::textChanged, this, &EditFontDialog::onFamilyTextChanged);

    _sizeLabel = new QLabel(this);
    _fontSizeLineEdit = new QLineEdit(QString::number(_currentFont.pointSize()), this);
    _fontSizeLineEdit->setValidator(new QIntValidator(FirstSize, LastSize, _fontSizeLineEdit));
    QStringList sizes;
    for (int size = FirstSize; size <= LastSize; ++size)
        sizes << QString::number(size);
    _sizeModel = new QStringListModel(sizes, this);
    _fontSizeListView = new QListView(this);
    _fontSizeListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _fontSizeListView->setModel(_sizeModel);
    selectSizeRow(sizeRow(_currentFont.pointSize()));
    connect(_fontSizeListView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onSizeRowChanged(current.row()); });
    connect(_fontSizeLineEdit, &QLineEdit::textChanged, this, &EditFontDialog::onSizeTextChanged);

    _previewLabelRus = new QLabel(QString::fromUtf8("АаБбВвГг"), this);
    _previewLabelEng = new QLabel(QStringLiteral("AaBbCcDd"), this);
    for (QLabel* preview : {_previewLabelRus, _previewLabelEng}) {
        preview->setAlignment(Qt::AlignCenter);
        preview->setTextInteractionFlags(Qt::NoTextInteraction);
        preview->setObjectName(QStringLiteral("FontPreviewLabel"));
        preview->setFont(_currentFont);
    }
    auto* previews = new QHBoxLayout();
    previews->addWidget(_previewLabelRus);
    previews->addWidget(_previewLabelEng);

    _buttonBox = new QDialogButtonBox(this);
    QPushButton* apply = _buttonBox->addButton(QString(), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = _buttonBox->addButton(QString(), QDialogButtonBox::RejectRole);
    // With autoDefault off, Cancel does not take over the Enter key from Apply when it gets the
    // focus.
    cancel->setDefault(false);
    cancel->setAutoDefault(false);
    apply->setDefault(true);
    connect(_buttonBox, &QDialogButtonBox::accepted, this, &EditFontDialog::accept);
    connect(_buttonBox, &QDialogButtonBox::rejected, this, &EditFontDialog::reject);
    // The page's commit hands the chosen font to the listeners.
    connect(this, &QDialog::accepted, this, [this] { emit fontSelected(_currentFont); });

    _mainLayout = new QGridLayout(this);
    _mainLayout->addWidget(_familyLabel, 0, 0);
    _mainLayout->addWidget(_sizeLabel, 0, 1);
    _mainLayout->addWidget(_fontFamilyLineEdit, 1, 0);
    _mainLayout->addWidget(_fontSizeLineEdit, 1, 1);
    _mainLayout->addWidget(_fontFamilyListView, 2, 0);
    _mainLayout->addWidget(_fontSizeListView, 2, 1);
    _mainLayout->addLayout(previews, 3, 0, 1, 2);
    _mainLayout->addWidget(_buttonBox, 4, 1);
    _mainLayout->setColumnStretch(0, 10);
    _mainLayout->setColumnStretch(1, 1);

    // These texts are the starting point for rejectByParent(); _familyLatest is the fallback for
    // reject().
    _initialFamily = _fontFamilyLineEdit->text();
    _initialSize = _fontSizeLineEdit->text();
    _familyLatest = _initialFamily;
}

// ---- Rows -------------------------------------------------------------------

void EditFontDialog::selectFamilyRow(int row)
{
    // A row of -1, the result for an unknown family, leaves the selection as it is. If the current
    // row does change, onFamilyRowChanged() has already run when setCurrentIndex() returns.
    if (row < 0 || row >= _familyModel->rowCount())
        return;
    const QModelIndex index = _familyModel->index(row);
    _fontFamilyListView->setCurrentIndex(index);
    _fontFamilyListView->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void EditFontDialog::selectSizeRow(int row)
{
    if (row < 0 || row >= _sizeModel->rowCount())
        return;
    const QModelIndex index = _sizeModel->index(row);
    _fontSizeListView->setCurrentIndex(index);
    _fontSizeListView->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

int EditFontDialog::sizeRow(int pointSize) const
{
    // The size list starts at 6, so 12 points give row 6 and 72 points give row 66. Sizes 5 and 73
    // give -1, as does a font sized in pixels, whose pointSize() is -1.
    return pointSize >= FirstSize && pointSize <= LastSize ? pointSize - FirstSize : -1;
}

QString EditFontDialog::selectedFamily() const
{
    return _fontFamilyListView->currentIndex().data().toString();
}

QString EditFontDialog::selectedSize() const
{
    return _fontSizeListView->currentIndex().data().toString();
}

void EditFontDialog::onFamilyRowChanged(int row)
{
    if (row < 0 || row >= _fontFamilies.size())
        return;
    _currentFont.setFamily(_fontFamilies.at(row));
    updateFont();
}

void EditFontDialog::onSizeRowChanged(int row)
{
    bool ok = false;
    const int size = _sizeModel->index(row).data().toString().toInt(&ok);
    if (ok)
        _currentFont.setPointSize(size);
    updateFont();
}

void EditFontDialog::onFamilyTextChanged(const QString& text)
{
    // Empty text would match the first family, so clearing the field keeps the selection instead.
    if (text.isEmpty())
        return;
    // Finds the first family that starts with the typed text, case-sensitively. escape() keeps
    // characters such as a dot or plus from acting as pattern syntax. If the list holds Arial and
    // then Arial Black, "Ari" selects Arial and "Arial B" selects Arial Black.
    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("^") + QRegularExpression::escape(text) + QStringLiteral(".*")));
    const int row = _fontFamilies.indexOf(pattern);
    if (row < 0)
        return;
    selectFamilyRow(row);
    updateFont();
}

void EditFontDialog::onSizeTextChanged(const QString& text)
{
    bool ok = false;
    const int size = text.toInt(&ok);
    // The validator lets unfinished numbers through, so the range is checked here: while 12 is
    // being typed, the 1 gives -1 and is ignored, then 12 selects row 6.
    const int row = ok ? sizeRow(size) : -1;
    if (row < 0)
        return;
    selectSizeRow(row);
    updateFont();
}

// ---- Font -------------------------------------------------------------------

void EditFontDialog::updateFont()
{
    // Sent for choices that are not applied yet, unlike fontSelected, which waits for the page's
    // commit.
    emit currentFontChanged(_currentFont);
    updatePreview();
}

void EditFontDialog::updatePreview()
{
    _previewLabelEng->setFont(_currentFont);
    _previewLabelRus->setFont(_currentFont);
}

void EditFontDialog::setCurrentFont(const QFont& font)
{
    if (font == _currentFont)
        return;
    // Stored before the rows are selected, because their handlers replace only family or size and
    // must work on the new font's other attributes.
    _currentFont = font;
    const int familyRow = _fontFamilies.indexOf(font.family());
    if (familyRow >= 0) {
        selectFamilyRow(familyRow);
        _fontFamilyLineEdit->setText(font.family());
    }
    const int row = sizeRow(font.pointSize());
    if (row >= 0) {
        selectSizeRow(row);
        _fontSizeLineEdit->setText(QString::number(font.pointSize()));
    }
    // the rows and fields above may have rebuilt the font from their texts
    _currentFont = font;
    // A font set from outside becomes the new starting point, so a later rejectByParent() returns
    // to it and not to the earlier texts.
    _initialFamily = _fontFamilyLineEdit->text();
    _initialSize = _fontSizeLineEdit->text();
    _familyLatest = _initialFamily;
    updateFont();
}

void EditFontDialog::setDefaultFont(const QFont& font)
{
    // The button is created on the first call; later calls only replace the font behind it.
    if (!_buttonSetToDefaults) {
        _buttonSetToDefaults = new QPushButton(iconOf(_programData, &ProgramIcons::setToDefaults),
                                               textsOf(_programData).buttons.SetToDefaults, this);
        _buttonSetToDefaults->setDefault(false);
        _buttonSetToDefaults->setAutoDefault(false);
        _mainLayout->addWidget(_buttonSetToDefaults, 4, 0, Qt::AlignLeft);
        connect(_buttonSetToDefaults, &QPushButton::clicked, this, &EditFontDialog::slotSetToDefaults);
    }
    delete _defaultFont;
    _defaultFont = new QFont(font);
}

void EditFontDialog::slotSetToDefaults()
{
    if (!_defaultFont)
        return;
    const QFont font = *_defaultFont;
    // The row handlers change _currentFont, so it is set before them and again after them to end
    // up exactly as the default. The text fields are left alone until the choice is applied.
    _currentFont = font;
    selectFamilyRow(_fontFamilies.indexOf(font.family()));
    selectSizeRow(sizeRow(font.pointSize()));
    _currentFont = font;
    updateFont();
}

void EditFontDialog::applyCurrentFont()
{
    // Writing a field can run its handler, which selects a row and changes _currentFont; the copy
    // keeps both texts based on the font as it was on entry.
    const QFont font = _currentFont;
    _fontFamilyLineEdit->setText(font.family());
    _fontSizeLineEdit->setText(QString::number(font.pointSize()));
    _fontFamilyListView->scrollTo(_fontFamilyListView->currentIndex(), QAbstractItemView::PositionAtCenter);
    _fontSizeListView->scrollTo(_fontSizeListView->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void EditFontDialog::accept()
{
    // This result makes QDialog emit finished() without accepted(), so fontSelected is not sent
    // yet. The initial texts stay unchanged here, which lets the page still undo the choice with
    // rejectByParent().
    done(AppliedResult);
    applyCurrentFont();
    _familyLatest = _fontFamilyLineEdit->text();
}

void EditFontDialog::reject()
{
    const QString family = _fontFamilyLineEdit->text();
    const int familyRow = _fontFamilies.indexOf(family);
    // Rows picked but not applied go back to what the fields say: with 12 in the field and 20
    // picked in the list, row 6 is selected and its handler sets 12 points again. A family text
    // that names no offered family is replaced by the last applied one.
    if (familyRow >= 0)
        selectFamilyRow(familyRow);
    else
        _fontFamilyLineEdit->setText(_familyLatest);
    bool ok = false;
    const int size = _fontSizeLineEdit->text().toInt(&ok);
    if (ok)
        selectSizeRow(sizeRow(size));
    QDialog::reject();
}

void EditFontDialog::acceptByParent()
{
    // Emitting the signal directly runs the lambda from init(), which sends fontSelected even if
    // the dialog is not open. It comes first so that listeners get the font before the field
    // handlers can touch it.
    emit accepted();
    applyCurrentFont();
    _initialFamily = _fontFamilyLineEdit->text();
    _initialSize = _fontSizeLineEdit->text();
    _familyLatest = _initialFamily;
}

void EditFontDialog::rejectByParent()
{
    // A field that already holds its starting text sends no change signal; in that case reject()
    // selects the row from the text.
    _fontFamilyLineEdit->setText(_initialFamily);
    _fontSizeLineEdit->setText(_initialSize);
    reject();
}

void EditFontDialog::updateLocale()
{
    const Locale& texts = textsOf(_programData);
    setWindowTitle(texts.allSettings.FontEditor);
    const QList<QAbstractButton*> buttons = _buttonBox->buttons();
    // The buttons were created without text, so they are told apart by role.
    for (QAbstractButton* button : buttons) {
        const QDialogButtonBox::ButtonRole role = _buttonBox->buttonRole(button);
        if (role == QDialogButtonBox::AcceptRole)
            button->setText(texts.buttons.Apply);
        else if (role == QDialogButtonBox::RejectRole)
            button->setText(texts.buttons.Cancel);
    }
    if (_buttonSetToDefaults)
        _buttonSetToDefaults->setText(texts.buttons.SetToDefaults);
    _familyLabel->setText(texts.allSettings.Font);
    _sizeLabel->setText(texts.allSettings.Size);
}
