/*
 * Lays out the search and replace fields with their buttons and turns user input into signals that
 * carry the texts and the two switches. Typing, the buttons and Enter in the search field each end
 * in one of the slots, which emits the matching signal. The switch buttons only store their state
 * in flags, which the other slots read when they emit. showWindow arms a one-shot flag so that
 * filling in the search text does not count as typing.
 */
#include "editortabs/FindAndReplaceWidget.h"

#include "editortabs/LocaleOf.h"
#include "programdata/ProgramData.h"
#include "resources/ProgramIcons.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

// A null `icon` still gives a working button, only without a picture, so the bar can be built
// without program data.
QPushButton* iconButton(QWidget* parent, const QPixmap* icon)
{
    auto* button = new QPushButton(parent);
    if (icon)
        button->setIcon(QIcon(*icon));
    return button;
}

} // namespace

FindAndReplaceWidget::FindAndReplaceWidget(ProgramData* data, QWidget* parent)
    : QWidget(parent, Qt::Tool), programData(data)
{
    const ProgramIcons* icons = programData ? programData->getIcons() : nullptr;
    btnRegExp = iconButton(this, icons ? &icons->regexp : nullptr);
    btnCaseSensitive = iconButton(this, icons ? &icons->caseSensitive : nullptr);
    btnFindNext = iconButton(this, icons ? &icons->next : nullptr);
    btnFindPrev = iconButton(this, icons ? &icons->prev : nullptr);
    btnReplace = iconButton(this, icons ? &icons->replace : nullptr);
    btnReplaceAll = iconButton(this, icons ? &icons->replaceAll : nullptr);
    btnClose = iconButton(this, icons ? &icons->remove : nullptr);
    const QSize iconSize = btnClose->iconSize();
    // The close icon is a third of the default size in each direction: 16 by 16 becomes 5 by 5,
    // since 5.33 rounds to 5.
    btnClose->setIconSize(QSize(qRound(iconSize.width() / 3.0), qRound(iconSize.height() / 3.0)));

    // Both toggles start from the flags' initial values, so button and flag agree before the first
    // click; after that the clicked signal keeps them in step.
    btnRegExp->setCheckable(true);
    btnRegExp->setChecked(flagRegExp);
    btnCaseSensitive->setCheckable(true);
    btnCaseSensitive->setChecked(flagCaseSensitive);

    lFind = new QLabel(this);
    lReplace = new QLabel(this);
    leText = new QLineEdit(this);
    leReplaceWith = new QLineEdit(this);

    for (QPushButton* button : {btnFindNext, btnFindPrev, btnReplace, btnReplaceAll, btnClose})
        button->setFixedSize(button->minimumSizeHint());
    // The two toggles borrow the size of the find-next button, so the icon buttons in the first
    // row line up.
    btnRegExp->setFixedSize(btnFindNext->minimumSizeHint());
    btnCaseSensitive->setFixedSize(btnFindNext->minimumSizeHint());

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    layout->addWidget(btnRegExp, 0, 0);
    layout->addWidget(btnCaseSensitive, 0, 1);
    layout->addWidget(lFind, 0, 2, Qt::AlignRight);
    layout->addWidget(leText, 0, 3);
    layout->addWidget(btnFindPrev, 0, 4);
    layout->addWidget(btnFindNext, 0, 5);
    layout->addWidget(btnClose, 0, 6, Qt::AlignTop);
    layout->addWidget(lReplace, 1, 2, Qt::AlignRight);
    layout->addWidget(leReplaceWith, 1, 3);
    layout->addWidget(btnReplace, 1, 4);
    layout->addWidget(btnReplaceAll, 1, 5);

    connect(leText, &QLineEdit::textChanged, this, &FindAndReplaceWidget::slotTextChanged);
    connect(btnFindNext, &QPushButton::clicked, this, &FindAndReplaceWidget::slotFindNext);
    connect(btnFindPrev, &QPushButton::clicked, this, &FindAndReplaceWidget::slotFindPrev);
    connect(btnReplace, &QPushButton::clicked, this, &FindAndReplaceWidget::slotReplace);
    connect(btnReplaceAll, &QPushButton::clicked, this, &FindAndReplaceWidget::slotReplaceAll);
    connect(btnCaseSensitive, &QPushButton::clicked, this, &FindAndReplaceWidget::slotCaseSensitive);
    connect(btnRegExp, &QPushButton::clicked, this, &FindAndReplaceWidget::slotRegExp);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    leText->installEventFilter(this);
    leReplaceWith->installEventFilter(this);

    // Needs every label, field and button to exist already, since it sets a text or tooltip on
    // each of them.
    updateLocale();
    hide();
}

void FindAndReplaceWidget::showWindow(const QString& str, bool onlyFind)
{
    // Has to come before setText: a text that differs from the field's makes setText emit
    // textChanged at once, and slotTextChanged then uses up the flag instead of emitting
    // signalFind.
    showFlag = true;
    leText->setText(str);
    // The four widgets of the replace row are switched on every opening, because the same bar
    // serves both find and replace and may have been opened the other way before.
    for (QWidget* w : {static_cast<QWidget*>(leReplaceWith), static_cast<QWidget*>(btnReplace),
                       static_cast<QWidget*>(btnReplaceAll), static_cast<QWidget*>(lReplace)})
        w->setVisible(!onlyFind);
    show();
    activateWindow();
    leText->setFocus();
}

void FindAndReplaceWidget::updateLocale()
{
    const Locale& t = localeOf(programData);
    const LocaleMainWindow_FindTool& f = t.mainWindow.findTool;
    setWindowTitle(f.Header);
    btnRegExp->setToolTip(f.RegExp);
    btnCaseSensitive->setToolTip(f.CaseSensitive);
    btnFindNext->setToolTip(f.Next);
    btnFindPrev->setToolTip(f.Previous);
    btnReplace->setToolTip(f.Replace);
    btnReplaceAll->setToolTip(f.ReplaceAll);
    btnClose->setToolTip(f.Close);
    lFind->setText(f.Label_Find);
    lReplace->setText(f.Label_Replace);
    leText->setPlaceholderText(f.PlaceholderText);
    leReplaceWith->setPlaceholderText(f.PlaceholderText);
}

void FindAndReplaceWidget::slotTextChanged(const QString& text)
{
    if (showFlag) {
        showFlag = false;
        return;
    }
    emit signalFind(text, flagCaseSensitive, flagRegExp);
}

void FindAndReplaceWidget::slotFindNext()
{
    emit signalFindNext(leText->text(), flagCaseSensitive, flagRegExp);
}

void FindAndReplaceWidget::slotFindPrev()
{
    emit signalFindPrev(leText->text(), flagCaseSensitive, flagRegExp);
}

void FindAndReplaceWidget::slotReplace()
{
    emit signalReplace(leText->text(), leReplaceWith->text(), flagCaseSensitive, flagRegExp);
}

void FindAndReplaceWidget::slotReplaceAll()
{
    emit signalReplaceAll(leText->text(), leReplaceWith->text(), flagCaseSensitive, flagRegExp);
}

// Stores the switch without starting a search; the new value travels with the next edit, find or
// replace signal. slotRegExp works the same way.
void FindAndReplaceWidget::slotCaseSensitive(bool val)
{
    flagCaseSensitive = val;
}

void FindAndReplaceWidget::slotRegExp(bool val)
{
    flagRegExp = val;
}

void FindAndReplaceWidget::showEvent(QShowEvent* event)
{
    event->accept();
}

// Runs for the close button and for any other call of close(). The signal goes out while the close
// is still in progress, so a directly connected slot may hide or reparent the bar here but must
// not delete it.
void FindAndReplaceWidget::closeEvent(QCloseEvent* event)
{
    emit signalClosed();
    event->accept();
}

// Both fields install this filter, but only keys in the search field are acted on; Enter in the
// replace field starts nothing here. Key_Return is the main key and Key_Enter the one on the
// keypad.
bool FindAndReplaceWidget::eventFilter(QObject* object, QEvent* event)
{
    if (object == leText && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift reverses the direction: Enter finds the next match, Shift+Enter the previous
            // one.
            if (key->modifiers() & Qt::ShiftModifier)
                slotFindPrev();
            else
                slotFindNext();
            event->accept();
        }
    }
    // False in every case, so the field still receives the key after the search slot has run.
    return false;
}
