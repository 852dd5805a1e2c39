/*
 * Implements the Tcl commands zk_lib_cell and zk_lib_ip, through which a library script fills the
 * lists of cell groups and IP cells. registerCellLibraryCommands makes them known to the
 * interpreter, and a CellLibraryLoadScope supplies the target lists for as long as it lives;
 * outside it both commands report an error. zk_lib_ip takes its port directions from cells already
 * in the groups, so a cell must be defined before an IP that uses it.
 */
#include "celllib/CellLibraryCommands.h"

#include "celllib/CellBus.h"
#include "celllib/CellGroup.h"
#include "celllib/CellModuleRecord.h"
#include "celllib/CellPinNames.h"
#include "celllib/LibCell.h"
#include "foundation/commandsHandler.h"
#include "foundation/ConfigLine.h"
#include "foundation/TclList.h"

#include <QHash>
#include <QDebug>
#include <QRegularExpression>
#include <QSet>

// These pointers carry the load's targets to the Tcl callbacks. They are borrowed and never freed
// here, and the lists are null while no load is running.
QList<CellGroup*>* currentCellGroupsList = nullptr;
QList<LibCell*>* currentIpCells = nullptr;
HDLFileData* currentCellFileData = nullptr;
// Groups whose pins have been read. CellLibraryLoadScope does not touch this list, so whoever
// starts new groups under known names must clear it for their pins to be read again.
QStringList parsedCellGroups;

namespace {

QString word(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}

int fail(Tcl_Interp* interp, const QString& message)
{
    // Tcl copies the bytes, so the temporary UTF-8 buffer need only last for this statement.
    Tcl_SetObjResult(interp, Tcl_NewStringObj(message.toUtf8().constData(), -1));
    return TCL_ERROR;
}

// Items of a pin or inner-pin list: list elements, further split at "+".
QStringList items(const QString& text)
{
    QStringList out;
    // "A=X+B=Y C=Z" gives "A=X", "B=Y" and "C=Z"; empty parts are dropped.
    for (const QString& element : tclListElements(text))
        out << element.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    return out;
}

struct PinInfoEntry {
    QStringList names;
    PinDirection direction;
};

// Case matters, and anything but I, O or B gives DIRECTION_NONE.
PinDirection directionFromLetter(const QString& letter)
{
    if (letter == QLatin1String("I"))
        return DIRECTION_INPUT;
    if (letter == QLatin1String("O"))
        return DIRECTION_OUTPUT;
    if (letter == QLatin1String("B"))
        return DIRECTION_INOUT;
    return DIRECTION_NONE;
}

// Entries of ZkPinInfo(GROUP): "pins:letter", split at the last ":".
QList<PinInfoEntry> readPinInfo(Tcl_Interp* interp, const QString& group, QString* tooWide)
{
    QList<PinInfoEntry> entries;
    const char* text = Tcl_GetVar2(interp, "ZkPinInfo", group.toUtf8().constData(), TCL_GLOBAL_ONLY);
    // A group without an entry is not an error; it just gets no pins from here.
    if (!text)
        return entries;
    for (const QString& token : tclListElements(word(text))) {
        // The last colon is used because a range has its own: "D[7:0]:I" splits into "D[7:0]" and
        // "I". Tokens without a colon, or with nothing before it, are skipped.
        const int colon = token.lastIndexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QString pins = token.left(colon).simplified();
        bool wide = false;
        PinInfoEntry entry{CellPinNames::splitPinExpression(pins, &wide),
                           directionFromLetter(token.mid(colon + 1).simplified())};
        // Keeps the first oversized expression for the error message, so the caller must pass an
        // empty string and reject the result if it comes back filled.
        if (wide && tooWide->isEmpty())
            *tooWide = pins;
        entries << entry;
    }
    return entries;
}

QString tooWideMessage(const QString& command, const QString& pins)
{
    return QStringLiteral("%1: range wider than %2 bits: %3").arg(command).arg(CellPinNames::maxBusWidth).arg(pins);
}

// Pairs of one-bit names from the two sides of an item; when they do not
// expand alike, the two sides as written.
QList<QPair<QString, QString>> bitPairs(const QString& left, const QString& right, bool* tooWide)
{
    bool wideLeft = false;
    bool wideRight = false;
    const QStringList l = CellPinNames::expandPinExpression(left, &wideLeft);
    const QStringList r = CellPinNames::expandPinExpression(right, &wideRight);
    *tooWide = wideLeft || wideRight;
    QList<QPair<QString, QString>> pairs;
    // Equal counts pair by position, so two names against two give two pairs. Four names against
    // one give a single pair of the original texts, and an empty side then gives none.
    if (l.size() == r.size() && !l.isEmpty()) {
        for (int i = 0; i < l.size(); ++i)
            pairs.append({l.at(i), r.at(i)});
    } else if (!left.isEmpty() && !right.isEmpty()) {
        pairs.append({left, right});
    }
    return pairs;
}

struct Instance {
    QString cellName;
    QString pinMap;
};

} // namespace

int cmd_zk_lib_cell(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    // argc includes the command name, so four or five arguments are accepted; the fifth is not
    // read.
    if (argc != 5 && argc != 6)
        return TCL_ERROR;
    if (!currentCellGroupsList)
        return fail(interp, QStringLiteral("zk_lib_cell: no cell library is being loaded"));

    const QString cellName = word(argv[1]);
    const QString groupName = word(argv[2]);
    const QStringList pinItems = items(word(argv[3]));
    const QStringList innerItems = items(word(argv[4]));

    // Everything is checked before anything changes.
    QList<QStringList> connections;
    for (const QString& item : pinItems) {
        if (!item.contains(QLatin1Char('=')))
            continue;
        bool wide = false;
        // Only the left side of an item names cell pins; the text after "=" is not used for them.
        connections << CellPinNames::splitPinExpression(ConfigLine::key(item), &wide);
        if (wide)
            return fail(interp, tooWideMessage(QStringLiteral("zk_lib_cell"), ConfigLine::key(item)));
    }
    // Group pins are read with the first cell of the group only; reading them again for later
    // cells would add them twice, as addPin accepts duplicates.
    const bool readPins = !parsedCellGroups.contains(groupName);
    QList<PinInfoEntry> pinInfo;
    if (readPins) {
        QString wide;
        pinInfo = readPinInfo(interp, groupName, &wide);
        if (!wide.isEmpty())
            return fail(interp, tooWideMessage(QStringLiteral("zk_lib_cell"), wide));
    }

    CellGroup* group = nullptr;
    for (CellGroup* candidate : *currentCellGroupsList) {
        if (candidate->name == groupName)
            group = candidate;
    }
    // The first cell that names a group creates it, so groups need no declaration of their own.
    if (!group) {
        group = new CellGroup(groupName);
        currentCellGroupsList->append(group);
    }
    if (readPins) {
        for (const PinInfoEntry& entry : pinInfo) {
            for (const QString& name : entry.names)
                group->addPin(name, entry.direction);
        }
        // Marked only after the pins are in. A call that failed on an oversized range leaves the
        // group unmarked, and the next cell tries again.
        parsedCellGroups << groupName;
    }

    auto* cell = new LibCell(cellName, group);
    cell->data = createCellModuleRecord(cellName, currentCellFileData);
    group->libCells.append(cell);

    for (const QStringList& names : connections) {
        // The group's pins must be in place by now, because each direction is looked up there; a
        // name the group cannot resolve gets DIRECTION_NONE.
        for (const QString& name : names)
            cell->addPin(name, group->getConnectionDirection(name));
    }
    for (const QString& item : innerItems) {
        if (!item.contains(QLatin1Char('=')))
            continue;
        const QString name = ConfigLine::key(item);
        cell->addPin(name, DIRECTION_INNER);
        // The pin is fetched again by name to attach its value, and the value is skipped when no
        // pin has exactly this name.
        if (CellPin* pin = cell->getPinByName(name))
            pin->value = ConfigLine::value(item);
    }
    return TCL_OK;
}

int cmd_zk_lib_ip(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    if (argc != 5)
        return TCL_ERROR;
    if (!currentCellGroupsList || !currentIpCells)
        return fail(interp, QStringLiteral("zk_lib_ip: no cell library is being loaded"));

    const QString ipName = word(argv[1]);

    // Ports: IP pin -> inner net; a later port on the same net wins.
    QSet<QString> ports;
    QHash<QString, QString> portOfNet;
    for (const QString& item : items(word(argv[2]))) {
        if (!item.contains(QLatin1Char('=')))
            continue;
        bool wide = false;
        const auto pairs = bitPairs(ConfigLine::key(item), ConfigLine::value(item), &wide);
        if (wide)
            return fail(interp, tooWideMessage(QStringLiteral("zk_lib_ip"), item));
        for (const auto& pair : pairs) {
            ports.insert(pair.first);
            // If ports A and B both name net n1, n1 leads to B alone, and A gets a pin only
            // through another net.
            portOfNet.insert(pair.second, pair.first);
        }
    }

    // Instances: groups of "zk_inst", name, cell and pin map.
    const QStringList elements = tclListElements(word(argv[3]));
    QList<QPair<LibCell*, QString>> instances;
    // Advances one element at a time and looks for the next "zk_inst", so an instance may lack its
    // pin map. The bound guarantees that the name and cell elements exist.
    for (int i = 0; i + 2 < elements.size(); ++i) {
        if (elements.at(i) != QLatin1String("zk_inst"))
            continue;
        const QString cellName = elements.at(i + 2);
        LibCell* cell = nullptr;
        for (CellGroup* group : *currentCellGroupsList) {
            // The first group in list order that knows the cell supplies it.
            if (group->containsCell(cellName)) {
                cell = group->getCellByName(cellName);
                break;
            }
        }
        // The IP has not been created yet, so one unknown cell drops it whole, including the
        // instances already resolved.
        if (!cell) {
            // Reported, and the rest of the library file still loads.
            qWarning().noquote() << QStringLiteral("Warning: zk_lib_ip: IP '%1': unknown cell '%2'").arg(ipName, cellName);
            return TCL_OK;
        }
        instances.append({cell, i + 3 < elements.size() ? elements.at(i + 3) : QString()});
    }

    auto* ip = new LibCell(ipName);
    ip->data = createCellModuleRecord(ipName, currentCellFileData);
    static const QRegularExpression mapSeparators(QStringLiteral("[=\\s,]+"));
    for (const auto& instance : instances) {
        const QStringList pieces = instance.second.split(mapSeparators, Qt::SkipEmptyParts);
        // The map is read as pin and net in turn, "A=n1, B=n2" giving A, n1, B, n2. An odd count
        // cannot be paired, so that instance adds nothing.
        if (pieces.size() % 2 != 0)
            continue;
        for (int i = 0; i + 1 < pieces.size(); i += 2) {
            bool wide = false;
            for (const auto& wiring : bitPairs(pieces.at(i), pieces.at(i + 1), &wide)) {
                const CellPin* pin = instance.first->getPinByName(wiring.first);
                const QString port = portOfNet.value(wiring.second);
                // With port P on net n1 and an instance wiring its input pin A to n1, the IP gets
                // P as an input. A net that belongs to no port is internal and is filtered out by
                // the ports test.
                if (pin && ports.contains(port))
                    ip->addPin(port, pin->direction);
            }
        }
    }
    currentIpCells->append(ip);
    return TCL_OK;
}

void registerCellLibraryCommands()
{
    CommandsHandler* handler = CommandsHandler::getInstance();
    handler->regFunc("zk_lib_cell", cmd_zk_lib_cell, "", nullptr);
    handler->regFunc("zk_lib_ip", cmd_zk_lib_ip, "", nullptr);
}

// Opens a load for its own lifetime. Scopes must not be nested: the destructor sets the pointers
// to null instead of restoring earlier ones, so an inner scope would end the outer load.
CellLibraryLoadScope::CellLibraryLoadScope(QList<CellGroup*>* groups, QList<LibCell*>* ipCells)
{
    currentCellGroupsList = groups;
    currentIpCells = ipCells;
    currentCellFileData = nullptr;
}

// Also runs when loading ends by an exception, so the commands cannot write to lists that may be
// gone.
CellLibraryLoadScope::~CellLibraryLoadScope()
{
    currentCellGroupsList = nullptr;
    currentIpCells = nullptr;
    currentCellFileData = nullptr;
}

// Call this before evaluating each library file: cells and IPs created afterwards get their module
// record with this file, and with null until the first call.
void CellLibraryLoadScope::setCurrentFile(HDLFileData* file)
{
    currentCellFileData = file;
}
