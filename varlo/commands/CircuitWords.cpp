/*
 * Converts the word lists of circuit commands into library entries and instances. Each builder
 * allocates its object, fills it by word position and returns it to the caller, who registers it.
 * Missing words read as empty texts, and doubtful parts are described in the problems list while
 * the rest of the object is still returned.
 */
#include "CircuitWords.h"

#include "foundation/BusLimits.h"
#include "foundation/TclDepth.h"
#include "foundation/TclList.h"
#include "model/CircuitRegistry.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "placement/IpComponent.h"
#include "placement/IpInstanceLibData.h"

#include <QRegularExpression>

#include <tcl.h>

namespace circuitwords {

namespace {

// The commands of a script written one per line (a command continues while
// it is incomplete), each as its words. One nested too deep for Tcl's
// parser gives none (`problems` says so, naming `owner`).
QList<QStringList> scriptCommands(const QString& script, const QString& owner, QStringList* problems)
{
    QList<QStringList> commands;
    // Has to come before the loop, because Tcl_CommandComplete() below would run Tcl's parser over
    // the same text.
    if (tclTextTooDeepLine(script.toUtf8()) > 0) {
        problems->append(QStringLiteral("the components of %1 are left out (%2)").arg(owner, tooDeepTclReason()));
        return commands;
    }
    QString pending;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        // An open brace keeps the command pending: "c {a" followed by "b}" is joined with a line
        // break and becomes one command of two words.
        pending += pending.isEmpty() ? line : QLatin1Char('\n') + line;
        if (!Tcl_CommandComplete(pending.toUtf8().constData()))
            continue;
        const QString command = pending.trimmed();
        pending.clear();
        if (!command.isEmpty())
            commands.append(tclListElements(command));
    }
    // A script that ends inside a command still hands its remainder on as a last entry.
    if (!pending.trimmed().isEmpty())
        commands.append(tclListElements(pending.trimmed()));
    return commands;
}

// Text that is not a decimal int gives 0, including "0x10" and numbers too large for an int.
int decimal(const QString& word)
{
    bool ok = false;
    const int value = word.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

InstanceLibData* libCellEntry(const QStringList& words, QStringList* problems)
{
    auto* entry = new InstanceLibData;
    entry->name = words.value(0);
    entry->destCellType = words.value(1);
    for (const QString& item : tclListElements(words.value(2))) {
        // "A=n1" gives A and n1. Without an equals sign the list has one element, so first and
        // last are the same text.
        const QStringList parts = item.split(QLatin1Char('='));
        auto* pin = new InoutData(parts.first(), parts.last());
        pin->ioType = NONE_PORT;
        if (pin->isBus()) {
            const QList<InoutData*> bits = pin->convertBusToIndividualPins();
            if (!bits.isEmpty()) {
                // The single bits replace the bus pin, which is then deleted; when no bits come
                // back, the problem is noted and the bus pin is kept whole.
                entry->pins.append(bits);
                delete pin;
                continue;
            }
            problems->append(QStringLiteral("pin %1 of %2 is not split into bits (its two ranges differ, or it is "
                                            "wider than %3 bits)")
                                 .arg(item, entry->name)
                                 .arg(maxExpandedBusBits));
        }
        entry->pins.append(pin);
    }
    entry->flags = tclListElements(words.value(3));
    if (words.size() > 4) {
        static const QRegularExpression lineEnds(QStringLiteral("[\\n\\r]"));
        // Splitting at either line end and skipping empty parts makes "\r\n" count as one break.
        entry->functions = words.at(4).split(lineEnds, Qt::SkipEmptyParts);
    }
    return entry;
}

IpInstanceLibData* libIpEntry(const QStringList& words,
                              const std::function<InstanceLibData*(const QString&)>& library,
                              QStringList* problems)
{
    auto* entry = new IpInstanceLibData;
    entry->name = words.value(0);
    // Unlike in libCellEntry(), bus pins are kept whole here.
    for (const QString& item : tclListElements(words.value(1))) {
        const QStringList parts = item.split(QLatin1Char('='));
        auto* pin = new InoutData(parts.first(), parts.last());
        pin->ioType = NONE_PORT;
        entry->pins.append(pin);
    }
    for (const QStringList& line : scriptCommands(words.value(2), entry->name, problems)) {
        // Word 1 is the component's name, word 2 its library cell and the rest its pins, so a line
        // needs at least four words.
        if (line.size() <= 3)
            continue;
        InstanceLibData* type = library(line.at(2));
        if (!type) {
            problems->append(QStringLiteral("component %1 of %2 has the unknown library cell %3 and is left out")
                                 .arg(line.at(1), entry->name, line.at(2)));
            continue;
        }
        auto* component = new IpComponent;
        component->name = line.at(1);
        component->libData = type;
        // One element is the pin list; several are one pin each.
        const QStringList pins = line.mid(3);
        // Both "c u1 T {A=x B=y}" and "c u1 T A=x B=y" end up as one list text of two pins.
        component->pinText = pins.size() == 1 ? pins.first() : mergeTclList(pins);
        entry->components.append(component);
    }
    for (const QStringList& line : scriptCommands(words.value(3), entry->name, problems)) {
        if (line.size() < 4)
            continue;
        // The position goes to the first component of that name. A name not found, such as that of
        // a component left out above, is passed over silently.
        for (IpComponent* component : entry->components) {
            if (component->name == line.at(1)) {
                component->positionX = decimal(line.at(2));
                component->positionY = decimal(line.at(3));
                break;
            }
        }
    }
    entry->destCellType = QStringLiteral("IP");
    return entry;
}

// The whole text must match, so a known flag combined with others gives NONE_PORT.
PortType bufType(const QString& flags)
{
    if (flags == QLatin1String("inp_io=1") || flags == QLatin1String("clk_inp_io=1"))
        return INPUT_PORT;
    if (flags == QLatin1String("out_io=1") || flags == QLatin1String("clk_out_io=1"))
        return OUTPUT_PORT;
    if (flags == QLatin1String("inout_io=1"))
        return INOUT_PORT;
    return NONE_PORT;
}

InstanceData* instance(const QStringList& words)
{
    auto* made = new InstanceData;
    made->cellType = CELL_NONE;
    made->name = made->shownName = words.value(0);
    made->type = words.value(1);
    const bool withFlags = words.size() > 3;
    const QStringList items = CircuitRegistry::pinItems(words.value(2));
    for (int i = 0; i < items.size(); ++i) {
        const QString& item = items.at(i);
        if (item.contains(QLatin1Char('='))) {
            const QStringList parts = item.split(QLatin1Char('='));
            made->inouts.append(new InoutData(parts.at(0), parts.at(1)));
        } else {
            // Pins without a name get one only when a flags word is present: items n1 and n2
            // become pin a on n1 and pin x on n2. Without flags the name stays empty.
            const QString name = !withFlags ? QString() : i == 0 ? QStringLiteral("a") : QStringLiteral("x");
            made->inouts.append(new InoutData(name, item));
        }
    }
    if (withFlags)
        made->bufType = bufType(words.at(3));
    return made;
}

} // namespace circuitwords
