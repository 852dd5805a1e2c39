/*
 * Shows one work mode as a description label beside a spin box or combo box and turns the user's
 * choice into assignment lines. init picks the control from the mode's value type; any other type,
 * or an empty value list, leaves only the label. getCurrentIndex reduces either control to a
 * number, and toText spreads that number's bits over the lines. The mode itself is only read, so
 * the choice lives in the control.
 */
#include "wizards/CellWorkModeWidget.h"

#include "celllib/CellWorkMode.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "wizards/CellWorkModeSpinBox.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace {

int decimal(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

QString withoutParentheses(QString text)
{
    return text.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
}

} // namespace

// The mode must not be null and must outlive the widget, because the pointer is kept and read on
// later calls. p_data may be null, which selects language 0.
CellWorkModeWidget::CellWorkModeWidget(CellWorkMode* workMode, ProgramData* p_data, QWidget* parent)
    : QWidget(parent), p_data(p_data), workMode(workMode)
{
    init();
}

int CellWorkModeWidget::language() const
{
    const Locale* locale = p_data ? p_data->getLocale() : nullptr;
    return locale ? locale->currentLanguage() : 0;
}

// Three values mean first, step, last, so 8, 2, 0 gives step 2; any other count gives 1. The lower
// bound of 1 keeps the division in getCurrentIndex from dividing by zero.
int CellWorkModeWidget::intStep() const
{
    const QStringList& values = workMode->values;
    return values.size() == 3 ? std::max(1, decimal(values.at(1))) : 1;
}

bool CellWorkModeWidget::descending() const
{
    const QStringList& values = workMode->values;
    return !values.isEmpty() && decimal(values.first()) > decimal(values.last());
}

void CellWorkModeWidget::init()
{
    const int lang = language();
    workModeDescription = new QLabel(this);
    if (lang == 0)
        workModeDescription->setText(workMode->shown_name_eng);
    else if (lang == 1)
        workModeDescription->setText(workMode->shown_name_rus);

    const QStringList& values = workMode->values;
    // Languages other than 0 and 1 leave the label empty, but a combo box still falls back to the
    // English texts.
    const QStringList& shown = lang == 1 ? workMode->shown_values_rus : workMode->shown_values_eng;
    // A mode without values has nothing to choose from.
    if (workMode->valueType == QLatin1String("int") && !values.isEmpty()) {
        auto* spin = new CellWorkModeSpinBox(this);
        const int first = decimal(values.first());
        const int last = decimal(values.last());
        if (lang == 0 || lang == 1)
            spin->setAcceptedValues(shown);
        const int step = intStep();
        spin->setSingleStep(step);
        // The spin box needs ascending bounds even when the values descend, and they must be set
        // before the default, which would otherwise be clamped to the old range.
        spin->setRange(std::min(first, last), std::max(first, last));
        // default_value is the number itself and takes precedence, while default_bin_value counts
        // steps from the first value: with 8, 2, 0 a count of 3 selects 8 - 3 * 2 = 2. When both
        // are negative the control keeps its initial value.
        if (workMode->default_value >= 0)
            spin->setValue(workMode->default_value);
        else if (workMode->default_bin_value >= 0)
            spin->setValue(first <= last ? spin->minimum() + workMode->default_bin_value * step
                                         : spin->maximum() - workMode->default_bin_value * step);
        widget = spin;
    } else if ((workMode->valueType == QLatin1String("list") || workMode->valueType == QLatin1String("alist"))
               && !values.isEmpty()) {
        auto* combo = new QComboBox(this);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        const bool list = workMode->valueType == QLatin1String("list");
        // One item per value; a shorter shown list is completed from the
        // values, a longer one cut.
        for (int i = 0; i < values.size(); ++i) {
            // Without a shown text, an "alist" value such as "(slow:2)" appears as "slow". A
            // "list" value stays whole if no shown texts exist at all, but is cut the same way
            // when the shown list is merely too short.
            QString text;
            if (i < shown.size())
                text = list ? shown.at(i).simplified() : shown.at(i);
            else if (list && shown.isEmpty())
                text = values.at(i).simplified();
            else
                text = withoutParentheses(values.at(i)).split(QLatin1Char(':')).first().simplified();
            combo->addItem(text);
        }
        widget = combo;
    }

    layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(workModeDescription, 5);
    if (widget)
        layout->addWidget(widget, 1);
}

QString CellWorkModeWidget::currentEntry() const
{
    auto* combo = qobject_cast<QComboBox*>(widget);
    if (!combo)
        return QString();
    const int index = combo->currentIndex();
    // Rows follow the order of the values, so the row number finds the raw entry whatever the
    // language. No selection gives an empty string.
    return index >= 0 && index < workMode->values.size() ? workMode->values.at(index) : QString();
}

int CellWorkModeWidget::getCurrentIndex() const
{
    if (auto* spin = qobject_cast<CellWorkModeSpinBox*>(widget)) {
        // Steps are counted from the first value, which is the maximum when descending: with 8, 2,
        // 0 a shown 4 gives (8 - 4) / 2 = 2.
        const int offset = descending() ? spin->maximum() - spin->value() : spin->value() - spin->minimum();
        return offset / intStep();
    }
    auto* combo = qobject_cast<QComboBox*>(widget);
    if (!combo)
        return -1;
    if (workMode->valueType == QLatin1String("list"))
        return combo->currentIndex();
    const QString entry = currentEntry();
    if (entry.isEmpty())
        return -1;
    // An "alist" entry carries its own number after the last colon, so "(slow:2)" gives 2 whatever
    // its row. Text that is not a number gives 0.
    return decimal(withoutParentheses(entry).split(QLatin1Char(':')).last().simplified());
}

QString CellWorkModeWidget::getCurrentValue() const
{
    if (auto* spin = qobject_cast<CellWorkModeSpinBox*>(widget))
        return QString::number(spin->value());
    // Splitting an empty string still yields one part, so first() is valid with no selection and
    // the result is empty.
    return withoutParentheses(currentEntry()).split(QLatin1Char(':')).first().simplified();
}

QStringList CellWorkModeWidget::toText() const
{
    QStringList lines;
    if (!widget)
        return lines;
    const int v = getCurrentIndex();
    if (v < 0)
        return lines;
    const QString& name = workMode->tcl_name;
    // A non-negative int has 31 value bits; higher positions read as 0, which also avoids shifting
    // by the full width or more.
    auto bit = [v](int k) { return k < 31 ? (v >> k) & 1 : 0; };
    auto descendingBits = [&](int width) {
        for (int k = width - 1; k >= 0; --k)
            lines << QStringLiteral("%1<%2>=%3").arg(name).arg(k).arg(bit(k));
    };
    if (qobject_cast<CellWorkModeSpinBox*>(widget)) {
        // One line per bit, highest first: width 3 and number 5 give <2>=1, <1>=0, <0>=1.
        descendingBits(workMode->width);
        return lines;
    }
    const QList<int>& indices = workMode->indices;
    if (indices.isEmpty()) {
        if (workMode->width == 1)
            lines << QStringLiteral("%1=%2").arg(name, QString::number(v, 2));
        else
            descendingBits(workMode->width);
        return lines;
    }
    const int n = indices.size();
    // The first listed index takes the highest bit: indices 5, 3 with number 2 give <5>=1 and
    // <3>=0.
    for (int p = 0; p < n; ++p)
        lines << QStringLiteral("%1<%2>=%3").arg(name).arg(indices.at(p)).arg(bit(n - 1 - p));
    return lines;
}

int CellWorkModeWidget::getDescriptionPixWidth() const
{
    return QFontMetrics(workModeDescription->font()).boundingRect(workModeDescription->text()).width() + 5;
}

void CellWorkModeWidget::setDescriptionPixWidth(int width)
{
    workModeDescription->setMinimumWidth(width);
}

void CellWorkModeWidget::updateLocale()
{
    const int lang = language();
    if (lang != 0 && lang != 1)
        return;
    workModeDescription->setText(lang == 0 ? workMode->shown_name_eng : workMode->shown_name_rus);
    const QStringList& shown = lang == 0 ? workMode->shown_values_eng : workMode->shown_values_rus;
    // The label has already changed here; without translated values the control keeps its present
    // texts.
    if (shown.isEmpty())
        return;
    if (auto* spin = qobject_cast<CellWorkModeSpinBox*>(widget)) {
        spin->setAcceptedValues(shown);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // Only item texts change, so the selected row and the result of toText stay the same.
        // Items beyond the shown list keep their old text.
        for (int i = 0; i < combo->count() && i < shown.size(); ++i)
            combo->setItemText(i, shown.at(i));
    }
}
