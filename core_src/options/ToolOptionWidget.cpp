/*
 * Builds one settings row around a ToolOption, or around a plain list of texts when there is no
 * option. The data type picks a kind, the kind picks the editor, and later code casts the editor
 * by that kind. An edit goes through slotDataChanged() and storeValue() into the option, is
 * compared with the backup and is then announced by signals. setData() takes the same path,
 * because it leaves the editor's signals on. Rows joined by updateDependencies() refresh their
 * choices and forced values on those signals. makeBackup() sets the baseline used by change
 * detection and applyBackup().
 */
#include "options/ToolOptionWidget.h"

#include <algorithm>

#include "config/OptionTreeGroup.h"
#include "config/ToolOption.h"
#include "config/ToolOptionCall.h"
#include "foundation/utils.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "hdl/HdlParserFactory.h"
#include "locale/Locale.h"
#include "options/CheckableComboBoxWithCompleterOptionWidget.h"
#include "options/ComboBoxOptionWidget.h"
#include "options/ComboBoxWithCompleterOptionWidget.h"
#include "options/LineEditOptionWidget.h"
#include "options/RealSpinBox.h"
#include "programdata/ProgramData.h"
#include "programdata/ConfigExpressions.h"
#include "programdata/ProjectBase.h"
#include "resources/ProgramIcons.h"
#include "ui/DialogSeam.h"
#include "ui/messageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QWheelEvent>

#include <limits>
#include <stdexcept>

namespace {

using ToolOptionCall::flagOn;

QStringList splitReferences(const QString& text)
{
    // The class matches '+', ',' and space, because `+-,` is a range of two neighbouring
    // characters; a hyphen stays inside a reference. "$a+$b, $c" gives "$a", "$b" and "$c".
    static const QRegularExpression separators(QStringLiteral("[+-, ]"));
    return text.split(separators, Qt::SkipEmptyParts);
}

// The values of references; values holding ";;" give their non-empty parts.
QStringList referenceValues(ProgramData* p_data, const QStringList& references)
{
    QStringList values;
    // Without program data nothing can be looked up, and callers take the empty list as no values.
    if (!p_data)
        return values;
    for (const QString& reference : references) {
        const QString value = p_data->expressions().getValue(reference);
        // Empty parts are dropped only when the value holds ";;": "a;;;;b" gives "a" and "b",
        // while a wholly empty value is still added as one empty entry.
        if (value.contains(QLatin1String(";;")))
            values << value.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
        else
            values << value;
    }
    return values;
}

// Used by slotOpen() when the option has no explorer_filter. Entries are separated by ";;", as
// Qt's file dialogs expect.
const char* const defaultNameFilters =
    "All (*);;HDL files (*.v *.vh *.vlg *.sv *.svh *.vhd *.vhdl);;Tcl (*.tcl);;Place (*.place.tcl);;Text (*.txt)";

} // namespace

// The option must not be null, since init() reads it at once. The row keeps the pointer and writes
// edits through it, so the option has to outlive the row.
ToolOptionWidget::ToolOptionWidget(ToolOption* option, ProgramData* p_data, QWidget* parent, InitType type)
    : QWidget(parent)
    , p_data(p_data)
    , option(option)
    , initType(type)
{
    init();
}

// Here option stays null and listRow is set instead. Methods that serve both sorts of row test one
// of the two before they touch the option.
ToolOptionWidget::ToolOptionWidget(const QStringList& variants, ProgramData* p_data, QWidget* parent, InitType type)
    : QWidget(parent)
    , p_data(p_data)
    , initType(type)
{
    initNULL(variants);
}

// Maps the data type to an editor kind. A file or dir becomes a combo box only if a source can
// supply choices, and a variant without values_range gets no editor. The port types are told apart
// by suffix: "in_ports" is Port and "in_ports_list" is PortList, as neither suffix ends the other.
ToolOptionWidget::Kind ToolOptionWidget::kindOf() const
{
    const QString& type = option->data_type;
    if (type == QLatin1String("int"))
        return Kind::Int;
    if (type == QLatin1String("double"))
        return Kind::Double;
    if (type == QLatin1String("string"))
        return Kind::String;
    if (type == QLatin1String("file") || type == QLatin1String("dir"))
        return option->source.isEmpty() ? Kind::FileLine : Kind::FileCombo;
    if (type == QLatin1String("module"))
        return Kind::Module;
    if (type == QLatin1String("variant"))
        return option->values_range.isEmpty() ? Kind::None : Kind::Variant;
    if (type.endsWith(QLatin1String("_ports")))
        return Kind::Port;
    if (type.endsWith(QLatin1String("_ports_list")))
        return Kind::PortList;
    if (type == QLatin1String("files_list") || type == QLatin1String("files_tree"))
        return Kind::Tree;
    return Kind::None;
}

void ToolOptionWidget::createEditor()
{
    // Stored before the editor is built because the static_casts in getData(), setData(),
    // applyBackup() and checkDataChanged() rely on kind matching the class of widget. A new kind
    // needs a branch in each of those switches.
    kind = kindOf();
    switch (kind) {
    case Kind::Int: {
        auto* spin = new QSpinBox(this);
        // A QSpinBox starts with the range 0 to 99 and would clamp larger or negative values.
        // init() narrows this full range when the option gives bounds.
        spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                QOverload<int>::of(&ToolOptionWidget::slotDataChanged));
        widget = spin;
        break;
    }
    case Kind::Double: {
        auto* spin = new RealSpinBox(this);
        connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                QOverload<double>::of(&ToolOptionWidget::slotDataChanged));
        widget = spin;
        break;
    }
    case Kind::String:
    case Kind::FileLine: {
        auto* edit = new LineEditOptionWidget(this, option);
        connect(edit, &QLineEdit::textChanged, this, QOverload<const QString&>::of(&ToolOptionWidget::slotDataChanged));
        // The style slot hangs on the signal that storeValue() and slotStateChanged() send last,
        // so it runs after the option has been updated.
        connect(this, &ToolOptionWidget::signalAnyOptionDataChanged, edit, &LineEditOptionWidget::slotUpdateStyle);
        widget = edit;
        break;
    }
    case Kind::FileCombo: {
        auto* combo = new ComboBoxOptionWidget(this, option);
        combo->setEditable(true);
        connect(combo, &QComboBox::currentTextChanged, this,
                QOverload<const QString&>::of(&ToolOptionWidget::slotDataChanged));
        connect(this, &ToolOptionWidget::signalAnyOptionDataChanged, combo, &ComboBoxOptionWidget::slotUpdateStyle);
        widget = combo;
        break;
    }
    case Kind::Module:
    case Kind::Port: {
        auto* combo = new ComboBoxWithCompleterOptionWidget(this, option);
        connect(combo, &QComboBox::currentTextChanged, this,
                QOverload<const QString&>::of(&ToolOptionWidget::slotDataChanged));
        connect(this, &ToolOptionWidget::signalAnyOptionDataChanged, combo,
                &ComboBoxWithCompleterOptionWidget::slotUpdateStyle);
        widget = combo;
        break;
    }
    case Kind::Variant: {
        auto* combo = new ComboBoxOptionWidget(this, option);
        // The items go in before the connection is made. Otherwise the first item becoming current
        // would be stored over the option's configured value.
        combo->addItems(option->variants.keys());
        connect(combo, &QComboBox::currentTextChanged, this,
                QOverload<const QString&>::of(&ToolOptionWidget::slotDataChanged));
        connect(this, &ToolOptionWidget::signalAnyOptionDataChanged, combo, &ComboBoxOptionWidget::slotUpdateStyle);
        widget = combo;
        break;
    }
    case Kind::PortList: {
        auto* combo = new CheckableComboBoxWithCompleterOptionWidget(this, option);
        // This editor reports through its edit text, unlike the other combo boxes here, which
        // report through currentTextChanged.
        connect(combo, &QComboBox::editTextChanged, this,
                QOverload<const QString&>::of(&ToolOptionWidget::slotDataChanged));
        connect(this, &ToolOptionWidget::signalAnyOptionDataChanged, combo,
                &CheckableComboBoxWithCompleterOptionWidget::slotUpdateStyle);
        widget = combo;
        break;
    }
    case Kind::Tree: {
        auto* tree = new QTreeWidget(this);
        // Only "files_tree" gets a header item per group; a "files_list" tree starts empty. No
        // signal of the tree is connected, so nothing done in it reaches storeValue().
        if (option->data_type == QLatin1String("files_tree")) {
            for (OptionTreeGroup* group : option->groups) {
                auto* item = new QTreeWidgetItem(tree, QStringList(group->getName()));
                // Enabled is the only flag, so a group header can't be selected, edited, dragged
                // or checked.
                item->setFlags(Qt::ItemIsEnabled);
            }
        }
        widget = tree;
        break;
    }
    case Kind::None:
        break;
    }
    // These six kinds are the ones hasTextEditor() accepts; keep both lists in step when a kind is
    // added.
    switch (kind) {
    case Kind::String:
    case Kind::FileLine:
    case Kind::FileCombo:
    case Kind::Module:
    case Kind::Port:
    case Kind::PortList:
        widget->setObjectName(QStringLiteral("optionWithTextField"));
        break;
    default:
        break;
    }
}

// The order matters: the editor and switch are created first, then empty option fields are filled
// in, then the range is set, and only then is the value shown. The layout comes last because it
// places whatever widgets exist by then.
void ToolOptionWidget::init()
{
    createEditor();
    const bool isFile = option->data_type == QLatin1String("file") || option->data_type == QLatin1String("dir");
    if (isFile && !flagOn(option->not_editable)) {
        open = new QPushButton(this);
        if (p_data && p_data->getIcons())
            open->setIcon(QIcon(p_data->getIcons()->open));
        open->setToolTip(p_data && p_data->getLocale() ? p_data->getLocale()->buttons.Open : QStringLiteral("Open"));
        connect(open, &QPushButton::clicked, this, &ToolOptionWidget::slotOpen);
    }
    // A row that is not editable or is off_on_empty has no switch, so variant can be null in every
    // other method.
    if (!flagOn(option->not_editable) && !flagOn(option->off_on_empty)) {
        variant = new QPushButton(this);
        variant->setObjectName(QStringLiteral("OptionSwitch"));
        variant->setCheckable(true);
        variant->setChecked(false);
        variant->setFixedWidth(100);
        // The checked state is set before toggled is connected, so slotStateChanged() doesn't
        // overwrite option->state with the default. The setData() call below then applies the real
        // state.
        if (!option->default_state.isEmpty())
            variant->setChecked(flagOn(option->default_state));
        relabelSwitch();
        connect(variant, &QPushButton::toggled, this, &ToolOptionWidget::slotStateChanged);
    }
    if (widget)
        widget->setMinimumWidth(300);

    // The state falls back to the default state and then to "0". In the last case the default is
    // set to "0" too, so setToDefaults() and the row agree.
    if (option->state.isEmpty())
        option->state = option->default_state;
    if (option->state.isEmpty()) {
        option->state = QStringLiteral("0");
        option->default_state = QStringLiteral("0");
    }
    // A value the row fills in counts as the option's value as configured
    // (below): a project that never changed it gets no line for it.
    const bool filled = option->value.isEmpty();
    // An empty value takes the default; if that is empty too, a variant takes the value stored
    // under its first key. With variants Fast=1 and Slow=0 the value becomes "1", and
    // default_value is set to the same.
    if (option->value.isEmpty()) {
        option->value = option->default_value;
        if (option->value.isEmpty()) {
            if (option->data_type == QLatin1String("variant") && !option->variants.isEmpty())
                option->value = option->variants.first();
            option->default_value = option->value;
        }
    }

    // Bounds such as "[1, 16]" split into "1" and "16". If the split doesn't give exactly two
    // parts, the editor keeps the range it was created with.
    if ((kind == Kind::Int || kind == Kind::Double) && !option->values_range.isEmpty()) {
        static const QRegularExpression separators(QStringLiteral("[\\[\\], ]"));
        const QStringList bounds = option->values_range.split(separators, Qt::SkipEmptyParts);
        if (bounds.size() == 2) {
            // Setting the range can move the editor by itself: with "[1, 16]" a new spin box jumps
            // from 0 to 1. Unblocked, that 1 would be stored in option->value before the next line
            // reads it.
            const QSignalBlocker block(widget);
            if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
                spin->setRange(bounds.at(0).toInt(), bounds.at(1).toInt());
                spin->setValue(option->value.isEmpty() ? bounds.at(0).toInt() : option->value.toInt());
            } else if (auto* real = qobject_cast<QDoubleSpinBox*>(widget)) {
                real->setRange(bounds.at(0).toDouble(), bounds.at(1).toDouble());
                real->setValue(option->value.isEmpty() ? bounds.at(0).toDouble() : option->value.toDouble());
            }
            // The editor was set to the lower bound with its signals blocked, so the option has to
            // be given the same value by hand.
            if (option->value.isEmpty())
                option->value = bounds.at(0);
        }
    }

    setData(flagOn(option->state), option->value);
    // Copied after setData(), because showing a value with '$' can replace option->value with the
    // evaluated text through the edit signal. The backup then holds what the row really ended up
    // with.
    if (filled && option->defaultBackup && option->defaultBackup->value.isEmpty())
        option->defaultBackup->value = option->value;

    optionSignature = new QLabel(this);
    if (!option->signature.isEmpty() && !flagOn(option->without_signature))
        optionSignature->setText(QStringLiteral("[%1]").arg(option->signature));
    optionDescription = new QLabel(option->desc_short_eng, this);
    optionDescription->setToolTip(option->desc_full_eng);

    // Split once here and looked up again on each refresh in choicePaths(), so changed values of
    // the references are picked up.
    if (!option->source.isEmpty())
        configVariables = splitReferences(option->source);
    initLayout();
}

// Sets up the row without an option. prepareEditor() can't be used because it reads the option, so
// the focus policy and event filter are set here. The items are added before the connection, so
// filling the list sends no change signals.
void ToolOptionWidget::initNULL(const QStringList& variants)
{
    listRow = new QComboBox(this);
    listRow->setEditable(false);
    listRow->addItems(variants);
    listRow->setFocusPolicy(Qt::StrongFocus);
    listRow->installEventFilter(this);
    connect(listRow, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            QOverload<int>::of(&ToolOptionWidget::slotDataChanged));
    widget = listRow;
    optionSignature = new QLabel(this);
    optionDescription = new QLabel(this);
    initLayoutNULL();
}

void ToolOptionWidget::prepareEditor()
{
    if (!widget)
        return;
    // Strong focus means Tab or a click but not the wheel. eventFilter() depends on this: if the
    // wheel itself could give focus, scrolling the page would start to edit values.
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(this);
    widget->setEnabled(!flagOn(option->not_editable));
}

void ToolOptionWidget::initLayout()
{
    // Picks the stretched item when there is a file button. With description, signature and switch
    // at 0, 1 and 2, the editor is item 3; an off_on_empty row has no switch, so its editor is
    // item 2.
    const bool secondStretch = !flagOn(option->without_signature) && !flagOn(option->is_static)
                               && !flagOn(option->off_on_empty);
    if (initType == DefaultType) {
        layoutH = new QHBoxLayout(this);
        layoutH->setContentsMargins(2, 2, 2, 2);
        layoutH->setSpacing(2);
        layoutH->addWidget(optionDescription);
        layoutH->addWidget(optionSignature);
        if (variant)
            layoutH->addWidget(variant);
        if (widget)
            layoutH->addWidget(widget);
        else
            layoutH->addStretch(1);
        if (open) {
            layoutH->addWidget(open);
            layoutH->setStretch(secondStretch ? 3 : 2, 1);
        }
    } else if (initType == ToolsPreferences) {
        layout = new QGridLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(2);
        layout->addWidget(optionDescription, 0, 0, Qt::AlignLeft);
        layout->addWidget(optionSignature, 0, 1);
        // Counts only the widgets that exist, so the second grid row has no gaps: without a switch
        // the editor moves to column 0 and the file button to column 1.
        int column = 0;
        if (variant)
            layout->addWidget(variant, 1, column++);
        if (widget)
            layout->addWidget(widget, 1, column++);
        if (open)
            layout->addWidget(open, 1, column++);
        layout->setColumnStretch(0, 100);
        layout->setColumnStretch(1, 1);
        if (open)
            layout->setColumnStretch(secondStretch ? 3 : 2, 1);
    }
    prepareEditor();
}

void ToolOptionWidget::initLayoutNULL()
{
    if (initType == DefaultType) {
        layoutH = new QHBoxLayout(this);
        layoutH->setContentsMargins(2, 2, 2, 2);
        layoutH->setSpacing(2);
        layoutH->addWidget(optionDescription);
        layoutH->addWidget(optionSignature);
        layoutH->addWidget(listRow);
    } else if (initType == ToolsPreferences) {
        layout = new QGridLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(2);
        layout->addWidget(optionDescription, 0, 0, Qt::AlignLeft);
        layout->addWidget(optionSignature, 0, 1, Qt::AlignLeft);
        // The list takes the whole second row, spanning both label columns.
        layout->addWidget(listRow, 1, 0, 1, 2);
    }
}

bool ToolOptionWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && watched == widget) {
        // A wheel turned over an editor without focus scrolls the page and
        // never edits the value.
        if (widget->hasFocus())
            return QWidget::eventFilter(watched, event);
        // The event is handed to the parent so that an enclosing scroll area can use it, and
        // returning true keeps it from the editor.
        event->ignore();
        if (parentWidget())
            QApplication::sendEvent(parentWidget(), event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Editor access ----------------------------------------------------------

bool ToolOptionWidget::hasTextEditor() const
{
    switch (kind) {
    case Kind::String:
    case Kind::FileLine:
    case Kind::FileCombo:
    case Kind::Module:
    case Kind::Port:
    case Kind::PortList:
        return widget != nullptr;
    default:
        return false;
    }
}

// Spin boxes, trees and rows without an editor match neither cast and give an empty string.
QString ToolOptionWidget::editorText() const
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    return QString();
}

void ToolOptionWidget::setEditorText(const QString& text)
{
    // The checkable list must be tested before the plain QComboBox. It is a QComboBox too, and in
    // that branch its PortList kind would be skipped, leaving the text unset.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
    } else if (auto* list = qobject_cast<CheckableComboBoxWithCompleter*>(widget)) {
        if (text.isEmpty())
            list->setEditText(QString());
        list->setValue(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // Variant is left out because its combo box shows names while callers hold stored values;
        // setData() and applyBackup() translate through variantName() first.
        if (kind == Kind::Port || kind == Kind::FileCombo || kind == Kind::Module)
            combo->setCurrentText(text);
    }
}

// An unknown name gives an empty string, so items shown by a variant editor need to be keys of
// option->variants.
QString ToolOptionWidget::variantValue(const QString& name) const
{
    return option->variants.value(name);
}

// Finds the name to show for a text that may be a name or a stored value; names win. With Fast=1
// and Slow=0, "Slow" and "0" both give "Slow", and an unknown "7" falls back to the first name,
// "Fast". If two names share a value, the first in key order is taken.
QString ToolOptionWidget::variantName(const QString& text) const
{
    if (option->variants.contains(text))
        return text;
    for (auto it = option->variants.cbegin(); it != option->variants.cend(); ++it) {
        if (it.value() == text)
            return it.key();
    }
    return option->variants.isEmpty() ? QString() : option->variants.firstKey();
}

void ToolOptionWidget::relabelSwitch()
{
    if (!variant)
        return;
    Locale* locale = p_data ? p_data->getLocale() : nullptr;
    if (variant->isChecked())
        variant->setText(locale ? locale->buttons.Yes : QStringLiteral("Yes"));
    else
        variant->setText(locale ? locale->buttons.No : QStringLiteral("No"));
}

// Does nothing for a row without a switch, whose option->state stays as it is.
void ToolOptionWidget::setSwitch(bool on)
{
    if (!variant)
        return;
    variant->setChecked(on);
    // toggled is sent only when the checked state really changes, so the label and option->state
    // are written here as well for the case where it does not.
    relabelSwitch();
    option->state = variant->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// ---- Values -----------------------------------------------------------------

QString ToolOptionWidget::getData() const
{
    if (listRow)
        return listRow->currentText();
    switch (kind) {
    case Kind::Int:
        return QString::number(static_cast<QSpinBox*>(widget)->value());
    case Kind::Double:
        return RealSpinBox::format(static_cast<QDoubleSpinBox*>(widget)->value());
    case Kind::Variant:
        // Returns the stored value behind the shown name, which is the form kept in option->value.
        return variantValue(editorText());
    default:
        return hasTextEditor() ? editorText() : QString();
    }
}

// Shows a value and, through the editor's change signal, stores it in the option. If the editor
// already shows that value, no signal is sent and option->value is left alone. A text holding '$'
// is evaluated first, so the option receives the result and not the expression.
void ToolOptionWidget::setData(bool enabled, const QString& data)
{
    QString text = data;
    if (data.contains(QLatin1Char('$')) && p_data)
        text = p_data->expressions().evaluateConfigString(data);
    if (listRow) {
        listRow->setCurrentText(text);
        return;
    }
    // The switch is set before the editor check, because a row of kind None can still have a
    // switch.
    setSwitch(enabled);
    if (!widget)
        return;
    switch (kind) {
    case Kind::Int:
        static_cast<QSpinBox*>(widget)->setValue(text.toInt());
        break;
    case Kind::Double:
        static_cast<QDoubleSpinBox*>(widget)->setValue(text.toDouble());
        break;
    case Kind::Variant:
        static_cast<QComboBox*>(widget)->setCurrentText(variantName(text));
        break;
    default:
        setEditorText(text);
        break;
    }
}

// Tells whether a text value is missing. A row whose switch is off doesn't count as empty, nor do
// numbers, variants, trees and list rows; a text row without a switch is judged by its text alone.
bool ToolOptionWidget::isEmpty() const
{
    if (listRow || !hasTextEditor())
        return false;
    if (variant && !variant->isChecked())
        return false;
    return editorText().isEmpty();
}

// A row without a switch reports false whatever option->state holds.
bool ToolOptionWidget::getState() const
{
    return variant && variant->isChecked();
}

void ToolOptionWidget::setToDefaults()
{
    if (listRow) {
        listRow->setCurrentIndex(0);
        return;
    }
    // Only a leading '$' is evaluated here; a reference further inside the value, as in "dir/$x",
    // is left for setData().
    QString value = option->default_value;
    if (value.startsWith(QLatin1Char('$')) && p_data)
        value = p_data->expressions().evaluateConfigString(value);
    QString state = option->default_state;
    // The state is looked up as a single reference with getValue(), while the value above is
    // evaluated as a whole string.
    if (state.startsWith(QLatin1Char('$')) && p_data)
        state = p_data->expressions().getValue(state);
    if (state.isEmpty())
        state = QStringLiteral("0");
    setData(flagOn(state), value);
}

void ToolOptionWidget::makeBackup()
{
    if (listRow) {
        buWData = listRow->currentText();
        return;
    }
    // The backup comes from the option and not from the editor. The state becomes a number so that
    // checkDataChanged() can compare it with the switch; a text that isn't a number counts as 0.
    buState = option->state.toInt();
    buWData = option->value;
}

void ToolOptionWidget::applyBackup()
{
    if (listRow) {
        listRow->setCurrentText(buWData);
        return;
    }
    // The editor's signals stay on during the restore, so the option, the changed flag and
    // listeners follow. Unlike setData(), the saved text is put back without evaluating '$'.
    setSwitch(buState != 0);
    if (!widget)
        return;
    switch (kind) {
    case Kind::Int:
        static_cast<QSpinBox*>(widget)->setValue(buWData.toInt());
        break;
    case Kind::Double:
        static_cast<QDoubleSpinBox*>(widget)->setValue(buWData.toDouble());
        break;
    case Kind::Variant:
        static_cast<QComboBox*>(widget)->setCurrentText(variantName(buWData));
        break;
    case Kind::Tree:
    case Kind::None:
        break;
    default:
        setEditorText(buWData);
        break;
    }
    // the editor may already show the backed-up value while the record was
    // changed around it
    if (kind != Kind::Tree && kind != Kind::None)
        option->value = buWData;
}

// Recomputes the changed flag from scratch against the last backup. For option rows
// signalDataChanged is sent only while the editor differs, so going back to the saved value clears
// the flag without that signal. A list row sends both its index and its text each time.
void ToolOptionWidget::checkDataChanged()
{
    dataChanged = false;
    if (listRow) {
        dataChanged = listRow->currentText() != buWData;
        emit signalDataChanged(listRow->currentIndex());
        emit signalDataChanged(listRow->currentText());
        return;
    }
    // A flipped switch marks the row as changed but sends no signalDataChanged; slotStateChanged()
    // sends signalStateChanged instead.
    if (variant && int(variant->isChecked()) != buState)
        dataChanged = true;
    if (!widget)
        return;
    switch (kind) {
    case Kind::Int: {
        const int v = static_cast<QSpinBox*>(widget)->value();
        // Numbers are compared as numbers, so a saved "007" equals 7 here, and below a saved
        // "0.50" equals 0.5.
        if (v != buWData.toInt()) {
            dataChanged = true;
            emit signalDataChanged(v);
        }
        break;
    }
    case Kind::Double: {
        const double v = static_cast<QDoubleSpinBox*>(widget)->value();
        if (v != buWData.toDouble()) {
            dataChanged = true;
            emit signalDataChanged(v);
        }
        break;
    }
    case Kind::Variant: {
        const QString v = getData();
        if (v != buWData) {
            dataChanged = true;
            // The comparison uses the stored value, but listeners get the name shown in the list.
            emit signalDataChanged(editorText());
        }
        break;
    }
    case Kind::Tree:
    case Kind::None:
        break;
    default: {
        const QString text = editorText();
        if (text != buWData) {
            dataChanged = true;
            emit signalDataChanged(text);
        }
        break;
    }
    }
}

void ToolOptionWidget::slotDataChanged(const QString& text)
{
    // For a variant the option gets the value behind the name, while signalValueChanged carries
    // the name itself.
    storeValue(kind == Kind::Variant ? variantValue(text) : text, text);
}

void ToolOptionWidget::slotDataChanged(int value)
{
    const QString text = QString::number(value);
    // A list row also ends up here with its new index. It has no option, so listeners get an empty
    // text and have to ask NULLWidgetText() or NULLWidgetIndex().
    storeValue(text, option ? text : QString());
}

void ToolOptionWidget::slotDataChanged(double value)
{
    const QString text = RealSpinBox::format(value);
    storeValue(text, option ? text : QString());
}

void ToolOptionWidget::storeValue(const QString& value, const QString& shown)
{
    // The option is written before any signal goes out, so a listener that reads it already sees
    // the new value.
    if (option)
        option->value = value;
    checkDataChanged();
    emit signalValueChanged(shown);
    emit signalAnyOptionDataChanged();
}

void ToolOptionWidget::slotStateChanged(bool on)
{
    relabelSwitch();
    option->state = on ? QStringLiteral("1") : QStringLiteral("0");
    checkDataChanged();
    // No signalValueChanged is sent here, so rows joined by updateDependencies() don't refresh
    // when only the switch is flipped.
    emit signalStateChanged(on ? 1 : 0);
    emit signalAnyOptionDataChanged();
}

// ---- Call strings -----------------------------------------------------------

QStringList ToolOptionWidget::toCallString() const
{
    // This and the next two build their strings from the option and not from the editor; a list
    // row has no option and gives an empty list.
    return option ? ToolOptionCall::callString(*option) : QStringList();
}

QStringList ToolOptionWidget::toUserCallString() const
{
    return option ? ToolOptionCall::userCallString(*option) : QStringList();
}

QStringList ToolOptionWidget::toSaveString() const
{
    return option ? ToolOptionCall::saveString(*option) : QStringList();
}

// ---- Choices ----------------------------------------------------------------

void ToolOptionWidget::setComboList(const QStringList& list)
{
    // Refilling a list row drops its selection and makes the first new item current.
    if (listRow) {
        listRow->clear();
        listRow->addItems(list);
        return;
    }
    switch (kind) {
    // The selection is kept if the new list has it; otherwise the first item stays current.
    // Signals are on, so option->value may pass through interim values before it settles on the
    // final selection.
    case Kind::Variant: {
        auto* combo = static_cast<QComboBox*>(widget);
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(list);
        combo->setCurrentText(text);
        break;
    }
    case Kind::Module:
    case Kind::Port: {
        auto* combo = static_cast<ComboBoxWithCompleter*>(widget);
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(list);
        if (kind == Kind::Module)
            combo->setCurrentText(text);
        else
            combo->setEditText(text);
        break;
    }
    case Kind::PortList: {
        auto* combo = static_cast<CheckableComboBoxWithCompleter*>(widget);
        // The text is read before clearAll(), so that the same selection can be applied to the new
        // items.
        const QString text = combo->currentText();
        combo->clearAll();
        combo->addItems(list);
        combo->setValue(text);
        break;
    }
    default:
        break;
    }
}

void ToolOptionWidget::updateDependencies(const QList<ToolOptionWidget*>& rows)
{
    // Each call adds connections, so joining the same rows twice would make every change refresh
    // this row twice.
    for (ToolOptionWidget* row : rows)
        connect(row, &ToolOptionWidget::signalValueChanged, this, &ToolOptionWidget::slotUpdateVariants);
}

// Turns the source references into file paths. A directory gives the absolute paths of the files
// directly in it, without subdirectories and in no fixed order. An entry that is a file is kept as
// written, and one that is neither is dropped.
QStringList ToolOptionWidget::choicePaths() const
{
    QStringList paths;
    for (const QString& entry : referenceValues(p_data, configVariables)) {
        const QString path = absolutePath(entry, option->configDir);
        const QFileInfo info(path);
        if (info.isDir()) {
            const QDir dir(path);
            for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted))
                paths << dir.absoluteFilePath(name);
        } else if (info.isFile()) {
            paths << entry;
        }
    }
    if (!option->filter.isEmpty()) {
        // The pattern may match anywhere in the path unless it has anchors: "\.v" keeps both top.v
        // and top.vhd, while "\.v$" keeps only top.v.
        const QRegularExpression filter(option->filter);
        QStringList kept;
        for (const QString& path : paths) {
            if (filter.match(path).hasMatch())
                kept << path;
        }
        paths = kept;
    }
    return paths;
}

// Parses each file and collects the names of its units in file order; a name found in two files is
// listed twice. Files for which the factory throws are skipped and gathered for a single message.
QStringList ToolOptionWidget::moduleNames(const QStringList& paths)
{
    QStringList names;
    QStringList unsupported;
    for (const QString& path : paths) {
        std::unique_ptr<HdlParser> parser;
        try {
            parser = HdlParserFactory::getFactory(path);
        } catch (const std::exception&) {
            unsupported << path;
            continue;
        }
        HdlParser::ModulesHash index;
        HDLFileData* record = parser->parseFile(index, nullptr);
        if (!record)
            continue;
        for (HdlConstruction* unit : record->getModuleDatas())
            names << unit->name;
        // The names have been copied out by now. The units are released while the record still
        // exists, since the call needs it, and the record is deleted afterwards.
        HdlParser::releaseUnits(index, record);
        delete record;
    }
    // One message per refresh, and only when the set of skipped files changed.
    if (!unsupported.isEmpty() && unsupported != reportedUnsupported) {
        Locale* locale = p_data ? p_data->getLocale() : nullptr;
        QStringList lines;
        for (const QString& path : unsupported)
            lines << QStringLiteral("ERROR: File format does not support %1.").arg(path);
        messageBox(nullptr, QMessageBox::Warning, locale ? locale->messages.Error : QStringLiteral("Error"),
                   lines.join(QLatin1Char('\n')), locale ? locale->buttons.Ok : QStringLiteral("OK"));
    }
    // Also stored when empty, so a file that leaves the set and later comes back is reported
    // again.
    reportedUnsupported = unsupported;
    return names;
}

// Swaps the list under an editor without touching its value: the typed text stays even if the new
// list lacks it.
void ToolOptionWidget::replaceChoices(const QStringList& items)
{
    auto* combo = qobject_cast<QComboBox*>(widget);
    if (!combo)
        return;
    const QString text = combo->currentText();
    const int cursor = combo->lineEdit() ? combo->lineEdit()->cursorPosition() : 0;
    {
        // Clearing and refilling would otherwise send change signals, store interim texts in the
        // option and set off further refreshes in dependent rows.
        const QSignalBlocker block(combo);
        if (auto* completing = qobject_cast<ComboBoxWithCompleter*>(combo))
            completing->setItems(items);
        else {
            combo->clear();
            combo->addItems(items);
        }
        combo->setCurrentText(text);
        if (combo->lineEdit()) {
            combo->lineEdit()->setText(text);
            // Setting the text moves the cursor to the end, so it is put back where the user was
            // typing.
            combo->lineEdit()->setCursorPosition(cursor);
        }
    }
}

// Runs when a joined row changes; the text it sends is not used, as the values are looked up
// afresh. Only FileCombo and Module rebuild their choices here. The forced value comes last, so it
// is applied on top of the new list.
void ToolOptionWidget::slotUpdateVariants(const QString&)
{
    if (option && !option->source.isEmpty()) {
        if (kind == Kind::FileCombo)
            replaceChoices(choicePaths());
        else if (kind == Kind::Module)
            replaceChoices(moduleNames(choicePaths()));
    }
    updateValues();
}

// Forces strong_value into the editor, replacing what was typed there. A text without '$' is used
// as it is. With references only the first value counts: for "$a, $b" with $a holding "x;;y", the
// editor gets "x". If no values are found, the editor is left alone.
void ToolOptionWidget::updateValues()
{
    if (!option || option->strong_value.isEmpty())
        return;
    const bool enabled = variant ? variant->isChecked() : true;
    if (!option->strong_value.contains(QLatin1Char('$'))) {
        setData(enabled, option->strong_value);
        return;
    }
    const QStringList values = referenceValues(p_data, splitReferences(option->strong_value));
    if (values.isEmpty())
        return;
    QString value = values.first();
    // Values from references may be relative, so paths are resolved against the option's configDir
    // before they are shown.
    if (option->data_type == QLatin1String("file") || option->data_type == QLatin1String("dir"))
        value = absolutePath(value, option->configDir);
    setData(enabled, value);
}

// ---- File dialog ------------------------------------------------------------

void ToolOptionWidget::slotOpen()
{
    Locale* locale = p_data ? p_data->getLocale() : nullptr;
    const QString title = locale ? locale->buttons.Open : QStringLiteral("Open");
    const QString text = editorText();
    QString start;
    // The dialog starts in the folder of the current file, else at the option's source (or the
    // folder holding it), else in the project's working directory. With none of these the start
    // path stays empty.
    if (!text.isEmpty() && QFileInfo(text).isFile()) {
        start = QFileInfo(text).absolutePath();
    } else if (!option->source.isEmpty() && p_data) {
        const QString source = p_data->expressions().evaluateConfigString(option->source);
        start = QFileInfo(source).isDir() ? source : QFileInfo(source).absolutePath();
    } else if (p_data && p_data->getProjectData()) {
        start = p_data->getProjectData()->workingDirectory;
    }
    const QString filters = option->explorer_filter.isEmpty() ? QString::fromLatin1(defaultNameFilters)
                                                              : option->explorer_filter;
    QString chosen;
    if (option->data_type == QLatin1String("dir"))
        chosen = DialogSeam::getExistingDirectory(nullptr, title, start);
    else
        chosen = DialogSeam::getOpenFileName(nullptr, title, start, filters);
    // A cancelled dialog returns an empty string and must not clear the editor. A chosen path is
    // stored through the editor's own change signal.
    if (!chosen.isEmpty())
        setEditorText(chosen);
}

// ---- Texts and label widths -------------------------------------------------

void ToolOptionWidget::updateLocale()
{
    // This replaces any earlier backup, so checkDataChanged() and applyBackup() then refer to the
    // values held when the language was switched.
    makeBackup();
    if (option) {
        Locale* locale = p_data ? p_data->getLocale() : nullptr;
        // Two languages are handled: index 0 shows the English texts, and other indexes show the
        // Russian ones.
        const bool russian = locale && locale->currentLanguage() != 0;
        optionDescription->setText(russian ? option->desc_short_rus : option->desc_short_eng);
        optionDescription->setToolTip(russian ? option->desc_full_rus : option->desc_full_eng);
        if (open && locale)
            open->setToolTip(locale->buttons.Open);
    }
    // Besides restoring the value, this reaches relabelSwitch() through setSwitch(), which puts
    // the Yes or No label into the new language.
    applyBackup();
}

// Sets the label texts directly; for a list row this is the way to get them, as it has no option
// to take descriptions from.
void ToolOptionWidget::updateLocale(const QString& sDesc, const QString& fDesc)
{
    optionDescription->setText(sDesc);
    optionDescription->setToolTip(fDesc);
}

QString ToolOptionWidget::NULLWidgetText() const
{
    return listRow ? listRow->currentText() : QString();
}

int ToolOptionWidget::NULLWidgetIndex() const
{
    // -1 also stands for a list row with nothing selected, so it doesn't prove that the row is
    // bound to an option.
    return listRow ? listRow->currentIndex() : -1;
}

int ToolOptionWidget::signaturePixLength() const
{
    // Width of the text in the label's current font plus 5 pixels of room; an empty signature
    // therefore still measures 5.
    return optionSignature->fontMetrics().boundingRect(optionSignature->text()).width() + 5;
}

// Measures all rows first and sets widths in a second pass, because the widest is known only at
// the end: descriptions of 80 and 120 pixels both become 120. The widths are fixed, so call this
// again after a text changes.
void ToolOptionWidget::alignLabels(const QList<ToolOptionWidget*>& rows)
{
    int description = 0;
    int signature = 0;
    for (const ToolOptionWidget* row : rows) {
        description = std::max(description, row->descriptionPixLength());
        signature = std::max(signature, row->signaturePixLength());
    }
    for (ToolOptionWidget* row : rows) {
        row->setDescriptionLabelPixLength(description);
        row->setSignatureLabelPixLength(signature);
    }
}

int ToolOptionWidget::descriptionPixLength() const
{
    return optionDescription->fontMetrics().boundingRect(optionDescription->text()).width() + 5;
}

void ToolOptionWidget::setSignatureLabelPixLength(int width)
{
    optionSignature->setFixedWidth(width);
}

void ToolOptionWidget::setDescriptionLabelPixLength(int width)
{
    optionDescription->setFixedWidth(width);
}
