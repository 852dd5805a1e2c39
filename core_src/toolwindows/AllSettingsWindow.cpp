/*
 * Gathers three settings pages in one dialog: a tree at the left picks the page that a stack at
 * the right shows. Tree items and stacked pages are matched by index alone, so both follow the
 * order in which init() adds the pages. A page with unapplied changes holds the user back when the
 * tree's selection moves, until the changes are applied or cancelled. Closing is put to the pages
 * by synchronous events, and a page objects by a signal that sets a flag read afterwards. Changes
 * of language or style reported by the application page are passed on as the window's own signals.
 */
#include "toolwindows/AllSettingsWindow.h"

#include "locale/Locale.h"
#include "resources/ProgramIcons.h"
#include "toolwindows/AppSettings.h"
#include "toolwindows/EditorSettings.h"
#include "sharedwindows/StylesheetWindow.h"
#include "toolwindows/ToolsPreferencesWindow.h"
#include "toolwindows/WindowSupport.h"
#include "ui/messageBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QMetaObject>
#include <QStackedWidget>
#include <QTreeWidget>

namespace {

// Asks through the meta-object, so pages need no common base class here; isChanged() must be a
// slot or Q_INVOKABLE to be found. A page without it counts as unchanged.
bool pageIsChanged(QWidget* page)
{
    const QMetaObject* meta = page->metaObject();
    if (meta->indexOfMethod("isChanged()") < 0)
        return false;
    bool changed = false;
    // A direct call, as `changed` must be filled before it is returned.
    QMetaObject::invokeMethod(page, "isChanged", Qt::DirectConnection, Q_RETURN_ARG(bool, changed));
    return changed;
}

} // namespace

AllSettingsWindow::AllSettingsWindow(ProgramData* programData, QWidget* parent)
    : QWidget(parent), _programData(programData)
{
    // Must come before updateLocale(), which uses the pages and the tree made here.
    init();
    resize(800, 400);
    setWindowIcon(iconOf(programData, &ProgramIcons::settings));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    updateLocale();
}

void AllSettingsWindow::init()
{
    setWindowModality(Qt::WindowModal);
    _pageWidget = new QStackedWidget(this);
    _editorSettings = new EditorSettings(_programData, this);
    _toolsPreferencesWindow = new ToolsPreferencesWindow(_programData, this);
    _appSettings = new AppSettings(_programData, this);
    _pageWidget->addWidget(_editorSettings);
    _pageWidget->addWidget(_toolsPreferencesWindow);
    _pageWidget->addWidget(_appSettings);
    connect(_appSettings, &AppSettings::updateLocaleNeeded, this, &AllSettingsWindow::slotUpdateLocale);
    connect(_appSettings, &AppSettings::updateStyleNeeded, this, &AllSettingsWindow::slotUpdateStyle);
    // Counts an objection only while closeEvent() runs. A dontClose emitted at another time would
    // otherwise leave _preventClose set and block the next close.
    auto keepOpen = [this] {
        if (_closing)
            _preventClose = true;
    };
    connect(_editorSettings, &SettingsPage::dontClose, this, keepOpen);
    connect(_toolsPreferencesWindow, &ToolsPreferencesWindow::dontClose, this, keepOpen);
    connect(_appSettings, &SettingsPage::dontClose, this, keepOpen);

    // Needs the filled stack, since the tree gets one item for each page in it.
    initNavigationTree();
    _navigationTree->setCurrentItem(_navigationTree->topLevelItem(0));
    _navigationTree->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    _mainLayout = new QGridLayout(this);
    _mainLayout->setContentsMargins(2, 2, 2, 2);
    _mainLayout->setSpacing(2);
    _mainLayout->addWidget(_navigationTree, 0, 0);
    _mainLayout->addWidget(_pageWidget, 0, 1);
    _mainLayout->setColumnStretch(0, 0);
    _mainLayout->setColumnStretch(1, 1);
    _mainLayout->setRowStretch(0, 100);
    _mainLayout->setRowStretch(1, 1);
}

void AllSettingsWindow::initNavigationTree()
{
    _navigationTree = new QTreeWidget(this);
    _navigationTree->setSelectionMode(QAbstractItemView::SingleSelection);
    _navigationTree->setDragEnabled(false);
    _navigationTree->setRootIsDecorated(false);
    _navigationTree->setHeaderLabels({QStringLiteral(" ")});
    // The items start without text; updateLocale() names them.
    for (int i = 0; i < _pageWidget->count(); ++i)
        _navigationTree->addTopLevelItem(new QTreeWidgetItem(_navigationTree));
    _navigationTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(_navigationTree, &QTreeWidget::itemSelectionChanged, this,
            &AllSettingsWindow::slotNavigationSelectionChanged);
}

QWidget* AllSettingsWindow::page(int n) const
{
    return _pageWidget->widget(n);
}

int AllSettingsWindow::currentIndex() const
{
    return _pageWidget->currentIndex();
}

EditFontDialog* AllSettingsWindow::getEditCodeFontDialog() const
{
    return _editorSettings->getEditorFontDialog();
}

EditFontDialog* AllSettingsWindow::getEditAppFontDialog() const
{
    return _appSettings->getEditAppFontDialog();
}

EditFontDialog* AllSettingsWindow::getEditConsoleFontDialog() const
{
    return _appSettings->getEditConsoleFontDialog();
}

// Returns the first changed page in stack order, or null. With pages 0 and 2 changed it gives 0;
// page 2 is found only by a later call, once 0 no longer reports changes.
QWidget* AllSettingsWindow::findChanged() const
{
    for (int i = 0; i < _pageWidget->count(); ++i) {
        if (pageIsChanged(_pageWidget->widget(i)))
            return _pageWidget->widget(i);
    }
    return nullptr;
}

void AllSettingsWindow::slotNavigationSelectionChanged()
{
    // The setCurrentItem() below would otherwise emit itemSelectionChanged and enter this slot
    // again.
    const QSignalBlocker block(_navigationTree);
    // The tree's selection has already moved by now, so it is set back to the changed page before
    // the question is shown.
    if (QWidget* changed = findChanged()) {
        const int index = _pageWidget->indexOf(changed);
        _pageWidget->setCurrentIndex(index);
        _navigationTree->setCurrentItem(_navigationTree->topLevelItem(index));
        const Locale& texts = textsOf(_programData);
        const int answer = messageBox(this, QMessageBox::Information, texts.messages.Warning,
                                      texts.messages.Warning_ChangedWithoutApplying, texts.buttons.Apply,
                                      texts.buttons.Cancel);
        // Answer 0 is the first button, Apply; any other answer drops the changes. The slots are
        // called by name, so a changed page must offer both to the meta-object.
        QMetaObject::invokeMethod(changed, answer == 0 ? "slotOK" : "slotCancel", Qt::DirectConnection);
        changed->setFocus();
    }
    // Read after the question, so the changed page stays in front: with page 0 changed and item 2
    // clicked, the current item is 0 again here, and item 2 has to be clicked once more.
    QTreeWidgetItem* current = _navigationTree->currentItem();
    const int index = current ? _navigationTree->indexOfTopLevelItem(current) : -1;
    if (index >= 0) {
        _pageWidget->setCurrentIndex(index);
        current->setSelected(true);
    }
}

// Selects a page from code without the question about unapplied changes, as the tree's signal is
// blocked. An index out of range keeps the current page, but the window is still centred.
void AllSettingsWindow::setIndex(int n)
{
    if (n >= 0 && n < _pageWidget->count()) {
        const QSignalBlocker block(_navigationTree);
        _pageWidget->setCurrentIndex(n);
        _navigationTree->setCurrentItem(_navigationTree->topLevelItem(n));
    }
    centre();
}

void AllSettingsWindow::centre()
{
    const QWidget* parent = parentWidget();
    centreOnScreenAt(this, parent ? centreOf(parent) : QPoint(0, 0));
}

void AllSettingsWindow::updateLocale()
{
    const Locale& texts = textsOf(_programData);
    setWindowTitle(texts.allSettings.Settings);
    _appSettings->updateLocale();
    _editorSettings->updateLocale();
    _toolsPreferencesWindow->updateLocale();
    // In the order of the addWidget() calls in init(); a page added or moved there needs its name
    // at the same place here.
    const QStringList names = {texts.allSettings.EditorSettings, texts.allSettings.ToolsPath,
                               texts.allSettings.AppSettings};
    for (int i = 0; i < names.size() && i < _navigationTree->topLevelItemCount(); ++i)
        _navigationTree->topLevelItem(i)->setText(0, names.at(i));
}

void AllSettingsWindow::slotUpdateLocale()
{
    // Directly connected receivers run before this window rereads its own texts.
    emit updateLocaleNeeded();
    updateLocale();
}

void AllSettingsWindow::slotUpdateStyle()
{
    emit updateStyleNeeded();
}

void AllSettingsWindow::closeEvent(QCloseEvent* event)
{
    // Each page (and the style-sheet window of the application page) runs
    // its own close handling; any of them may ask to stay open.
    _closing = true;
    const QList<QWidget*> receivers = {_editorSettings, _toolsPreferencesWindow, _appSettings,
                                       _appSettings->stylesheetWindow()};
    for (QWidget* receiver : receivers) {
        QCloseEvent pageClose;
        // sendEvent() returns only after the page has handled the event, so an objection is
        // recorded before _closing is cleared. Whether the page accepts pageClose is not looked
        // at; only dontClose counts.
        QCoreApplication::sendEvent(receiver, &pageClose);
    }
    _closing = false;
    if (_preventClose) {
        event->ignore();
        // Cleared so that the next attempt to close asks the pages afresh.
        _preventClose = false;
    } else {
        event->accept();
    }
}

void AllSettingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done at each show, as the parent may have moved since the last one.
    centre();
}
