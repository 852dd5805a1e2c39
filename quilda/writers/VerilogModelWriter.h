#pragma once

// The Verilog model of the mapped design (zkm_genVerilog): the netlist, the
// library of the source library elements, the library of the elements the
// mapping generated and a testbench. IO cells, macros, pure registers and
// sequential library elements get no module: a simulation takes their
// models from elsewhere.

#include <cstdio>
#include <string>

#include "netlist/CellInstanceList.h"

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
    void writeInstance(FILE* file, const class CellInstance& element);
    void writeModules(FILE* file, const CellInstanceList& list);

    QuildaApi& m_api;
    std::string m_line; // the instance statement being written
};
