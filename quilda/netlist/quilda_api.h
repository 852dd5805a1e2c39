#pragma once

// The mapper's single working object: the settings made by the shell
// commands, the target's cell lists and templates, the loaded cell library,
// the netlist read from a gate-level Verilog file (ports, nets, wire table,
// elements) and the statistics of the mapping. There is one at a time, held
// in the slot declared below.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "AddElementCommandData.h"
#include "CellInstance.h"
#include "CellInstanceList.h"
#include "IdleInputBits.h"
#include "text/FlagList.h"
#include "text/List.h"
#include "PortListIndex.h"
#include "text/QuildaReport.h"
#include "WorkingMode.h"
#include "text/SearchTree.h"
#include "text/String.h"
#include "text/StringList.h"
#include "text/TextPool.h"
#include "TemplateData.h"
#include "VerilogValue.h"
#include "text/Vector.h"
#include "text/clist_io.h"
#include "text/strmap.h"

typedef struct Tcl_Interp Tcl_Interp;

class QuildaApi;

// The slot of the one mapper object, null at start. The constructor makes
// the new object the one it holds; destroyMapper (zkm_destroy and the fatal
// errors that destroy the object) empties it. Nothing else reads it: the
// shell's commands receive the slot as their Tcl client data and pass the
// object on explicitly.
extern QuildaApi* g_api;

// Deletes the mapper object and empties its slot.
void destroyMapper(QuildaApi* api);

// A fatal error of a reader, a pass or a writer: the message is reported as
// an error, the mapper object (when given) is destroyed, and the program
// ends with status 1 (quildaExit).
[[noreturn]] void fatalError(QuildaApi* apiToDestroy, const String& message);

struct ReaderState;
class LoadRemovalBatch;
class AssignGraph;

class QuildaApi
{
public:
    // The pin and net names that the netlist's ports share (CellPort::pooled).
    // First, so that it goes last: after every element and port.
    TextPool texts;
    int workingMode;          // -1 until set_workingMode
    String netlistFile;       // the netlist of the last successful read
    String moduleName;
    StringList ioCells;
    StringList leCells;
    StringList macroCells;
    StringList controlCells;
    StringList globalResetNames;
    StringList localClockPorts;
    CellInstanceList elements;     // LUTs, registers, library LEs, IP blocks, black boxes
    CellInstanceList libraryCells; // cells and IP blocks of the loaded cell library
    CellInstanceList ioElements;
    CellInstanceList macros;
    CellInstanceList pinRoles;
    // The parameter blocks of the elements as read, by element type (only
    // the non-empty ones): the Verilog model's joined modules declare them.
    std::unordered_map<std::string, std::vector<VariableList<String>>> parsedPins;
    // Function texts of LUT tables, by table, input count and pin mapping
    // (ftable2func); the key holds everything the text depends on.
    std::unordered_map<std::string, SharedText> functionTexts;
    std::string functionKey; // the key being looked up in functionTexts (its storage reused)
    // Flag lists the reader made, each held once: LUTs of one table share one.
    FlagListPool flagLists;
    clist_io* modulePorts;   // one port per declared port bit, but the idle input bits
    IdleInputBits idleInputs; // input bus bits nothing reads, held as indexes
    clist_io* declaredBuses; // one bus port per declared bus
    clist_io* assigns;       // one port per assigned bit: name = destination, wireName = source
    clist_io* clocks;
    clist_io* resets;
    clist_io* sets;
    clist_io* inoutTypeData;
    clist_io* inoutData;
    strmap* wireTable;       // net name to wire
    clist_io* moduleNodes;   // the names of the module header, in order
    int joinMode;            // -1: not set
    int maxClocks;
    std::uint32_t maxLutInputs; // 0: taken from the netlist
    unsigned setsAsClocks : 1;
    unsigned resetsAsClocks : 1;
    unsigned prototypeMode : 1;
    unsigned addBuffers : 1;
    unsigned noLutRead : 1;       // no LUT cell read yet
    unsigned libInstanceRead : 1; // an instance statement was read
    unsigned hasUserClocks : 1;
    unsigned libraryMode : 2;
    unsigned blackBoxMode : 1;
    unsigned hasInoutTypeData : 1;
    unsigned globalToLogicEnabled : 1;
    unsigned feedbacksEnabled : 1;
    unsigned ioProcMode : 2;
    unsigned verilogGenMode : 4;
    unsigned nbResynthesisEnabled : 1;
    unsigned mappingMode : 2;
    unsigned clockDriverJoin : 1;
    int skipZeroFlags;
    std::uint32_t maxLeGlobalWires;
    std::uint32_t maxLeGlobalWireConnections;
    // Statistics.
    std::uint32_t inputCount;
    std::uint32_t outputCount;
    std::uint32_t inoutCount;
    std::uint32_t ioCount;
    std::uint32_t inputIoCount;
    std::uint32_t outputIoCount;
    std::uint32_t inoutIoCount;
    std::uint32_t lutCount;
    std::uint32_t regCount;
    std::uint32_t libraryElementCount;
    std::uint32_t macroCount;
    std::uint32_t ipCount;
    std::uint32_t blackBoxCount;
    std::uint32_t lutRegCount;
    std::uint32_t lutRegAdvancedCount;
    std::uint32_t lutRegFreeCount;
    std::uint32_t feedbackCount;
    std::uint32_t wireCount;
    std::uint32_t connectionCount;
    std::uint32_t unconnectedCount; // number of the next generated UNCONNECTED_ wire
    String tableFlagTemplate;       // truth-table flag names; "#" stands for the index
    String globalResetNet;
    CellPort* secondaryOutput;
    TemplateData lutTemplate;
    TemplateData dffTemplate;
    List<TemplateData> ioControls;
    List<TemplateData> boundIos;
    List<TemplateData> defaultIoTemplates;
    List<TemplateData> ioTemplates;
    List<TemplateData> ioControlTemplates;
    List<TemplateData> supplyNetTemplates;
    List<TemplateData> noSupplyNetTemplates;
    ValueFormat valueFormat;
    PinsFormat pinsFormat;
    Vector<AddElementCommandData> addedBuffers;
    List<std::pair<String, String>> lutPinAliases; // (LUT pin, alias)
    Tcl_Interp* interp;
    // The working mode whose variants the passes, the reader and the writers
    // run: SKETCH until set_workingMode. The shell hands it on to the object
    // it makes after zkm_destroy, with the values below.
    int modeFamily;
    // What x and z bits of Verilog literals become.
    UnknownBits unknownBits;
    // The state of the netlist read (reader/parser.h), made by the reader.
    using ReaderStateHolder = std::unique_ptr<ReaderState, void (*)(ReaderState*)>;
    ReaderStateHolder reader;
    // The assign graph of the running zkm_read (passes/AssignGraph.h), made by
    // the flow; null outside a run.
    using AssignGraphHolder = std::unique_ptr<AssignGraph, void (*)(AssignGraph*)>;
    AssignGraphHolder assignGraph;
    // The batch holding load removals while the join pass runs; null outside.
    LoadRemovalBatch* loadRemovals;
    SearchTree unsupportedWords; // keywords that mark a statement as unsupported
    SearchTree unsupportedMarks; // compiler-directive marks

    explicit QuildaApi(Tcl_Interp* interp = nullptr);
    QuildaApi(const QuildaApi&) = delete;
    QuildaApi& operator=(const QuildaApi&) = delete;
    ~QuildaApi();

    int set_workingMode(WorkingMode mode);
    int set_libraryMode(int mode);
    int set_joinMode(unsigned bits);
    int set_maxLutInputs(unsigned count);
    int add_clock_input(const String& wireName);
    int setIoCells(int argc, const char* const* argv);
    int setLeCells(int argc, const char* const* argv);
    int setMacroCells(int argc, const char* const* argv);
    int setControlCells(int argc, const char* const* argv);
    int setLocalClockPorts(int argc, const char* const* argv);
    int setTableFlagTemplate(const String& text);
    int addToClockList(int argc, const char* const* argv);
    int setInoutTypeData(const char* node, const char* type, const char* port);
    int setInoutData(const char* node, const char* cell);
    int setSecondaryOutput(const String& text);

    // A copy of the template of that kind whose library cell is the name
    // (kinds 1 and 2: the LUT and DFF templates); the empty template when
    // none matches.
    TemplateData getTemplateByLibCell(int type, const String& name) const;

    // Template commands (argv[0] the command name); each returns 0, a
    // malformed word ends the program.
    int setLutTemplate(int argc, const char* const* argv);
    int setDffTemplate(int argc, const char* const* argv);
    int addIoTemplate(int argc, const char* const* argv);
    int addIoControlTemplate(int argc, const char* const* argv);
    int addIoControl(int argc, const char* const* argv);
    int bindIoToPorts(int argc, const char* const* argv);
    // Template lookups: a copy of the first template of the kind that
    // passes, else the empty template. Kinds 1 and 2 answer the by-name
    // lookups with the LUT or DFF template whatever the name.
    TemplateData getTemplateByLibCellOrCell(int type, const String& name) const; // library cell first, then cell
    TemplateData getTemplateByCell(int type, const String& name) const;
    TemplateData getTemplateByRoleDir(int type, int role, int direction, const StringList& excludedLibCells) const;
    TemplateData getTemplateByLibCellRole(int type, const String& name, int role) const;
    TemplateData getTemplateByCellRole(int type, const String& name, int role) const;
    StringList getTemplateLibCells(int type) const; // kinds 3 to 9
    // The list of the templates of a kind 3 to 9; null for other kinds.
    const List<TemplateData>* templatesOfType(int type) const;

    // Pin roles (zkm_setPinRole) and supply-net pin sets; the sets return 1
    // when refused with a warning.
    int setPinRole(int argc, const char* const* argv);
    int setPinsWithSupplyNet(int argc, const char* const* argv);
    int setPinsWithoutSupplyNet(int argc, const char* const* argv);

    // The cell-library commands zk_lib_cell and zk_lib_ip: one library
    // element or IP block appended to libraryCells; a malformed item ends
    // the program.
    int add_lib_item(Tcl_Interp* interp, int argc, const char* const* argv);
    int add_ip_item(Tcl_Interp* interp, int argc, const char* const* argv);

    // zkm_read: reads the netlist and runs the mapping flow; 0 on success,
    // 1 after its message. zkm_genZkFiles: the Tcl cell library and the Tcl
    // netlist; 0 when written, 1 after the message, 2 when written but the
    // folder's sync failed (after its message).
    unsigned read_data(const String& file);
    int make_library(const String& file);
    int make_netlist(const String& file);
    // zkm_genVerilog: the files whose bits are set in verilogGenMode; 0 when
    // each was written or skipped, 1 after the message, 2 when all were
    // written but a folder's sync failed. The paths written are appended
    // to `written`.
    int gen_verilog(const String& sourceLibrary, const String& generatedLibrary, const String& netlist,
                    const String& testbench, StringList* written = nullptr);
    // zkm_genDot: the dot graph; 0 when written, 1 after the message, 2
    // when written but the folder's sync failed.
    unsigned gen_dot(const String& file);

    // The first bus of declaredBuses with that name, or null. Looked up in
    // an index that follows the list as it grows.
    const CellPort* findDeclaredBus(const char* name);
    // The first port of modulePorts (moduleNodes) with that name, or null,
    // through an index of the same kind.
    CellPort* findModulePort(const char* name);
    CellPort* findModuleNode(const char* name);

private:
    PortListIndex declaredBusIndex;
    PortListIndex modulePortIndex;
    PortListIndex moduleNodeIndex;
};
