#pragma once

#include "hdl/HdlParam.h"
#include "hdlnetlist/ModuleInstantiation.h"
#include "hdl/ParameterIndex.h"

#include <QHash>
#include <QList>
#include <QMultiMap>
#include <QString>
#include <QStringList>

class HdlCircuitReader;
class InstanceData;
class MacroBlock;
class MessageLog;
class ModulePort;

// One module or entity read from an HDL netlist: its ports (a bus once in
// `ports`, bit by bit in its direction list), nets, parameters, the macro
// and IP cells written in it and the instantiations of other modules.
// The module owns every port, net, block and IO instance made for it
// (also the copies flattening brings up from its children).
class NetlistModule
{
public:
    explicit NetlistModule(MessageLog* log);
    ~NetlistModule();
    NetlistModule(const NetlistModule&) = delete;
    NetlistModule& operator=(const NetlistModule&) = delete;

    // First single-bit port of that exact name (inputs, outputs, inouts).
    ModulePort* findBitPort(const QString& name) const;
    // First declared port of that name (`ports`).
    ModulePort* findPort(const QString& name) const;
    // First port, else first net, of that name.
    ModulePort* findSignal(const QString& name) const;
    // First parameter of that exact name in `params`, or null.
    const HdlParam* findParam(const QString& name) const;
    // `text` with the parameters put in for their names, in list order
    // (ParameterIndex::substitute).
    QString withParams(const QString& text, bool* cut = nullptr) const;

    // Puts `ports` into the order of the header's `portOrder`; nothing
    // changes when a header name is not a declared port.
    void applyPortOrder();

    // Pulls the macro blocks, IP blocks and IO instances of the whole
    // hierarchy below this module into it under hierarchical names, and
    // types its ports with the IO instances its children connect to them.
    // Each module is flattened once; a module that instantiates itself,
    // directly or through others, is reported and not entered again.
    void flattenHierarchy();

    // Records made for this module and owned by it.
    ModulePort* ownPort(ModulePort* port);
    MacroBlock* ownBlock(MacroBlock* block);
    InstanceData* ownInstance(InstanceData* instance);

    MessageLog* log;
    QString name;
    QString filePath;
    QList<ModulePort*> inputs;
    QList<ModulePort*> outputs;
    QList<ModulePort*> inouts;
    QList<ModulePort*> ports;
    QList<ModulePort*> wires;
    QList<MacroBlock*> macroBlocks;
    QList<MacroBlock*> ipBlocks;
    QList<HdlParam> params;
    QStringList portOrder;
    QList<NetlistModule*> children;
    QMultiMap<NetlistModule*, ModuleInstantiation> childInstances;
    HdlCircuitReader* reader = nullptr;
    // For a copy read with an instance's parameter values: the module as
    // written (listed in the reader's modules); null for the module itself.
    NetlistModule* variantOf = nullptr;

private:
    enum class FlattenState { NotStarted, Running, Done };
    // Takes every instantiation of the flattened `child`.
    void takeChildren(NetlistModule* child);
    void takeChild(NetlistModule* child, const ModuleInstantiation& instantiation);

    FlattenState flattenState = FlattenState::NotStarted;
    QList<ModulePort*> ownedPorts;
    QList<MacroBlock*> ownedBlocks;
    QList<InstanceData*> ownedInstances;

    // Name indexes of the lists, rebuilt when a list's size changed.
    struct Index {
        const QList<ModulePort*>* list = nullptr;
        int size = -1;
        QHash<QString, ModulePort*> byName;
    };
    ModulePort* lookup(Index& index, const QList<ModulePort*>& list, const QString& name) const;
    mutable Index inputIndex, outputIndex, inoutIndex, portIndex, wireIndex;
    // The parameters by name (they are only appended while a module is read).
    ParameterIndex paramIndex{params};
};
