/*
 * Turns a cell group and the values chosen for its work modes into a user cell, both as a LibCell
 * record and as the text of a zk_lib_cell Tcl command. A build creates the record, lets addPins
 * choose the outer pins and then lets addInnerPins add the mode settings; that order matters,
 * since the second step looks up pins added by the first. buildNew also runs the group's function
 * script and checks the finished command, while buildExisting only compares settings with a cell
 * that is already there. Both report failure through the shared members set by failWith, and
 * takeRecord hands the record over afterwards.
 */
#include "usercells/UserCellBuilder.h"

#include "celllib/CellBus.h"
#include "celllib/CellGroup.h"
#include "celllib/CellLibraryLoader.h"
#include "celllib/CellPin.h"
#include "celllib/CellWorkMode.h"
#include "celllib/LibCell.h"
#include "celllib/LinkWorkMode.h"
#include "foundation/RegularFile.h"
#include "foundation/utils.h"
#include "usercells/UserCellNames.h"
#include "usercells/WorkModeChoice.h"

#include <QRegularExpression>

#include <tcl.h>

namespace {

// The label of a value entry "label:description", without parentheses.
QString entryLabel(const QString& entry)
{
    // The last colon separates the description, so "a:b:text" has the label "a:b". An entry
    // without a colon is a label as a whole, and "(FAST):text" gives "FAST".
    const int colon = entry.lastIndexOf(QLatin1Char(':'));
    QString label = (colon < 0 ? entry : entry.left(colon)).simplified();
    label.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    return label;
}

// Position of the last entry whose label is `label`; 0 when none is.
int labelPosition(const QStringList& values, const QString& label)
{
    // An unknown label cannot be told from the first entry, as both give 0.
    int position = 0;
    for (int i = 0; i < values.size(); ++i)
        if (entryLabel(values.at(i)) == label)
            position = i;
    return position;
}

// Config pins with the right name but too few port names are passed over, so a result has at least
// `minPorts` of them and its first port can be read without a test.
const CellPin* firstConfigPin(const CellGroup* group, const QString& name, int minPorts = 1)
{
    for (const CellPin* config : group->configPins)
        if (config->name == name && config->portname.size() >= minPorts)
            return config;
    return nullptr;
}

} // namespace

UserCellBuilder::UserCellBuilder(CellGroup* group, QList<const WorkModeChoice*> rows)
    : group(group), rows(std::move(rows))
{
}

// Modes are matched by address and not by name. Null means that no row offers the mode, and links
// to it are then ignored.
const WorkModeChoice* UserCellBuilder::rowFor(const CellWorkMode* mode) const
{
    for (const WorkModeChoice* row : rows)
        if (row->getWorkMode() == mode)
            return row;
    return nullptr;
}

// Fills the group's name template. %MODE% stands for the chosen value, and a segment such as
// [_%M%:>0] is kept only when its condition holds. With value "8" at index 2, the segment becomes
// [_8:>0] and the cleanup leaves _8; at index 0 it disappears whole.
QString UserCellBuilder::createNameForCell() const
{
    static const QRegularExpression cleanup(QStringLiteral("([\\[\\]]*)|(:[<=>][A-Za-z0-9]+)"));
    QString name = group->output_name;
    // A value put in may itself contain the key of another mode, so the replacement is repeated.
    // The limit of three passes ends it even when values name each other in a circle.
    for (int pass = 0; pass < 3; ++pass) {
        bool found = false;
        name.replace(QStringLiteral("%CELL_GROUP%"), group->name);
        for (const WorkModeChoice* row : rows) {
            const CellWorkMode* mode = row->getWorkMode();
            if (!mode || mode->name.isEmpty())
                continue;
            const QString key = QStringLiteral("%") + mode->name + QStringLiteral("%");
            if (!name.contains(key))
                continue;
            found = true;
            // The mode name is escaped because it becomes part of a pattern, and characters
            // special to expressions must match literally.
            const QRegularExpression segment(QStringLiteral("\\[[A-Za-z0-9_]*%1[A-Za-z0-9_]*:[<=>][A-Za-z0-9]+\\]")
                                                 .arg(QRegularExpression::escape(key)));
            const QRegularExpressionMatch match = segment.match(name);
            if (!match.hasMatch()) {
                name.replace(key, row->getCurrentValue());
                continue;
            }
            const QString whole = match.captured(0);
            // For [_%M%:>0] this leaves ">0", whose first character is the operator and whose rest
            // is the reference.
            const QString condition = whole.section(QLatin1Char(':'), -1).simplified().remove(QLatin1Char(']'));
            const QChar op = condition.isEmpty() ? QChar() : condition.at(0);
            const QString reference = condition.mid(1);
            static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
            int current = 0;
            int wanted = 0;
            // A reference made only of digits is compared with the index of the chosen entry, any
            // other with positions in the mode's value list. A label that consists of digits is
            // therefore read as an index.
            if (digits.match(reference).hasMatch()) {
                current = row->getCurrentIndex();
                wanted = reference.toInt();
            } else {
                current = labelPosition(mode->values, row->getCurrentValue());
                wanted = labelPosition(mode->values, reference);
            }
            const bool holds = (op == QLatin1Char('>') && current > wanted) || (op == QLatin1Char('=') && current == wanted)
                               || (op == QLatin1Char('<') && current < wanted);
            if (holds)
                name.replace(key, row->getCurrentValue());
            else
                name.remove(whole);
        }
        // Strips the brackets and conditions of the segments that were kept. It comes before the
        // exit test, so a template without keys is stripped as well.
        name.remove(cleanup);
        if (!found)
            break;
    }
    return name;
}

QString UserCellBuilder::cellName(const QString& typedName) const
{
    // A group with a name template ignores the typed name; otherwise "adder" becomes "adder_UC".
    if (!group->output_name.isEmpty())
        return createNameForCell();
    return QStringLiteral("%1_UC").arg(typedName);
}

// Returns the "pin=port" text of one pin, or an empty string when the chosen modes leave the pin
// out. A bus is written whole, as d[7:0]=d<7:0> for width 8, and its links are not consulted.
QString UserCellBuilder::pinLine(const CellPin* pin, bool withPriorities) const
{
    if (const CellBus* bus = pin->type == PIN_TYPE_BUS ? pin->asBus() : nullptr)
        return QStringLiteral("\t%1[%2:0]=%1<%2:0>\n").arg(bus->name).arg(bus->width - 1);
    const QString same = QStringLiteral("\t%1=%1\n").arg(pin->name);
    if (pin->links.isEmpty()) {
        if (group->configPins.isEmpty())
            return same;
        QString lines;
        // Each config pin of this name adds a line with its default port. Without a match the text
        // stays empty and the pin is dropped.
        for (const CellPin* config : group->configPins)
            if (config->name == pin->name && !config->portname.isEmpty())
                lines += QStringLiteral("\t%1=%2\n").arg(pin->name, config->portname.first());
        return lines;
    }

    // A port chosen by a firing link; a link beyond the config pin's port
    // names falls back to the default port.
    auto firedLine = [&](int k) -> QString {
        if (group->configPins.isEmpty())
            return same;
        const CellPin* config = firstConfigPin(group, pin->name);
        if (!config)
            return QString();
        // Port name 0 is the default and link k selects name k + 1. With ports A, B and C, link 0
        // gives B, link 1 gives C and link 2, past the end, gives A.
        const int position = (config->portname.size() == 1 || k + 1 >= config->portname.size()) ? 0 : k + 1;
        return QStringLiteral("\t%1=%2\n").arg(pin->name, config->portname.at(position));
    };
    // A link can name its modes' entries by index or by value, and one match is enough. An empty
    // list matches nothing.
    auto fires = [&](const LinkWorkMode* link, const WorkModeChoice* row) {
        return (!link->indices.isEmpty() && link->indices.contains(row->getCurrentIndex()))
               || (!link->values.isEmpty() && link->values.contains(row->getCurrentValue()));
    };

    // Here it only matters whether the pin exists, so the line is the plain name=name whichever
    // port a link would select. An unfired last link still keeps the pin when a config pin has a
    // default port and at least one more.
    if (!withPriorities) {
        for (int k = 0; k < pin->links.size(); ++k) {
            const LinkWorkMode* link = pin->links.at(k);
            const WorkModeChoice* row = rowFor(link->workMode);
            if (!row)
                continue;
            if (fires(link, row))
                return same;
            if (k == pin->links.size() - 1 && firstConfigPin(group, pin->name, 2))
                return same;
        }
        return QString();
    }

    int best = 0;
    QString line;
    for (int k = 0; k < pin->links.size(); ++k) {
        const LinkWorkMode* link = pin->links.at(k);
        const WorkModeChoice* row = rowFor(link->workMode);
        // Only a lower priority is skipped, so of two firing links with equal priority the later
        // one wins. Priorities 2 then 1 keep the first link's line; 1 then 2 end with the
        // second's.
        if (!row || link->priority < best)
            continue;
        if (fires(link, row)) {
            best = link->priority;
            const QString fired = firedLine(k);
            // A firing link whose pin has no config entry yields no line. It leaves an earlier
            // line in place, though its priority already counts for the links that follow.
            if (!fired.isEmpty() || group->configPins.isEmpty())
                line = fired;
        } else if (k == pin->links.size() - 1) {
            if (const CellPin* config = firstConfigPin(group, pin->name, 2))
                line = QStringLiteral("\t%1=%2\n").arg(pin->name, config->portname.first());
        }
    }
    return line;
}

// The empty line decides for both the command text and the record, so the two list the same pins.
// `cell` must exist before the call.
void UserCellBuilder::addPins(bool withPriorities)
{
    const QList<QPair<const QList<CellPin*>*, PinDirection>> lists{
        {&group->inputPins, DIRECTION_INPUT}, {&group->outputPins, DIRECTION_OUTPUT}, {&group->inoutPins, DIRECTION_INOUT}};
    for (const auto& list : lists) {
        for (const CellPin* pin : *list.first) {
            const QString line = pinLine(pin, withPriorities);
            if (line.isEmpty())
                continue;
            pinText += line;
            if (const CellBus* bus = pin->type == PIN_TYPE_BUS ? pin->asBus() : nullptr)
                cell->addPin(QStringLiteral("%1[%2:0]").arg(bus->name).arg(bus->width - 1), pin->direction);
            else
                cell->addPin(pin->name, pin->direction);
        }
    }
}

bool UserCellBuilder::addInnerPins(bool allModes, QString* innerText, QString* noBitsText)
{
    for (const WorkModeChoice* row : rows) {
        const CellWorkMode* mode = row->getWorkMode();
        if (!mode)
            continue;
        if (mode->modeType == WORK_MODE_STATIC) {
            for (const QString& line : row->toText()) {
                // The name ends at the first equals sign and the value begins after the last one.
                const QString name = line.section(QLatin1Char('='), 0, 0).simplified();
                const QString value = line.section(QLatin1Char('='), -1).simplified();
                // The lookup covers outer pins and settings added by earlier rows, so a setting
                // can neither shadow a port nor appear twice in the record.
                if (cell->getPinByName(name))
                    return failWith(Failure::InnerPinClash, name);
                // Settings of no_bits modes normally stay out of the record and the cell's inner
                // text; buildNew passes them only to the function script. With `allModes` they are
                // treated like the others.
                if (allModes || !mode->no_bits) {
                    cell->addPin(name, DIRECTION_INNER);
                    if (CellPin* inner = cell->getPinByName(name))
                        inner->value = value;
                    *innerText += QStringLiteral("\t%1\n").arg(line);
                } else {
                    *noBitsText += QStringLiteral("\t%1\n").arg(line);
                }
            }
        } else if (mode->modeType == WORK_MODE_DYNAMIC) {
            const int index = row->getCurrentIndex();
            if (index < 0)
                continue;
            // The constant is as wide as the index needs, not as wide as the pin: index 5 gives
            // 3'b101 and index 0 gives 1'b0. A negative index, for which there is no entry, was
            // skipped above.
            const QString bits = QString::number(index, 2);
            for (CellPin* pin : cell->inputPins)
                if (pin->name == mode->name)
                    CellLibraryLoader::setValueForPin(pin, QString(), QStringLiteral("%1'b%2").arg(bits.size()).arg(bits));
        }
    }
    return true;
}

// Returns false so that a caller can record the failure and leave in one statement.
bool UserCellBuilder::failWith(Failure kind, const QString& text)
{
    fail = kind;
    failText = text;
    return false;
}

bool UserCellBuilder::buildNew(const QString& name, const QString& typedName, Tcl_Interp* interp)
{
    fail = Failure::None;
    refusal = FileProblem();
    pinText.clear();
    cell = std::make_unique<LibCell>(name, group);
    cell->shown_name_eng = QStringLiteral("%1 %2").arg(group->shown_name_eng, typedName);
    cell->shown_name_rus = QStringLiteral("%1 %2").arg(group->shown_name_rus, typedName);

    // The command has six words: zk_lib_cell, the cell name, the group name, then three braced
    // lists for pins, settings and function. The check at the end counts on that number.
    QString text = QStringLiteral("zk_lib_cell %1 %2 {\n").arg(UserCellNames::tclWord(name), UserCellNames::tclWord(group->name));
    addPins(true);
    text += pinText;
    text += QStringLiteral("} {\n");
    QString inner;
    QString noBits;
    if (!addInnerPins(false, &inner, &noBits))
        return false;
    text += inner;
    text += QStringLiteral("} {\n");
    // Without an interpreter or a reachable script the third list simply stays empty.
    if (interp && isFileAccessible(group->funcScriptPath) == 0) {
        // CBITS is set as a value, never evaluated as a script.
        const QByteArray bits = (noBits + QLatin1Char(' ') + inner).toUtf8();
        Tcl_SetVar2(interp, "CBITS", nullptr, bits.constData(), TCL_GLOBAL_ONLY);
        evalTclFile(interp, group->funcScriptPath, nullptr, &refusal);
        const char* func = Tcl_GetVar2(interp, "FUNC", nullptr, TCL_GLOBAL_ONLY);
        // The text is copied here because `func` points into the interpreter's own storage, which
        // the next assignment to FUNC replaces.
        const QString function = func ? QString::fromUtf8(func) : QString();
        // Clearing FUNC keeps this cell's function from turning up in the next one, should that
        // script set none. It happens before the refusal test, so a failed build leaves no
        // function behind either.
        Tcl_SetVar2(interp, "FUNC", nullptr, "", TCL_GLOBAL_ONLY);
        Tcl_ResetResult(interp);
        // A script nested too deep for Tcl's parser ran none of its commands.
        if (refusal.kind == FileProblem::TclError && !refusal.detail.isEmpty())
            return failWith(Failure::ScriptRefused, refusal.file);
        text += function + QLatin1Char('\n');
    }
    text += QStringLiteral("}\n\n");

    // The command must read back as exactly what was written, also by the
    // project's line reader, which knows no backslash.
    if (text.contains(QLatin1Char('\\')) || !UserCellNames::isPlainTclCommand(text, 6)) {
        QString offending = name;
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.contains(QLatin1Char('{')) + line.contains(QLatin1Char('}')) == 1 || line.contains(QLatin1Char('\\'))) {
                offending = line.trimmed();
                break;
            }
        return failWith(Failure::UnsafeText, offending);
    }
    // Stored only after the check, so commandText never receives a command that was refused.
    commandText = text;
    return true;
}

bool UserCellBuilder::buildExisting(const QString& name, const LibCell* existing)
{
    fail = Failure::None;
    pinText.clear();
    commandText.clear();
    cell = std::make_unique<LibCell>(name, group);
    addPins(false);
    QString inner;
    QString noBits;
    // Settings of no_bits modes are included this time, so a difference in one of them can be
    // noticed too.
    if (!addInnerPins(true, &inner, &noBits))
        return false;
    // Only settings present in both cells are compared, and the first differing value refuses the
    // name. A null `existing` leaves nothing to compare, and the build succeeds.
    if (existing) {
        for (const CellPin* theirs : existing->innerPins) {
            for (const CellPin* ours : cell->innerPins) {
                if (ours->name != theirs->name)
                    continue;
                if (ours->value != theirs->value)
                    return failWith(Failure::CellExists, name);
                break;
            }
        }
    }
    return true;
}

std::unique_ptr<LibCell> UserCellBuilder::takeRecord()
{
    // Ownership passes to the caller and the builder is left without a record, so a second call
    // returns null until the next build.
    return std::move(cell);
}
