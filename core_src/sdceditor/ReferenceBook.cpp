/*
 * Shows one section of a text resource beside a command tree, with the tree's command index as the
 * index of the section. Selecting an item, from the tree or through selectConstraint, ends in
 * clickedTreeItem, which reads the resource again for the current language. updateLocale takes the
 * same path with the remembered item, so a language change keeps the chosen command. The tree must
 * be built before either runs.
 */
#include "sdceditor/ReferenceBook.h"

#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "resources/CoreResources.h"

#include <QFile>
#include <QGridLayout>
#include <QTextEdit>
#include <QTreeWidget>

namespace {
const QString separator = QStringLiteral("==========");
} // namespace

ReferenceBook::ReferenceBook(ProgramData* pdata, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , p_data(pdata)
{
    initCoreResources();
    init();
    resize(900, 500);
    updateLocale();
}

void ReferenceBook::init()
{
    gridLayout = new QGridLayout(this);
    currentEdit = new QTextEdit(this);
    currentEdit->setReadOnly(true);
    currentEdit->setFont(QFont(QStringLiteral("Courier")));
    treeWidget = new QTreeWidget(this);
    tree = CommandTree::build(treeWidget);
    // Remembered without selecting it in the tree, so the first updateLocale has a section to
    // show.
    currentTreeItem = tree.commands[CreateClock];
    connect(treeWidget, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { clickedTreeItem(item); });

    gridLayout->addWidget(treeWidget, 1, 0, 2, 1);
    gridLayout->addWidget(currentEdit, 1, 1, 2, 1);
    gridLayout->setColumnStretch(1, 1);
}

QStringList ReferenceBook::sections(int language)
{
    initCoreResources();
    QFile file(language == 0 ? QStringLiteral(":RC/referencebook/commands_eng.txt")
                             : QStringLiteral(":RC/referencebook/commands_rus.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QByteArray bytes = file.readAll();
    // The text ends at the first NUL byte, if there is one; bytes after it never become a section.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // Twelve sections, each closed by a separator, split into thirteen pieces; the last holds only
    // the line end and is dropped below, which leaves indexes 0 to 11.
    QStringList chunks = QString::fromUtf8(bytes).split(separator, Qt::SkipEmptyParts);
    // What follows the last separator is only the final line end.
    if (!chunks.isEmpty() && chunks.last().trimmed().isEmpty())
        chunks.removeLast();
    return chunks;
}

void ReferenceBook::clickedTreeItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const Locale* locale = p_data ? p_data->getLocale() : nullptr;
    const QStringList texts = sections(locale ? locale->currentLanguage() : 0);
    if (texts.isEmpty())
        return;
    // Set only once the texts are read, so a failed read keeps both the old item and its text.
    currentTreeItem = item;
    // An item without a command gives a negative index and falls back to section 0. An index past
    // the last section shows an empty text.
    const int index = qMax(0, tree.commandOf(item));
    currentEdit->clear();
    currentEdit->setPlainText(index < texts.size() ? texts.at(index) : QString());
}

void ReferenceBook::selectConstraint(ReferenceBook::ConstraintType id)
{
    if (id < CreateClock || id > ClockTransition)
        return;
    treeWidget->setCurrentItem(tree.commands[id]);
}

QString ReferenceBook::shownText() const
{
    return currentEdit->toPlainText();
}

void ReferenceBook::updateLocale()
{
    const Locale* texts = p_data ? p_data->getLocale() : nullptr;
    if (!texts)
        return;
    const LocaleSdcEditor& t = texts->sdcEditor;
    setWindowTitle(t.titleReference);
    // The names must stand in the order of ConstraintType, since they are matched to the commands
    // by position.
    tree.setTexts(treeWidget, t,
                  {t.RefClockItem, t.RefGeneratedClockItem, t.RefFalsePathItem, t.RefMultiCyclePathItem,
                   t.RefMaxDelayItem, t.RefMinDelayItem, t.RefInputDelayItem, t.RefOutputDelayItem,
                   t.SetClockLatencyItem, t.InputTransitionItem, t.ClockUncertaintyItem, t.ClockTransitionItem});
    currentEdit->clear();
    clickedTreeItem(currentTreeItem);
}

void ReferenceBook::showEvent(QShowEvent* event)
{
    if (QWidget* parent = parentWidget()) {
        const QRect own = frameGeometry();
        const QRect outer = parent->frameGeometry();
        // Centres the window on its parent at each show event, so an earlier position is not kept.
        // A parent from 100 to 1099 and an own width of 900 give 599 - 449 = 150, which leaves 50
        // on both sides.
        move((outer.left() + outer.right()) / 2 - (own.right() - own.left()) / 2,
             (outer.top() + outer.bottom()) / 2 - (own.bottom() - own.top()) / 2);
    }
    QWidget::showEvent(event);
}
