/*
 * Builds and tears down the mapper object and stores the settings that shell commands make on it.
 * The constructor creates the port lists, the wire table and the keyword trees, and as its last
 * act puts the object into g_api; destroyMapper empties that slot and deletes the object. The
 * setters mostly append to lists or overwrite single values, and report their outcome as 0 or 1.
 * Order matters for a few of them, since set_workingMode overwrites the LUT input limit but
 * respects a join mode already chosen. Name lookups go through an index kept for each list.
 */
#include "quilda_api.h"

#include <cstdio>
#include <cstring>

#include "text/QuildaExit.h"
#include "text/QuildaReport.h"
#include "text/strUtil.h"
#include "wire.h"

QuildaApi* g_api = nullptr;

void destroyMapper(QuildaApi* api)
{
    // The slot is emptied only if it holds this very object, so destroying an older mapper leaves
    // a newer one in place. The destructor itself doesn't touch the slot, so deleting a mapper
    // directly would leave g_api dangling.
    if (g_api == api)
        g_api = nullptr;
    delete api;
}

void fatalError(QuildaApi* apiToDestroy, const String& message)
{
    // The message comes in by reference and may refer to text the mapper holds, so it is printed
    // before the mapper is destroyed.
    reportErrorText(message.c_str());
    std::fflush(stdout);
    if (apiToDestroy)
        destroyMapper(apiToDestroy);
    quildaExit(1);
}

namespace {

// The keywords of Verilog (IEEE 1364-1995) that a gate-level netlist does
// not use; assign, endmodule, inout, input, module, output, reg, tri and
// wire are read as statements.
const char* const unsupportedKeywords[] = {
    "always",     "and",      "begin",    "buf",      "bufif0",       "bufif1",     "case",       "casex",
    "casez",      "cmos",     "deassign", "default",  "defparam",     "disable",    "edge",       "else",
    "end",        "endcase",  "endfunction", "endprimitive", "endspecify", "endtable", "endtask", "event",
    "for",        "force",    "forever",  "fork",     "function",     "highz0",     "highz1",     "if",
    "ifnone",     "initial",  "integer",  "join",     "large",        "macromodule", "medium",    "nand",
    "negedge",    "nmos",     "nor",      "not",      "notif0",       "notif1",     "or",         "parameter",
    "pmos",       "posedge",  "primitive", "pull0",   "pull1",        "pulldown",   "pullup",     "rcmos",
    "real",       "realtime", "release",  "repeat",   "rnmos",        "rpmos",      "rtran",      "rtranif0",
    "rtranif1",   "scalared", "small",    "specify",  "specparam",    "strong0",    "strong1",    "supply0",
    "supply1",    "table",    "task",     "time",     "tran",         "tranif0",    "tranif1",    "tri0",
    "tri1",       "triand",   "trior",    "trireg",   "vectored",     "wait",       "wand",       "weak0",
    "weak1",      "while",    "wor",      "xnor",     "xor"};

void appendWords(StringList& list, int argc, const char* const* argv)
{
    // Starts at 1 because argv[0] is the command name. Words are added to what the list already
    // holds, so repeated commands accumulate and duplicates stay.
    for (int i = 1; i < argc; ++i)
        list.push_back(String(argv[i]));
}

void deleteList(clist_io*& list, const char* line)
{
    // The pointer is taken by reference so that io_list_delete gets the address of the member
    // itself, not of a copy.
    if (!list)
        return;
    debugLine(line);
    io_list_delete(&list);
}

CellPort* newPort(const char* name, const char* wireName, const char* cellName)
{
    // The caller receives a new port and must hand it to a list or member that will free it. The
    // three texts are plain slots whose meaning depends on the list: inout type entries keep the
    // type in wireName and the port in cellName, and inout data entries keep the cell in wireName.
    // Callers pass null for slots they don't use.
    CellPort* port = new CellPort();
    port->name = strCopy(name);
    port->wireName = strCopy(wireName);
    port->cellName = strCopy(cellName);
    return port;
}

void warnInout(const char* text)
{
    reportWarning("Warning: Can't set inout data. %s\n", text);
}

// The target list and both texts of an inout entry are there; else the
// warning of the first one missing.
bool inoutArguments(const clist_io* target, const char* node, const char* value, const char* valueMissing)
{
    // The order of the tests decides which single warning appears: with both the list and the node
    // missing, just the list is reported.
    const char* missing = !target ? "Core not initialized or target list is NULL."
                          : !node ? "Node name is empty."
                          : !value ? valueMissing
                                   : nullptr;
    if (missing)
        warnInout(missing);
    return !missing;
}

} // namespace

// The -1 in joinMode marks it as not chosen, which set_workingMode later tests. reader and
// assignGraph need both arguments because a unique_ptr with a function pointer as deleter has no
// default constructor; the null deleter is never called while the pointer is null.
QuildaApi::QuildaApi(Tcl_Interp* tclInterp)
    : workingMode(-1),
      modulePorts(nullptr),
      declaredBuses(nullptr),
      assigns(nullptr),
      clocks(nullptr),
      resets(nullptr),
      sets(nullptr),
      inoutTypeData(nullptr),
      inoutData(nullptr),
      wireTable(nullptr),
      moduleNodes(nullptr),
      joinMode(-1),
      maxClocks(0),
      maxLutInputs(0),
      setsAsClocks(0),
      resetsAsClocks(0),
      prototypeMode(0),
      addBuffers(0),
      noLutRead(1),
      libInstanceRead(0),
      hasUserClocks(0),
      libraryMode(0),
      blackBoxMode(0),
      hasInoutTypeData(0),
      globalToLogicEnabled(0),
      feedbacksEnabled(1),
      ioProcMode(0),
      verilogGenMode(0),
      nbResynthesisEnabled(1),
      mappingMode(1),
      clockDriverJoin(1),
      skipZeroFlags(0),
      maxLeGlobalWires(0),
      maxLeGlobalWireConnections(0),
      inputCount(0),
      outputCount(0),
      inoutCount(0),
      ioCount(0),
      inputIoCount(0),
      outputIoCount(0),
      inoutIoCount(0),
      lutCount(0),
      regCount(0),
      libraryElementCount(0),
      macroCount(0),
      ipCount(0),
      blackBoxCount(0),
      lutRegCount(0),
      lutRegAdvancedCount(0),
      lutRegFreeCount(0),
      feedbackCount(0),
      wireCount(0),
      connectionCount(0),
      unconnectedCount(0),
      secondaryOutput(nullptr),
      valueFormat(HEX),
      pinsFormat(BUS),
      interp(tclInterp),
      modeFamily(SKETCH),
      reader(nullptr, nullptr),
      assignGraph(nullptr, nullptr),
      loadRemovals(nullptr)
{
    reportDebug("Creating API... ");
    wireTable = sm_new_wf(500, sm_del_wire, sm_print_wire);
    modulePorts = create_clist_io();
    assigns = create_clist_io();
    declaredBuses = create_clist_io();
    moduleNodes = create_clist_io();
    clocks = create_clist_io();
    resets = create_clist_io();
    sets = create_clist_io();
    inoutTypeData = create_clist_io();
    inoutData = create_clist_io();
    StringList keywords;
    for (const char* word : unsupportedKeywords)
        keywords.push_back(String(word));
    unsupportedWords.setVariants(keywords);
    unsupportedMarks.setVariants(StringList{String("`")});
    // Done after all the setup above, so an exception thrown there leaves the slot as it was.
    g_api = this;
    debugLine("Creating API is successful.");
}

QuildaApi::~QuildaApi()
{
    // This body runs before the members are destroyed, so the text pool, whose names ports may
    // share, still exists while the lists are freed. Moving that cleanup into a member declared
    // before the pool would break this.
    debugLine("Destroying API... ");
    deleteList(moduleNodes, "\tNodes list...");
    deleteList(declaredBuses, "\tBusses list...");
    deleteList(modulePorts, "\tModule inputs list...");
    deleteList(assigns, "\tAssigns list...");
    deleteList(clocks, "\tClocks list...");
    deleteList(resets, "\tResets list...");
    deleteList(sets, "\tSets list...");
    deleteList(inoutTypeData, "\tInout data...");
    deleteList(inoutData, "\tInout data...");
    if (secondaryOutput) {
        debugLine("\tSecondary output...");
        delete secondaryOutput;
        secondaryOutput = nullptr;
    }
    if (wireTable) {
        debugLine("\tWires table...");
        sm_delete(wireTable);
        wireTable = nullptr;
    }
    if (debugMode()) {
        report("\tapi...\n");
        report("Destroying API is successful.\n");
    }
}

int QuildaApi::set_workingMode(WorkingMode mode)
{
    static const char* const names[] = {"SKETCH", "ZK", "NB", "NF", "NJ5", "NB2", "K47", "WQ"};
    static const std::uint32_t lutInputs[] = {4, 4, 3, 3, 4, 3, 4, 4};
    modeFamily = mode;
    workingMode = mode;
    // Both arrays above are indexed by the enum value and must keep its order: NB is 2, which
    // gives "NB" and 3 LUT inputs. A value outside the range is still stored as the mode, but
    // leaves here before it could index them.
    if (mode < SKETCH || mode > WQ)
        return 0;
    reportDebug("Working mode setted: %s\n", names[mode]);
    maxLutInputs = lutInputs[mode];
    // A join mode set earlier survives, while the LUT input limit was just replaced;
    // set_maxLutInputs therefore has an effect only when called after this method.
    if (joinMode == -1)
        joinMode = 0x3F;
    // These names and the aliases below are appended, not replaced, so selecting such a mode again
    // adds them again.
    if (mode == NB || mode == NB2) {
        globalResetNames.push_back(String("GRESET"));
        globalResetNames.push_back(String("FROM_PAD_RST"));
    }
    if (mode == NB) {
        lutPinAliases.emplace_back(String("C"), String("GCLK"));
    } else if (mode == NB2) {
        lutPinAliases.emplace_back(String("C"), String("CTRC"));
        lutPinAliases.emplace_back(String("B"), String("CTRB"));
    }
    return 0;
}

int QuildaApi::set_libraryMode(int mode)
{
    // The cast turns negative numbers into very large ones, so one comparison refuses both -1 and
    // 4. The limit also matches the two-bit field, which would silently cut a larger value: 4
    // would become 0.
    if (static_cast<unsigned>(mode) > 3) {
        reportError("Error: Setting library mode: Mode must be 0, 1, 2 or 3.\n");
        return 1;
    }
    libraryMode = static_cast<unsigned>(mode);
    return 0;
}

int QuildaApi::set_joinMode(unsigned bits)
{
    joinMode = static_cast<int>(bits);
    reportDebug("Joining setted: %u\n", bits);
    return 0;
}

int QuildaApi::set_maxLutInputs(unsigned count)
{
    maxLutInputs = count;
    reportDebug("Max LUT inputs setted: %u\n", count);
    return 0;
}

int QuildaApi::add_clock_input(const String& wireName)
{
    if (wireName.empty())
        return 1;
    reportDebug("Trying to set clock wire '%s' ---> ", wireName.c_str());
    if (!clocks)
        clocks = create_clist_io();
    // The wire's name goes into the port's name slot, and wireName stays unused.
    CellPort* port = newPort(wireName.c_str(), nullptr, nullptr);
    port->direction = CellPort::INPUT;
    port->role = CellPort::CLOCK;
    io_list_move_back(clocks, port);
    hasUserClocks = 1;
    debugLine("[OK]");
    return 0;
}

int QuildaApi::setIoCells(int argc, const char* const* argv)
{
    appendWords(ioCells, argc, argv);
    return 0;
}

int QuildaApi::setLeCells(int argc, const char* const* argv)
{
    appendWords(leCells, argc, argv);
    return 0;
}

int QuildaApi::setMacroCells(int argc, const char* const* argv)
{
    appendWords(macroCells, argc, argv);
    return 0;
}

int QuildaApi::setControlCells(int argc, const char* const* argv)
{
    appendWords(controlCells, argc, argv);
    return 0;
}

int QuildaApi::setLocalClockPorts(int argc, const char* const* argv)
{
    appendWords(localClockPorts, argc, argv);
    return 0;
}

int QuildaApi::setTableFlagTemplate(const String& text)
{
    tableFlagTemplate = text;
    return 0;
}

int QuildaApi::addToClockList(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (!word || std::strlen(word) < 2 || word[0] != '-')
            continue;
        // A single dash needs just the first letter, so -s and -set both count. The double-dash
        // forms have a dash in that position and must match in full: --set is accepted, --s gets
        // the warning. The bits are only ever switched on here.
        if (std::strcmp(word, "--set") == 0 || (word[1] == 's'))
            setsAsClocks = 1;
        else if (std::strcmp(word, "--reset") == 0 || (word[1] == 'r'))
            resetsAsClocks = 1;
        else
            report("\nWARNING: Unknow command: %s\n", word);
    }
    return 0;
}

int QuildaApi::setInoutTypeData(const char* node, const char* type, const char* port)
{
    if (!inoutArguments(inoutTypeData, node, type, "Type is empty."))
        return 1;
    // Only node and type were checked; port is optional and may be null.
    io_list_move_back(inoutTypeData, newPort(node, type, port));
    hasInoutTypeData = 1;
    return 0;
}

int QuildaApi::setInoutData(const char* node, const char* cell)
{
    if (!inoutArguments(inoutData, node, cell, "Cell is empty."))
        return 1;
    io_list_move_back(inoutData, newPort(node, cell, nullptr));
    return 0;
}

int QuildaApi::setSecondaryOutput(const String& text)
{
    // Just the first "=" separates name from cell, so the remaining pieces are joined again:
    // "q=a=b" gives the name q and the cell a=b. Text without "=" sets the name alone.
    const StringList items = text.split(String("="), String::DropDelim);
    CellPort* port = new CellPort();
    port->direction = CellPort::OUTPUT;
    port->role = CellPort::DATA;
    if (!items.empty())
        port->name = strCopy(items.front().c_str());
    if (items.size() >= 2)
        port->cellName = strCopy(items.join(String("="), 1, String::npos).c_str());
    // The previous port is freed only once its replacement is complete, so an exception while
    // building leaves the old setting usable.
    delete secondaryOutput;
    secondaryOutput = port;
    return 0;
}

const CellPort* QuildaApi::findDeclaredBus(const char* name)
{
    // The list is passed at each call so that the index can take in ports added since the last
    // lookup. Each index must be used with its own list only.
    return declaredBusIndex.find(declaredBuses, name);
}

CellPort* QuildaApi::findModulePort(const char* name)
{
    return modulePortIndex.find(modulePorts, name);
}

CellPort* QuildaApi::findModuleNode(const char* name)
{
    return moduleNodeIndex.find(moduleNodes, name);
}
