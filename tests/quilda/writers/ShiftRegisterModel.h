#pragma once
// A shift register built straight into the mapper object (the reader and
// the mapping passes take minutes at 200000 stages): ports clk, d and q,
// stage i reads the output of stage i - 1, one clock net loads every stage.
// Shared by the dot graph test and its benchmark.

#include <cstdint>
#include <string>

#include "netlist/CellInstance.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/wire.h"

inline CellPort* shiftRegisterPort(const char* name, const std::string& net, unsigned direction = 0)
{
    CellPort* p = new CellPort();
    p->name = strCopy(name);
    p->wireName = strCopy(net.c_str());
    p->direction = direction;
    return p;
}

inline void buildShiftRegister(QuildaApi& api, int stages)
{
    api.moduleName = "sr";
    io_list_move_back(api.modulePorts, shiftRegisterPort("clk", "clk", CellPort::INPUT));
    io_list_move_back(api.modulePorts, shiftRegisterPort("d", "d", CellPort::INPUT));
    io_list_move_back(api.modulePorts, shiftRegisterPort("q", "q", CellPort::OUTPUT));
    for (int i = 0; i < stages; ++i) {
        CellInstance ff;
        ff.name = "r" + std::to_string(i);
        ff.type = "_DFF_P_";
        ff.kind = CellInstance::LE;
        ff.usesReg = 1;
        io_list_move_back(ff.inputs, shiftRegisterPort("d", i ? "s[" + std::to_string(i - 1) + "]" : "d"));
        io_list_move_back(ff.outputs, shiftRegisterPort("q", i + 1 < stages ? "s[" + std::to_string(i) + "]" : "q"));
        api.elements.push_back(ff);
        addLutPortsToWireTable(&api, &api.elements.back());
    }
    wire* clock = wireNamed(&api, "clk");
    for (CellInstance& ff : api.elements) {
        CellPort* port = shiftRegisterPort("clk", "clk");
        io_list_move_back(ff.inputs, port);
        clock->connectLoad(clock, &ff, port);
    }
}
