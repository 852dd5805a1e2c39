#pragma once

// The Verilog model of the mapped design (zkm_genVerilog): the netlist, the
// library of the source library elements, the library of the elements the
// mapping generated and a testbench. IO cells, macros, pure registers and
// sequential library elements get no module: a simulation takes their
// models from elsewhere.

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "netlist/CellInstanceList.h"
#include "netlist/IdleInputBits.h"

class QuildaApi;

class VerilogModelWriter
{
public:
    explicit VerilogModelWriter(QuildaApi& api) : m_api(api) {}

    void writeNetlist(FILE* file);
    void writeSourceLibrary(FILE* file);
    void writeGeneratedLibrary(FILE* file);
    void writeTestbench(FILE* file);

    // Whether the file sets of the libraries hold anything to write.
    bool wantsSourceLibrary() const;
    bool wantsGeneratedLibrary() const;

    // The elements whose modules each library holds, in module order.
    CellInstanceList sourceLibraryElements();
    CellInstanceList generatedLibraryElements();

private:
    void writePort(FILE* file, const class CellPort* port);
    void writeWires(FILE* file);
    void appendInstance(std::string& out, const class CellInstance& element);
    void writeInstances(FILE* file, const CellInstanceList& list);
    void writeModules(FILE* file, const CellInstanceList& list);
    std::unordered_set<std::string_view> portNames() const;
    // Writes m_out when it is large, or when `all`.
    void flush(FILE* file, bool all = false);

    // The idle input bits are written in place, their lines made from their
    // prototype's. Prepared before the first file; where a prototype's
    // lines cannot stand for its bits, the bits become objects instead.
    void prepareIdle();
    struct IdleBus
    {
        const class CellInstance* io = nullptr; // the prototype's IO cell
        std::string firstIo;                    // the IO cell name of the first bit by name
        IdleLine instance;                      // the IO cell's instance statement
        IdleLine setZero, setOne;               // the testbench's lines that set the port bit
        // The nets that are no port bits: for the first bit by name, then
        // for the lowest and the highest index (what the wire declarations
        // take from all bits).
        std::vector<std::string> wires;
    };
    bool m_idlePrepared = false;
    std::vector<IdleBus> m_idle;

    QuildaApi& m_api;
    std::string m_line; // the instance statement being written
    std::string m_out;  // text not yet written
};
