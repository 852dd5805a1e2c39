#pragma once

// The reader of gate-level Verilog netlists as yosys writes them
// (write_verilog -noexpr -noattr, one flattened module): module header,
// port and net declarations, assigns, the synthesizer's own cells ($lut,
// flip-flops, latches) and instances of library cells or black boxes, read
// into the mapper object. Line-driven: comments are removed, lines holding
// unsupported constructs are refused, and the first word of the line on
// which a statement begins decides how it is read. Every error prints its
// message on standard output and ends the program with status 1.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "netlist/CellInstance.h"
#include "netlist/VerilogValue.h"
#include "text/String.h"
#include "text/StringList.h"
#include "text/clist_io.h"

class QuildaApi;

// `path` names the file in messages.
int parseFile(QuildaApi* api, FILE* file, const char* path = nullptr);
void checkForUnsupportedConstructions(QuildaApi* api, const String& line);
void getModuleName(QuildaApi* api, const String& line, FILE* file);
void getPort(QuildaApi* api, const String& text, FILE* file, unsigned direction, int fromHeader);
void getWire(QuildaApi* api, const String& line, FILE* file, const String& keyword);
void getAssign(QuildaApi* api, const String& line);
// The bit pairs of an assign (name = destination bit, wireName = source
// bit), owned by the caller; null for an empty text.
clist_io* convertAssignStringToAssignPairs(QuildaApi* api, const String& text);

// Synthesizer cells. `line` is the line on which the cell begins.
CellInstance getYosysElement(QuildaApi* api, FILE* file, const String& line);
CellInstance getLUT(QuildaApi* api, FILE* file, const String& line);
CellInstance getDFF(QuildaApi* api, FILE* file, const String& line);
void clearLutFromUnusedPorts(CellInstance& element);
int checkLutForUnconnectedPorts(QuildaApi* api, CellInstance& element);

// What the name of a synthesizer register type ($ left out: _DFF_PN0_,
// _DFFSR_NPP_, _DLATCH_P_) tells of its pins; all false for other types.
struct RegisterPolarity
{
    bool latch = false;
    bool fallingClock = false; // a falling clock edge, or a latch enabled low
    bool lowReset = false;     // the pin of role RESET (R) acts when low
    bool lowSet = false;       // the pin of role SET (S) acts when low
};
RegisterPolarity yosysRegisterPolarity(const String& type);
// The advice of an error about a register a working mode cannot map as it
// is: one sentence, without a newline.
constexpr const char* positiveRegistersAdvice =
    "Legalise the netlist's flip-flops to positive types "
    "(yosys: dfflegalize -cell $_DFF_P_ 01 -cell $_DFF_PP?_ 01 -cell $_DFFSR_PPP_ 01).";
// The type with its reset and set pins made active-high (_DFF_PN1_ gives
// _DFF_PP1_); other types unchanged.
String withActiveHighResetAndSet(const String& type);

// Library instances and black boxes.
CellInstance getExtLibUnit(QuildaApi* api, FILE* file, const String& line);
void assignWiresToPins_ForLibunit(QuildaApi* api, const StringList& tokens, CellInstance& element);
void importElementPortsFromString(QuildaApi* api, const String& line, CellInstance& element);

// ---- Reader internals shared by the statement handlers ----------------------

// Storage reused from statement to statement while a netlist is read, so
// that lines, names and bit lists do not cost an allocation each.
struct ReaderBuffers
{
    char* line = nullptr; // the line as read (getline's buffer)
    std::size_t lineCapacity = 0;
    String next;           // a further line of a statement
    String statement;      // a statement gathered (gatheredStatement)
    String declaration;    // a wire declaration without its keyword
    String withoutEscapes; // a line without its escaped names
    String connection;     // one connection of a cell
    String pin;            // its pin
    std::vector<String> primaries; // its primaries (the first `primaryCount`)
    std::size_t primaryCount = 0;
    std::vector<String> wires;     // the wires of a connection
    std::vector<String> destinationBits, sourceBits; // of an assign

    ReaderBuffers() = default;
    ReaderBuffers(const ReaderBuffers&) = delete;
    ReaderBuffers& operator=(const ReaderBuffers&) = delete;
    ReaderBuffers(ReaderBuffers&& other) noexcept { swap(other); }
    ReaderBuffers& operator=(ReaderBuffers&& other) noexcept
    {
        swap(other);
        return *this;
    }
    ~ReaderBuffers() { std::free(line); }
    void swap(ReaderBuffers& other) noexcept;
    // Frees the buffers a long line or a wide bus has grown, so that the
    // netlist's records can use that memory.
    void releaseLarge();
};

// What a read keeps from line to line; the mapper object holds it
// (readerState), a read starts and ends with a fresh one.
// A wide input bus read without its bits: at the end of the read, only the
// bits something uses (and one idle bit, the prototype of the others) become
// ports and nets, in the places the whole bus would have given them.
struct LazyInputBus
{
    std::string bus;
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::uint32_t portsBefore = 0;           // module ports declared before it
    std::vector<std::uint32_t> bucketCounts; // of the wire table, when its nets would have come
};
// Input buses at least this wide are read as LazyInputBus.
constexpr std::int64_t lazyInputBusWidth = 64;
// Whether the declared bus (one range, a plain name) is read lazily; false
// for other directions and shapes.
bool readsLazily(const CellPort* bus, unsigned direction);
// Ends the read when a bus of that name was declared before.
void refuseLazyRedeclaration(QuildaApi* api, const CellPort* bus);
// Where the bus's port bits would have been declared: counts them and notes
// the wire table's fill.
void declareLazyBus(QuildaApi* api, LazyInputBus& bus, unsigned direction);
// Whether every bit of the declared bus (one range) is a bit of a lazy bus.
bool coveredByLazyBus(QuildaApi* api, const CellPort* bus);
// The lazy bus that holds the bit name (bus[index]), or null.
const LazyInputBus* lazyBusOf(QuildaApi* api, const char* busName, const char* name);
// At the end of the read: the used bits and the prototypes become ports and
// nets; the other bits go to api->idleInputs.
void finishLazyInputBuses(QuildaApi* api);
// The direction of an IO cell read from the netlist, from the port it meets.
void setIoDirection(QuildaApi* api, CellInstance& element);

struct ReaderState
{
    unsigned lineNumber = 0; // lines read so far in the current file
    const char* path = nullptr; // the file, for messages
    bool inBlockComment = false;
    // maxLutInputs was 0 when the read began: it becomes the widest LUT's
    // input count, and the LUTs are completed at the end of the read.
    bool lutInputsFromNetlist = false;
    bool lastLutDeferred = false;
    std::vector<std::pair<CellInstance*, String>> deferredLuts; // stored element, table as read
    // While a netlist is read: the bits its declarations and expressions
    // have expanded to so far (see maxNetlistBits).
    bool reading = false;
    long long expandedBits = 0;
    // The table flag names by entry, for this flag template.
    String tableFlagTemplate;
    std::vector<FlagName> tableFlagNames;
    // The LUT tables, the types and the cells read, each held once.
    SharedTextPool texts;
    // The function lists of LUTs and flip-flops, by output name and (held
    // once) expression text.
    SharedVectorPool<std::pair<std::string, const char*>, CellFunction> functionLists;
    // The values of parameter literals read so far (LUT tables and widths
    // repeat), for the unknown-bit rule they were read with.
    std::unordered_map<std::string, VerilogValue> literalValues;
    UnknownBits literalUnknownBits;
    VerilogValue wideLiteralValue;
    ReaderBuffers buffers;
    // Wide input buses declared without port bits or nets (lazyInputBuses.cpp).
    std::vector<LazyInputBus> lazyInputs;
};
// Bits that the declarations and expressions of one netlist may expand to
// in all: each becomes a record, so a short file naming wide buses again and
// again would otherwise fill the memory.
constexpr long long maxNetlistBits = 1LL << 24;
// The read state of the mapper object, made on first use.
ReaderState& readerState(QuildaApi* api);
// The number of the line last read.
unsigned readerLine(QuildaApi* api);

// The line that follows a syntax error: the reader wants what yosys writes.
constexpr const char* gateLevelHint =
    "Quilda reads the gate-level netlist that yosys writes (synth, then write_verilog -noexpr -noattr); an RTL "
    "source must be synthesized first.\n";

// The syntax error of a statement (shown with the hint above); the program
// ends.
[[noreturn]] void syntaxError(QuildaApi* api, const String& text);

// Reads the next line (counted; comments removed, its line end kept);
// false at the end of the file.
bool readNetlistLine(QuildaApi* api, FILE* file, String& line);
// The statement that begins with `first`, extended by further lines until
// it holds ";". At the end of the file: the syntax-error message with
// `shownOnError` (the text so far when null), and the program ends.
String gatherStatement(QuildaApi* api, const String& first, FILE* file, const String* shownOnError = nullptr);
// The same into the reader's statement buffer, valid until the next call.
const String& gatheredStatement(QuildaApi* api, const String& first, FILE* file, const String* shownOnError = nullptr);
// Position of the ")" matching the "(" at `open` (escaped names and quoted
// texts skipped), npos when there is none.
std::size_t matchingParenthesis(const String& text, std::size_t open);
// Position of the first "(" outside escaped names and quoted texts from `from`.
std::size_t openingParenthesis(const String& text, std::size_t from = 0);
// The LUT element's table, flags, type, function and mode flags once the
// LUT input count is known; the table is the one read from the netlist.
void completeLut(QuildaApi* api, CellInstance& element, const String& tableAsRead);
