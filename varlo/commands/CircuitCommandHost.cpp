/*
 * Turns circuit commands into changes of the registry and reports their problems on the console.
 * Each command builds or finds its object, changes the circuit, and then calls the virtual hooks,
 * through which a derived host follows the load.
 */
#include "CircuitCommandHost.h"

#include "model/ChipModel.h"
#include "model/CircuitRegistry.h"
#include "CircuitWords.h"
#include "TclLocation.h"
#include "foundation/commandsHandler.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "placement/IpInstanceLibData.h"

void CircuitCommandHost::reportError(const char* command, const QString& text)
{
    QString message = QStringLiteral("Error: %1 - %2.").arg(QLatin1String(command), text);
    // The location is asked from the interpreter while the command is still running; if there is
    // none, the message stays on one line.
    const QString where = sourceLocation(CommandsHandler::getInstance()->tclInterp());
    if (!where.isEmpty())
        message += QStringLiteral("\n    ") + where;
    messageToConsole(message);
}

void CircuitCommandHost::addInstance(bool ip, const QStringList& words)
{
    Q_UNUSED(ip)
    InstanceData* made = circuitwords::instance(words);
    circuit->addInstance(made);
    // The registry must list the instance before this hook runs, as the hook's contract promises.
    instancesMade({made});
    circuitChanged();
    countLoadedElement(QStringLiteral("\n(%1 %2)").arg(made->type, made->name));
}

void CircuitCommandHost::setInstanceLibrary(bool ip, const QStringList& words)
{
    const char* command = ip ? "zk_lib_ip" : "zk_lib_cell";
    QStringList problems;
    InstanceLibData* entry = nullptr;
    if (ip) {
        // Components are looked up among the libraries registered so far, so a library cell must
        // be defined before the IP that uses it.
        entry = circuitwords::libIpEntry(
            words, [this](const QString& name) { return circuit->libraryByName(name); }, &problems);
    } else {
        entry = circuitwords::libCellEntry(words, &problems);
        // Without a chip, or with one that has no cell groups yet, the type cannot be checked and
        // no problem is raised.
        if (chip && !chip->groups().isEmpty() && !chip->group(entry->destCellType))
            problems << QStringLiteral("%1 is placed on cells of type %2, which the chip does not have")
                            .arg(entry->name, entry->destCellType);
    }
    // Problems do not stop the command: the entry is still registered below with whatever could be
    // read.
    for (const QString& problem : problems)
        reportError(command, problem);
    const bool planner = pinPlannerMode();
    const QList<InstanceData*> made = circuit->setInstanceLibrary(words.value(0), entry, planner);
    if (!made.isEmpty())
        instancesMade(made);
    if (planner)
        plannerLibrariesChanged();
    circuitChanged();
    countLoadedElement(QStringLiteral("\n(%1 %2)").arg(entry->destCellType, words.value(0)));
}

void CircuitCommandHost::reportMissing(const QString& text)
{
    QString message = QStringLiteral("Warning: ") + text;
    const QString where = sourceLocation(CommandsHandler::getInstance()->tclInterp());
    if (!where.isEmpty())
        message += QStringLiteral("\n    ") + where;
    messageToConsole(message);
}

void CircuitCommandHost::mapInstToCellByName(const QString& instance, const QString& cell)
{
    // A line naming what the circuit or the chip lacks is reported with
    // its place in the file; the next line goes on.
    InstanceData* found = circuit->instanceByName(instance);
    if (!found)
        reportMissing(QStringLiteral("Instance %1 not found!").arg(instance));
    else if (!chip->cellByName(cell))
        reportMissing(QStringLiteral("Cell %1 not found! Instance %2 is not placed.").arg(cell, instance));
    else
        mapInstance(found, cell);
    // Runs for failed lines too, so the loading count follows the lines read, not the instances
    // placed.
    countLoadedElement(QStringLiteral("\n(%1 in %2)").arg(instance, cell));
}
