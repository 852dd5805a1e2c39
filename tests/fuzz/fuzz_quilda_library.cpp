// Quilda's cell-library files and scripts, evaluated by zkm_addLib,
// zkm_readCDL or zkm_script in Quilda's (safe) interpreter: the library
// readers (zk_lib_cell, zk_lib_ip, the truth-table flags, the IP blocks)
// and, with a netlist, the mapping with that library and the writers of
// the library, the netlist, the Verilog model and the graph. The first byte
// picks the command (bits 0-1: zkm_addLib, zkm_readCDL, zkm_script), bit 2
// reads the netlist after the file, bit 3 writes the outputs. The parts
// (lines "----") are the file ("input.tcl"), the netlist ("netlist.v") and a
// library a script may load ("lib.tcl"); a file runs with the settings of
// the demo's mapping script unless it is a script. Each input runs in an
// empty folder, where the written files go.
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "netlist/CellInstance.h"
#include "QuildaFuzzSupport.h"

namespace {

Tcl_Interp* interp = nullptr;
std::string folder;

std::string setup;

const char* const writtenLibrary = "written.lib.tcl";

// The cell's ZkPinInfo and ZkPortInfo entries as the interpreter holds them.
std::string cellEntries(Tcl_Interp* interp, const char* cell)
{
    std::string out;
    for (const char* array : {"ZkPinInfo", "ZkPortInfo"}) {
        const char* value = Tcl_GetVar2(interp, array, cell, TCL_GLOBAL_ONLY);
        out += std::string(array) + "(" + cell + ") {" + (value ? value : "") + "} ";
    }
    return out;
}

// The entries each library element was read under, by type (the first
// element of a type), recorded around zk_lib_cell while a library is read.
struct ReadUnder
{
    Tcl_CmdInfo original{};
    std::map<std::string, std::string> entries;
};

int recordReadUnder(ClientData data, Tcl_Interp* interp, int argc, const char* argv[])
{
    auto* under = static_cast<ReadUnder*>(data);
    if (argc > 2)
        under->entries.emplace(argv[1], cellEntries(interp, argv[2]));
    return under->original.proc(under->original.clientData, interp, argc, argv);
}

// What the library file carries of an element: its pins with their cell
// pins and, with `directions`, the side, the direction of each pin (one
// without a direction counts as of its side) and the element's kind and IO
// direction. A set: a pin that a ZkPinInfo entry names twice is taken twice.
std::set<std::string> described(const CellInstance& element, bool directions)
{
    std::set<std::string> out{std::string("cell ") + element.cell.c_str()};
    if (directions)
        out.insert("kind " + std::to_string(element.kind) + ", direction " + std::to_string(element.direction));
    for (const clist_io* side : {element.inputs, element.outputs})
        for (const CellPort* pin = side->head; pin; pin = pin->next) {
            std::string line = std::string(pin->name ? pin->name : "") + "=" + (pin->cellName ? pin->cellName : "");
            if (directions)
                line += (side == element.inputs ? " input, direction " : " output, direction ")
                      + std::to_string(pin->direction ? pin->direction : side == element.inputs ? 1 : 2);
            out.insert(line);
        }
    return out;
}

// The written library read back by the library reader into a mapper of its
// own (the reader takes pin names for buses of a netlist read before), set
// up as the first one was before its netlist: the settings and the input's
// library file, whose elements are then dropped and whose ZkPinInfo and
// ZkPortInfo entries unset. The entries of the written elements' cells must
// come back as the interpreter held them, and every element written with
// its pins and cell pins. A library element written as it was read (the
// whole library written, a type the design does not use) must also come
// back with the sides and directions of its pins when the entries of its
// cell are those it was read under (the file carries the last ones): the
// pins of the design's elements have the directions of the templates.
void readBack(Tcl_Interp* interp, unsigned command)
{
    QuildaApi* const first = g_api;
    if (!first || access(writtenLibrary, F_OK) != 0)
        return;
    std::vector<const CellInstanceList*> lists{&first->elements, &first->ioElements, &first->macros};
    const bool wholeLibrary = first->libraryMode == 1 || first->libraryMode == 3;
    if (wholeLibrary)
        lists.push_back(&first->libraryCells);
    const CellInstanceList written = CellInstanceList::getUniqsByType(lists, true, first->libraryMode >= 2, true);
    std::map<std::string, std::string> entriesWritten;
    for (const CellInstance& element : written)
        entriesWritten.emplace(element.cell.c_str(), cellEntries(interp, element.cell.c_str()));
    g_api = nullptr;
    ReadUnder under;
    int code = TCL_ERROR;
    try {
        fuzz::renewLimits(interp);
        if (fuzz::quildaEval(interp, setup) != TCL_OK || !Tcl_GetCommandInfo(interp, "zk_lib_cell", &under.original))
            std::abort();
        Tcl_CmdInfo recording = under.original;
        recording.proc = recordReadUnder;
        recording.clientData = &under;
        Tcl_SetCommandInfo(interp, "zk_lib_cell", &recording);
        fuzz::quildaCall(interp, command == 0 ? zkm_cmd_addLib : zkm_cmd_readCDL,
                         {command == 0 ? "zkm_addLib" : "zkm_readCDL", "input.tcl"});
        Tcl_SetCommandInfo(interp, "zk_lib_cell", &under.original);
        ensureApi(&g_api, interp)->libraryCells.clear();
        Tcl_UnsetVar(interp, "ZkPinInfo", TCL_GLOBAL_ONLY);
        Tcl_UnsetVar(interp, "ZkPortInfo", TCL_GLOBAL_ONLY);
        fuzz::renewLimits(interp);
        code = fuzz::quildaCall(interp, zkm_cmd_addLib, {"zkm_addLib", writtenLibrary});
    } catch (const fuzz::QuildaStopped&) {
    }
    Tcl_SetCommandInfo(interp, "zk_lib_cell", &under.original);
    if (code != TCL_OK || !g_api) {
        std::fprintf(stderr, "the written library does not read back: %s\n", Tcl_GetStringResult(interp));
        std::abort();
    }
    bool differs = false;
    for (const auto& [cell, entries] : entriesWritten)
        if (cellEntries(interp, cell.c_str()) != entries) {
            differs = true;
            std::fprintf(stderr, "written: %s\nread back: %s\n", entries.c_str(), cellEntries(interp, cell.c_str()).c_str());
        }
    for (const CellInstance& element : written) {
        const auto readAs = under.entries.find(element.type.c_str());
        const bool directions = wholeLibrary && !first->elements.hasType(element.type)
                             && !first->ioElements.hasType(element.type) && !first->macros.hasType(element.type)
                             && readAs != under.entries.end() && readAs->second == entriesWritten[element.cell.c_str()];
        const CellInstance* again = g_api->libraryCells.getByType(element.type);
        const std::set<std::string> was = described(element, directions);
        const std::set<std::string> is = again ? described(*again, directions) : std::set<std::string>{"none"};
        if (was == is)
            continue;
        differs = true;
        std::fprintf(stderr, "element %s written:\n", element.type.c_str());
        for (const std::string& line : was)
            std::fprintf(stderr, "    %s\n", line.c_str());
        std::fprintf(stderr, "  read back:\n");
        for (const std::string& line : is)
            std::fprintf(stderr, "    %s\n", line.c_str());
    }
    if (differs)
        std::abort();
    delete g_api;
    g_api = first;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    interp = fuzz::quildaInit(argc, argv);
    folder = fuzz::scratchPath("run");
    setup = fuzz::demoSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned modes = data[0];
    const std::vector<std::string> parts =
        fuzz::splitParts(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "----");
    fuzz::enterEmptyFolder(folder);
    const char* const names[] = {"input.tcl", "netlist.v", "lib.tcl"};
    for (std::size_t i = 0; i < parts.size() && i < 3; ++i)
        fuzz::writeFile(folder + "/" + names[i], parts[i]);
    fuzz::quildaRun(interp, [&] {
        switch (modes & 3) {
        case 0:
        case 1:
            if (fuzz::quildaEval(interp, setup) != TCL_OK)
                std::abort();
            fuzz::quildaCall(interp, (modes & 3) == 0 ? zkm_cmd_addLib : zkm_cmd_readCDL,
                             {(modes & 3) == 0 ? "zkm_addLib" : "zkm_readCDL", "input.tcl"});
            break;
        default:
            fuzz::quildaCall(interp, zkm_cmd_script, {"zkm_script", "input.tcl"});
            break;
        }
        // A script may have read the netlist itself.
        if ((modes & 4) && parts.size() > 1 && !(g_api && !g_api->netlistFile.empty()))
            fuzz::quildaCall(interp, zkm_cmd_read, {"zkm_read", "netlist.v"});
        if (modes & 8) {
            fuzz::renewLimits(interp);
            fuzz::quildaEval(interp, std::string("zkm_genZkFiles --library ") + writtenLibrary
                                         + "\nzkm_genVerilog --mode 15\nzkm_genDot\n");
            if ((modes & 3) < 2)
                readBack(interp, modes & 3);
        }
    });
    return 0;
}
