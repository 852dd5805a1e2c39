/*
 * Finds ports, nets and parameters of a module by name and flattens the hierarchy below it. The
 * port and net searches share `lookup`, which keeps one cached index per list. Flattening walks
 * `children` with its own stack and finishes a child before its parent takes anything from it, so
 * one level of copying at a time brings up the whole depth. The copies are handed to the taking
 * module through the own... methods, and its destructor deletes them.
 */
#include "hdlnetlist/NetlistModule.h"

#include "hdl/MacroBlock.h"
#include "hdl/ModulePort.h"
#include "hdlnetlist/MessageLog.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"

#include <QSet>
#include <QVector>

// The log is not owned and may be null; the code here tests it before each use.
NetlistModule::NetlistModule(MessageLog* messageLog)
    : log(messageLog)
{
}

NetlistModule::~NetlistModule()
{
    // Only the records handed to the own... methods are deleted; `children` and the log are left
    // alone.
    qDeleteAll(ownedPorts);
    qDeleteAll(ownedBlocks);
    qDeleteAll(ownedInstances);
}

ModulePort* NetlistModule::ownPort(ModulePort* port)
{
    // Hand each record over once only, since the destructor deletes every entry of the list. The
    // pointer comes back so that a record can be made and stored in one expression.
    ownedPorts << port;
    return port;
}

MacroBlock* NetlistModule::ownBlock(MacroBlock* block)
{
    ownedBlocks << block;
    return block;
}

InstanceData* NetlistModule::ownInstance(InstanceData* instance)
{
    ownedInstances << instance;
    return instance;
}

ModulePort* NetlistModule::lookup(Index& index, const QList<ModulePort*>& list, const QString& name) const
{
    // Small lists are searched; large ones get an index of first names.
    if (list.size() < 16) {
        for (ModulePort* port : list)
            if (port->name == name)
                return port;
        return nullptr;
    }
    // The index counts as current while the list keeps its size. Code that swaps, reorders or
    // renames entries without changing the count has to set `size` to -1, as applyPortOrder does.
    if (index.list != &list || index.size != list.size()) {
        index.byName.clear();
        index.byName.reserve(list.size());
        // The first port of a name wins, as in the search of a small list above.
        for (ModulePort* port : list)
            if (!index.byName.contains(port->name))
                index.byName.insert(port->name, port);
        index.list = &list;
        index.size = list.size();
    }
    return index.byName.value(name, nullptr);
}

ModulePort* NetlistModule::findBitPort(const QString& portName) const
{
    if (ModulePort* p = lookup(inputIndex, inputs, portName))
        return p;
    if (ModulePort* p = lookup(outputIndex, outputs, portName))
        return p;
    return lookup(inoutIndex, inouts, portName);
}

ModulePort* NetlistModule::findPort(const QString& portName) const
{
    return lookup(portIndex, ports, portName);
}

ModulePort* NetlistModule::findSignal(const QString& signalName) const
{
    if (ModulePort* p = findPort(signalName))
        return p;
    return lookup(wireIndex, wires, signalName);
}

const HdlParam* NetlistModule::findParam(const QString& paramName) const
{
    // The result points at the entry in `params` and must not be used after that entry is gone.
    const int at = paramIndex.first(paramName);
    return at < 0 ? nullptr : &params.at(at);
}

QString NetlistModule::withParams(const QString& text, bool* cut) const
{
    return paramIndex.substitute(text, cut);
}

void NetlistModule::applyPortOrder()
{
    if (portOrder.isEmpty())
        return;
    // The new order is built aside, so an unknown name can still leave `ports` untouched. Declared
    // ports that the header does not name drop out of `ports`.
    QList<ModulePort*> ordered;
    ordered.reserve(portOrder.size());
    for (const QString& entry : portOrder) {
        ModulePort* port = findPort(entry.trimmed());
        if (!port)
            return;
        ordered << port;
    }
    ports = ordered;
    // The new list may be as long as the old one, which `lookup` would take for unchanged.
    portIndex.size = -1;
}

void NetlistModule::flattenHierarchy()
{
    // Depth first without recursion: a chain of modules may be as deep as
    // the netlist is long. A frame's `next` is its next child; `entered`
    // the child whose own frame sits above it and is taken when that ends.
    struct Frame {
        NetlistModule* module;
        int next;
        NetlistModule* entered;
    };
    if (flattenState == FlattenState::Done)
        return;
    QStringList path;
    QVector<Frame> stack;
    auto enter = [&](NetlistModule* module) {
        path.append(module->name);
        module->flattenState = FlattenState::Running;
        stack.append({module, 0, nullptr});
    };
    enter(this);
    while (!stack.isEmpty()) {
        Frame& frame = stack.last();
        NetlistModule* module = frame.module;
        // The child's frame has ended, so its lists now hold everything from below it and can be
        // copied up.
        if (NetlistModule* child = frame.entered) {
            frame.entered = nullptr;
            module->takeChildren(child);
            continue;
        }
        if (frame.next >= module->children.size()) {
            module->flattenState = FlattenState::Done;
            path.removeLast();
            stack.removeLast();
            continue;
        }
        NetlistModule* child = module->children.at(frame.next++);
        // A running child is on the stack, so it is an ancestor or the module itself. With the
        // path top, a, b and b instantiating a, the message shows "a -> b -> a".
        if (child->flattenState == FlattenState::Running) {
            QStringList cycle = path.mid(path.lastIndexOf(child->name));
            cycle << child->name;
            if (module->log)
                module->log->addError(
                    QStringLiteral("Cyclic module hierarchy: %1.").arg(cycle.join(QStringLiteral(" -> "))));
            continue;
        }
        if (child->flattenState == FlattenState::Done) {
            module->takeChildren(child);
            continue;
        }
        // Set before `enter`, which appends to the stack and may move its frames, leaving `frame`
        // dangling.
        frame.entered = child;
        enter(child);
    }
}

void NetlistModule::takeChildren(NetlistModule* child)
{
    // All instantiations of the child are taken in one call, so `children` must list a child once,
    // however often it is instantiated.
    for (const ModuleInstantiation& instantiation : childInstances.values(child))
        takeChild(child, instantiation);
}

void NetlistModule::takeChild(NetlistModule* child, const ModuleInstantiation& instantiation)
{
    // Prefixes add up level by level: block x of instance u2 becomes "u2.x" in the middle module
    // and "u1.u2.x" in the one above.
    const QString prefix = instantiation.instanceName + QLatin1Char('.');
    auto copyBlocks = [&](const QList<MacroBlock*>& from, QList<MacroBlock*>* to) {
        for (const MacroBlock* block : from) {
            auto* copy = new MacroBlock();
            copy->name = prefix + block->name;
            copy->cellType = block->cellType;
            copy->instance = block->instance;
            copy->libData = block->libData;
            *to << ownBlock(copy);
        }
    };
    copyBlocks(child->macroBlocks, &macroBlocks);
    copyBlocks(child->ipBlocks, &ipBlocks);

    // IO instances on the child's single-bit ports (scalar or bus bits).
    QSet<InstanceData*> taken;
    for (const QList<ModulePort*>* list : {&child->inputs, &child->outputs, &child->inouts}) {
        for (const ModulePort* bit : *list) {
            InstanceData* original = bit->instance;
            // An IO instance can sit on several port bits; it is copied once, and the loop below
            // handles all its pins.
            if (!original || taken.contains(original))
                continue;
            taken.insert(original);
            auto* copy = ownInstance(new InstanceData(*original));
            copy->name = prefix + original->name;
            copy->shownName = prefix + original->shownName;
            for (InoutData* pin : copy->inouts) {
                for (const auto& pair : instantiation.connections) {
                    if (pair.first != pin->wire)
                        continue;
                    ModulePort* port = findBitPort(pair.second);
                    if (port) {
                        // The conflict is only reported: the later instance still replaces the
                        // earlier one.
                        if (port->instance && log)
                            log->addError(QStringLiteral("%1: Port %2 type was set multiple times.\n")
                                              .arg(name, port->name));
                        port->instance = copy;
                        // The pin now carries this module's port name, which the next level up
                        // compares with its own connections.
                        pin->wire = port->name;
                    }
                    // Only the first connection of a pin counts, even when its signal is no port
                    // of this module, such as an inner net.
                    break;
                }
            }
        }
    }
}
