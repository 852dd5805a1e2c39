/*
 * Offers the two languages in a combo box whose row number is the language number, so rows and
 * languages convert without a table. A pick changes _currentLanguage and emits isChanged; the
 * program's language changes only in accept(), which then asks for relabelling.
 */
#include "toolwindows/EditLanguage.h"

#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "resources/ProgramIcons.h"
#include "toolwindows/WindowSupport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

EditLanguage::EditLanguage(ProgramData* programData, QWidget* parent) : QWidget(parent), _programData(programData)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    _chooseLanguageLabel = new QLabel(this);
    _languageBox = new QComboBox(this);
    _languageBox->addItem(iconOf(programData, &ProgramIcons::english), QString());
    _languageBox->addItem(iconOf(programData, &ProgramIcons::russian), QString());
    grid->addWidget(_chooseLanguageLabel, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(_languageBox, 1, 1);
    _currentLanguage = programLanguage();
    // Selected before the handler is connected, so building the widget emits no isChanged.
    _languageBox->setCurrentIndex(_currentLanguage);
    connect(_languageBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int row) {
        _currentLanguage = row;
        emit isChanged();
    });
    updateLocale();
}

int EditLanguage::programLanguage() const
{
    return textsOf(_programData).currentLanguage();
}

void EditLanguage::accept()
{
    // An unchanged pick returns here and sends no updateLocaleNeeded.
    if (_currentLanguage == programLanguage() || !_programData)
        return;
    _programData->setCurrentLanguage(_currentLanguage);
    emit updateLocaleNeeded();
}

void EditLanguage::reject()
{
    // If the row moves, the handler also resets _currentLanguage and emits isChanged.
    _languageBox->setCurrentIndex(programLanguage());
}

void EditLanguage::showEvent(QShowEvent* event)
{
    // Showing the chooser again drops a pick that was not accepted.
    if (programLanguage() != _currentLanguage)
        _languageBox->setCurrentIndex(programLanguage());
    QWidget::showEvent(event);
}

void EditLanguage::updateLocale()
{
    const auto& texts = textsOf(_programData).mainWindow.menuesAndActions;
    _chooseLanguageLabel->setText(texts.Preferences_Language);
    _languageBox->setItemText(0, texts.Preferences_Language_English);
    _languageBox->setItemText(1, texts.Preferences_Language_Russian);
}
