#pragma once

#include <QList>

class NetlistModule;

// What an HDL netlist reading made: every module record (listed or not) and,
// through them, their ports, blocks and IO instances. The one owner of
// those records; the scene built from `top` must not outlive it.
class HdlCircuit
{
public:
    HdlCircuit() = default;
    ~HdlCircuit();
    HdlCircuit(const HdlCircuit&) = delete;
    HdlCircuit& operator=(const HdlCircuit&) = delete;

    // Takes ownership of `module` and returns it.
    NetlistModule* adopt(NetlistModule* module);

    QList<NetlistModule*> records;
    NetlistModule* top = nullptr;
};
