// Work modes, pin options and pin values of the cell library.
#include "celllib/CellLibraryLoader.h"

#include "celllib/CellBus.h"
#include "celllib/CellDefinesSyntax.h"
#include "celllib/CellGroup.h"
#include "celllib/CellPinNames.h"
#include "celllib/CellWorkMode.h"
#include "celllib/FuncWorkMode.h"
#include "celllib/LibCell.h"
#include "celllib/LinkWorkMode.h"
#include "foundation/utils.h"

#include <QRegularExpression>

#include <limits>

using namespace CellDefinesSyntax;

namespace {

// "[1, 2]": brackets and white space removed, split at ",".
QStringList cleanedList(const QString& value)
{
    // White space inside an item goes too: "[a b, c]" gives "ab" and "c".
    static const QRegularExpression junk(QStringLiteral("[\\[\\]\\s]+"));
    return QString(value).remove(junk).split(QLatin1Char(','));
}

qint64 number(const QString& text)
{
    // Text that is not a whole number, or is too large for 64 bits, counts as 0.
    bool ok = false;
    const qint64 v = text.simplified().toLongLong(&ok);
    return ok ? v : 0;
}

bool fitsInt(qint64 v)
{
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// "<0:3>" gives 3, 2, 1, 0; "<0:6:2>" 6, 4, 2, 0; "<5, 1>" 5, 1. Items that
// would give more than CellPinNames::maxBusWidth indices give none.
void appendBitIndices(const QString& value, QList<int>* indices)
{
    static const QRegularExpression angles(QStringLiteral("[<>]+"));
    for (const QString& item : QString(value).remove(angles).split(QLatin1Char(','))) {
        if (item.trimmed().isEmpty())
            continue;
        const QStringList parts = item.split(QLatin1Char(':'));
        if (parts.size() == 1) {
            const qint64 v = number(item);
            if (fitsInt(v))
                indices->append(int(v));
            continue;
        }
        // The bounds are read in 64 bits so that an oversized number can be recognised before it
        // is narrowed to int.
        const qint64 low = number(parts.at(0));
        const qint64 high = number(parts.at(1));
        qint64 step = parts.size() > 2 ? qAbs(number(parts.at(2))) : 1;
        if (step == 0)
            step = 1;
        // The checks run in this order so that the difference is taken only between bounds that
        // fit an int and cannot overflow. An item with its larger bound first, such as "<3:0>",
        // gives no index.
        if (high < low || !fitsInt(low) || !fitsInt(high) || (high - low) / step + 1 > CellPinNames::maxBusWidth)
            continue;
        // Counting starts at the upper bound, so the step is laid off from there: "<0:5:2>" gives
        // 5, 3, 1.
        for (qint64 i = high; i >= low; i -= step)
            indices->append(int(i));
    }
}

// The group pin named `name`: a pin of that name or a bus with such a bit.
CellPin* findGroupPin(CellGroup* group, const QString& name)
{
    // Inputs are searched first, then outputs, then inouts, and the first match wins. For the name
    // of a single bit the whole bus is returned, so a link to that bit hangs on the bus.
    for (QList<CellPin*>* list : {&group->inputPins, &group->outputPins, &group->inoutPins}) {
        for (CellPin* pin : *list) {
            const CellBus* bus = pin->asBus();
            if (pin->name == name || (bus && bus->containsPin(name)))
                return pin;
        }
    }
    return nullptr;
}

// Frees a work mode after taking its links off the group's pins.
void dropWorkMode(CellGroup* group, CellWorkMode* mode)
{
    // These are the same three lists that findGroupPin searches, so each pin that a link was
    // attached to is reached. Without this step pins would keep pointers to the links of a mode
    // that no longer exists.
    for (QList<CellPin*>* list : {&group->inputPins, &group->outputPins, &group->inoutPins}) {
        for (CellPin* pin : *list) {
            for (LinkWorkMode* link : mode->links)
                pin->links.removeAll(link);
        }
    }
    delete mode;
}

// Sets one property of a mode; unknown keys are ignored. Repeated keys overwrite, except "bits",
// which appends its indices to those already there. "no_bits" counts by being present, whatever
// its value, and "default_bin_value" is read in base 2, so "101" gives 5.
void applyWorkModeKey(CellWorkMode* mode, const QString& key, const QString& value)
{
    if (key == QLatin1String("wm_group"))
        mode->group = value;
    else if (key == QLatin1String("tcl_name"))
        mode->tcl_name = value;
    else if (key == QLatin1String("shown_name_eng"))
        mode->shown_name_eng = value;
    else if (key == QLatin1String("shown_name_rus"))
        mode->shown_name_rus = value;
    else if (key == QLatin1String("mode_type"))
        mode->modeType = value == QLatin1String("static") ? WORK_MODE_STATIC
            : value == QLatin1String("dynamic")           ? WORK_MODE_DYNAMIC
                                                          : WORK_MODE_NONE;
    else if (key == QLatin1String("no_bits"))
        mode->no_bits = true;
    else if (key == QLatin1String("width"))
        mode->width = value.toInt();
    else if (key == QLatin1String("type"))
        mode->valueType = value;
    else if (key == QLatin1String("values"))
        mode->values = bracketList(value);
    else if (key == QLatin1String("default_value"))
        mode->default_value = value.toInt();
    else if (key == QLatin1String("default_bin_value"))
        mode->default_bin_value = value.toInt(nullptr, 2);
    else if (key == QLatin1String("shown_values_eng"))
        mode->shown_values_eng = bracketList(value);
    else if (key == QLatin1String("shown_values_rus"))
        mode->shown_values_rus = bracketList(value);
    else if (key == QLatin1String("bits"))
        appendBitIndices(value, &mode->indices);
}

// Keys shared by links and functions.
bool applyValuesKey(QStringList* values, QList<int>* indices, const QString& key, const QString& value)
{
    // A second on_values line replaces the first, while on_indices lines add up.
    if (key == QLatin1String("on_values")) {
        *values = cleanedList(value);
        return true;
    }
    if (key == QLatin1String("on_indices")) {
        for (const QString& item : cleanedList(value))
            indices->append(item.toInt());
        return true;
    }
    return false;
}

void applyLinkKey(CellGroup* group, LinkWorkMode* link, const QString& pinName, const QString& key,
                  const QString& value)
{
    if (applyValuesKey(&link->values, &link->indices, key, value))
        return;
    if (key == QLatin1String("new_name")) {
        // The new name goes to the configured pins, those from the group's "ports" key, and only
        // on an exact match of the name as written in the link line.
        for (CellPin* pin : group->configPins) {
            if (pin->name == pinName)
                pin->portname << value;
        }
    } else if (key == QLatin1String("priority")) {
        link->priority = value.toInt();
    }
}

} // namespace

// Runs once over the lines with at most one mode, one function and one link open. Finished parts
// are handed to the mode, and finished modes are collected apart, so the group's old modes stay in
// place until the whole text is read.
void CellLibraryLoader::parseCellWorkModes(const QStringList& lines, CellGroup* group) const
{
    if (!group)
        return;
    CellWorkMode* mode = nullptr;
    FuncWorkMode* func = nullptr;
    LinkWorkMode* link = nullptr;
    CellPin* linkPin = nullptr;
    QString linkPinName;
    QString modeGroup;
    int modeDepth = 0;
    int groupDepth = 0;
    QList<CellWorkMode*> finished;

    // Frees a function or link that has not been handed over yet. Both pointers are reset because
    // the next lines test them.
    auto dropOpen = [&]() {
        delete func;
        func = nullptr;
        delete link;
        link = nullptr;
        linkPin = nullptr;
    };
    auto attachLink = [&]() {
        // From here on both the pin and the mode refer to the link, which is why dropWorkMode has
        // to undo the pin's side. Clearing the local pointer keeps dropOpen from freeing an
        // attached link.
        linkPin->links << link;
        mode->links << link;
        link = nullptr;
        linkPin = nullptr;
    };

    for (const QString& line : lines) {
        if (isKeywordLine(line, QStringLiteral("work_mode_group")))
            modeGroup = secondItem(line);

        if (isKeywordLine(line, QStringLiteral("work_mode"))) {
            // A mode still open when the next one starts is thrown away. Its open link goes first,
            // then the links already attached to pins are taken off with the mode.
            if (mode) {
                dropOpen();
                dropWorkMode(group, mode);
            }
            mode = new CellWorkMode(secondItem(line));
            // A group name from an enclosing work_mode_group is only a preset: a wm_group key
            // inside the mode overwrites it later.
            if (!modeGroup.isEmpty())
                mode->group = modeGroup;
            modeDepth = 0;
        }

        if (mode) {
            if (isKeywordLine(line, QStringLiteral("func"))) {
                delete func;
                func = new FuncWorkMode;
                func->name = quotedSecondItem(line);
                if (closesOnOpeningLine(line)) {
                    mode->funcs << func;
                    func = nullptr;
                }
            } else if (func && line.contains(QLatin1Char('}'))) {
                mode->funcs << func;
                func = nullptr;
            }

            QString key;
            QString raw;
            // This chain is separate from the one for functions, so the same line passes through
            // both. A closing brace can therefore end an open function and an open link at once.
            if (isKeywordLine(line, QStringLiteral("link"))) {
                delete link;
                link = nullptr;
                linkPinName = secondItem(line);
                linkPin = findGroupPin(group, linkPinName);
                // A link to a pin the group does not have creates nothing, and the keys inside it
                // find no link to go to.
                if (linkPin) {
                    link = new LinkWorkMode;
                    link->workMode = mode;
                    if (closesOnOpeningLine(line))
                        attachLink();
                }
            } else if (link && line.contains(QLatin1Char('}'))) {
                attachLink();
            } else if (splitKeyLine(line, &key, &raw)) {
                const QString value = evaluate(raw);
                // A key inside a link is also offered to the open function or, without one, to the
                // mode. Link keys such as "priority" mean nothing to applyWorkModeKey, so a new
                // key for links must not share its name with a mode key.
                if (link)
                    applyLinkKey(group, link, linkPinName, key, value);
                if (func)
                    applyValuesKey(&func->values, &func->indices, key, value);
                else
                    applyWorkModeKey(mode, key, value);
            }

            // Counted after the line has been handled, so keys and closings on the last line still
            // belong to the mode. A work_mode line without a brace gives 0 and ends its mode at
            // once.
            modeDepth += braceBalance(line);
            if (modeDepth <= 0) {
                dropOpen();
                finished << mode;
                mode = nullptr;
            }
        }

        if (!modeGroup.isEmpty()) {
            // The group has its own count because it spans several modes: it opens with 1, a
            // complete mode adds 0, and the closing brace brings it to 0, which clears the preset
            // name.
            groupDepth += braceBalance(line);
            if (groupDepth <= 0) {
                modeGroup.clear();
                groupDepth = 0;
            }
        }
    }
    // The text may end inside a mode; the open parts and the mode itself are then discarded.
    dropOpen();
    if (mode)
        dropWorkMode(group, mode);

    // Only links of the old modes are taken off the pins, so those just attached for the new modes
    // remain. Text without any work mode leaves the group with none.
    for (CellWorkMode* old : group->workModes)
        dropWorkMode(group, old);
    group->workModes = finished;
}

void CellLibraryLoader::parsePinOption(const QStringList& lines, LibCell* cell) const
{
    if (!cell)
        return;
    CellPin* pin = nullptr;
    QString range;
    for (const QString& line : lines) {
        if (isKeywordLine(line, QStringLiteral("pin_options"))) {
            QString name = secondItem(line);
            static const QRegularExpression brackets(QStringLiteral("[\\[\\]<>]"));
            if (name.contains(brackets)) {
                // "D<3:0>" splits into "D", "3:0" and an empty rest, giving the pin D and the
                // range "3:0". A name without brackets leaves the range empty, which means the
                // whole pin.
                const QStringList parts = name.split(brackets);
                name = parts.at(0).simplified();
                range = parts.size() > 1 ? parts.at(1).simplified() : QString();
            }
            pin = cell->getPinByName(name);
            // For a pin the cell does not have, the sub-block is left before any value is
            // evaluated.
            if (!pin)
                return;
            continue;
        }
        QString key;
        QString raw;
        if (pin && splitKeyLine(line, &key, &raw) && key == QLatin1String("value"))
            setValueForPin(pin, range, evaluate(raw));
    }
}

namespace {

// A decimal sized literal with no more than its last `bits` decimal digits:
// the low `bits` bits of a number are those of its last `bits` decimal
// digits (2^bits divides 10^bits). Other values come back as they are.
QString lowDecimalDigits(const QString& value, qint64 bits)
{
    const int apostrophe = value.indexOf(QLatin1Char('\''));
    if (apostrophe < 0 || apostrophe + 1 >= value.size() || value.at(apostrophe + 1).toLower() != QLatin1Char('d'))
        return value;
    const QString digits = value.mid(apostrophe + 2).trimmed();
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
    // Cutting 8'd1234 to 2 bits leaves 8'd34: 1234 and 34 both leave 2 when divided by 4. Digits
    // that are few enough already, or not purely decimal, stay untouched.
    if (bits < 0 || digits.size() <= bits || !decimal.match(digits).hasMatch())
        return value;
    return value.left(apostrophe + 2) + digits.right(int(bits));
}

} // namespace

void CellLibraryLoader::setValueForPin(CellPin* pin, const QString& range, const QString& value)
{
    if (!pin)
        return;
    CellBus* bus = pin->asBus();
    if (!bus) {
        // A single pin has no bits to select, so a value given with a range is ignored.
        if (range.isEmpty())
            pin->value = value;
        return;
    }

    // Digits of a sized literal, most significant first; n bits declared.
    static const QRegularExpression sizedLiteral(QStringLiteral("^[0-9]+'[bodhBODH][0-9A-Fa-f]+"));
    // For a value that is no sized literal n stays 0 and the digits stay empty, so digitAt answers
    // "0" for any position.
    const bool sized = sizedLiteral.match(value).hasMatch();
    int n = 0;
    // Bits above the bus's width are never read: a long decimal literal is
    // converted from the digits those bits depend on.
    const QString digits = sized ? pinValueToIntStr(lowDecimalDigits(value, qint64(bus->width) + 1), n) : QString();
    // The digit at `position` of the written value (the first digit written
    // is position 0); "0" beyond the declared width or the digits written.
    auto digitAt = [&](qint64 position) -> QString {
        if (position < 0 || position >= n || position >= digits.size())
            return QStringLiteral("0");
        return QString(digits.at(int(position)));
    };
    // Bits are found by name: index 2 of a bus D is the pin "D_2". The result is null when there
    // is no such bit.
    auto bit = [&](qint64 index) {
        return bus->getPinByName(QStringLiteral("%1_%2").arg(bus->name).arg(index));
    };

    if (range.isEmpty()) {
        bus->value = value;
        for (qint64 i = 0; i <= bus->width; ++i) {
            CellPin* b = bit(i);
            if (!b)
                break;
            b->value = digitAt(i);
        }
        return;
    }

    // One index takes the last digit of a sized literal, its lowest bit. Of other values "0" gives
    // "0" and any other text "1".
    if (!range.contains(QLatin1Char(':'))) {
        CellPin* b = bus->getPinByName(QStringLiteral("%1_%2").arg(bus->name, range));
        if (b)
            b->value = sized ? digitAt(digits.size() - 1) : QString(value == QLatin1String("0") ? "0" : "1");
        return;
    }

    // The bit of the first bound written takes the first digit.
    const QStringList pieces = range.split(QLatin1Char(':'));
    const qint64 first = number(pieces.first());
    const qint64 last = number(pieces.last());
    // The bus keeps the written text only when the range has as many indices as the bus's width; a
    // partial range changes just its bits.
    if (qAbs(last - first) + 1 == bus->width)
        bus->value = value;
    const qint64 step = first <= last ? 1 : -1;
    for (qint64 i = first;; i += step) {
        CellPin* b = bit(i);
        if (!b)
            break;
        // A falling range is aligned at its lower end. For "3:0" and n = 4, bit 3 takes position 4
        // - 3 - 1 = 0 and bit 0 position 3. With n = 2, bit 1 takes position 0, while bits 3 and 2
        // get negative positions and so "0".
        b->value = digitAt(step > 0 ? i - first : n - (i - last) - 1);
        // The end is tested after the assignment, so the last bound is included in either
        // direction and "2:2" sets one bit.
        if (i == last)
            break;
    }
}
