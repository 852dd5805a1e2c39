/*
 * Lets the user pick a built-in style by name and opens the style-sheet window for a custom one. A
 * pick stays in _currentStyle until accept() writes it to the user data. Both that write and the
 * style-sheet window's own update signal lead to updateStyleNeeded.
 */
#include "toolwindows/EditStyle.h"

#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/UserData.h"
#include "resources/ProgramIcons.h"
#include "sharedwindows/StylesheetWindow.h"
#include "toolwindows/WindowSupport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

EditStyle::EditStyle(ProgramData* programData, QWidget* parent) : QWidget(parent), _programData(programData)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    _chooseStyleLabel = new QLabel(this);
    _styleBox = new QComboBox(this);
    _styleBox->addItems({QStringLiteral("Fusion"), QStringLiteral("Light"), QStringLiteral("Dark"),
                         QStringLiteral("Dark Neon")});
    _customStyleButton = new QPushButton(iconOf(programData, &ProgramIcons::appStyle), QString(), this);
    grid->addWidget(_chooseStyleLabel, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(_styleBox, 1, 0);
    grid->addWidget(_customStyleButton, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 0);
    _stylesheetWindow = new StylesheetWindow(programData, this);

    // Selects the stored style while no handler is connected, so no isChanged is sent;
    // _currentStyle therefore has to be read from the box by hand.
    reject();
    _currentStyle = _styleBox->currentText();
    connect(_styleBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        _currentStyle = text;
        emit isChanged();
    });
    connect(_stylesheetWindow, &StylesheetWindow::signalUpdateAppStyle, this, &EditStyle::updateStyleNeeded);
    connect(_customStyleButton, &QPushButton::clicked, this, &EditStyle::slotCustomStyle);
    updateLocale();
}

QString EditStyle::storedStyle() const
{
    UserData* user = _programData ? _programData->getUserData() : nullptr;
    return user ? user->getApplicationStyle() : QString();
}

void EditStyle::accept()
{
    UserData* user = _programData ? _programData->getUserData() : nullptr;
    // Without user data there is nowhere to store the pick, and an equal style needs no update.
    if (!user || _currentStyle == user->getApplicationStyle())
        return;
    user->setApplicationStyle(_currentStyle);
    emit updateStyleNeeded();
}

void EditStyle::reject()
{
    // A stored name that the box does not list gives -1 and leaves the current row alone.
    const int row = _styleBox->findText(storedStyle());
    if (row >= 0)
        _styleBox->setCurrentIndex(row);
}

void EditStyle::showEvent(QShowEvent* event)
{
    // Each time the chooser is shown, a pick that was not accepted gives way to the stored style.
    reject();
    QWidget::showEvent(event);
}

void EditStyle::slotSetToDefaults()
{
    // Only moves the box, which emits isChanged if the text differs; storing waits for accept().
    _styleBox->setCurrentText(QStringLiteral("Fusion"));
}

void EditStyle::slotCustomStyle()
{
    _stylesheetWindow->show();
    centreOnScreenAt(_stylesheetWindow, mapToGlobal(rect().center()));
}

void EditStyle::updateLocale()
{
    const auto& texts = textsOf(_programData).mainWindow.menuesAndActions;
    _chooseStyleLabel->setText(texts.Preferences_ApplicationStyle);
    _customStyleButton->setText(texts.Preferences_CustomStyle);
    _stylesheetWindow->updateLocale();
}
