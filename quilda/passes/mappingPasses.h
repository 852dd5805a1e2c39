#pragma once

// The passes of the mapping flow that zkm_read runs (QuildaApi::read_data;
// their table is MappingFlow.h) and the helpers they share. Every pass works
// on the mapper object in place; fatal conditions report their message,
// destroy the mapper object and end the program with status 1 (fatalError).

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "text/String.h"
#include "text/StringList.h"

class CellInstance;
class CellPort;
class QuildaApi;
struct AddElementCommandData;
struct wire;

// Lowers a statistics counter by one; a counter at 0 stays 0.
inline void lowerCount(std::uint32_t& counter)
{
    if (counter > 0)
        --counter;
}

// The wire of that name in the wire table, or null.
wire* findWire(QuildaApi* api, const char* name);
// The input pin through which the wire's load at that position loads it.
CellPort* loadPin(const wire* w, std::uint32_t position);
// The output pin through which the wire's driver drives it.
CellPort* driverPin(const wire* w);

// ---- Assigns ------------------------------------------------------------
// Names joined to a net through the assign statements of the netlist. The
// walks list each name once, in the order found; "VDD" and "GND" are the
// supply nets.

// Names the net receives its value from, nearest first, without the net.
StringList getAssignedRootWireNames(QuildaApi* api, const char* name);
// The net's whole assign group, breadth first, without the net; supply nets
// are members but the walk does not pass through them.
StringList getAllAssignedWires(QuildaApi* api, const char* name);
// The two walks as views of the assign list's names; each view's data is
// the whole NUL-terminated name.
std::vector<std::string_view> assignedWireViews(QuildaApi* api, const char* name);
std::vector<std::string_view> assignedRootWireViews(QuildaApi* api, const char* name);
// The net's assign group as such views, then the net itself.
std::vector<std::string_view> groupViewsWithSelf(QuildaApi* api, const char* name);
// Whether the names hold the name.
bool namesHave(const std::vector<std::string_view>& names, std::string_view name);
// Whether the group of the net holds the supply net "VDD" or "GND".
bool assignGroupHas(QuildaApi* api, const char* name, const char* supply);
bool checkWireHasAssignedLoads(QuildaApi* api, const char* name);
bool checkWireHasAssignedDriver(QuildaApi* api, const char* name);
// The driver of the first wire of the group that has one (the net itself
// last), and that driver's output pin on the wire.
CellInstance* getWireAssignedDriver(QuildaApi* api, const char* name);
CellPort* getWireAssignedDriverOutputIo(QuildaApi* api, const char* name);
// Folds assigns into the wire table for module ports and constant nets.
void acceptAssigns(QuildaApi* api);
void sm_accept_assign_func(const char* key, void* value, void* userData);

// ---- Global control signals ---------------------------------------------
// Roles of the module ports from the pins their nets reach; fills the
// clock, reset and set lists and orders the clocks for zkm_setMaxClocksNumber.
void findGlobalControlSignals(QuildaApi* api);

// ---- IO cells -----------------------------------------------------------
// The IO cell serving the module port: a new copy stored in ioElements, an
// IO cell of the netlist, or null when the port shares another port's cell.
CellInstance* createIOCell(QuildaApi* api, const char* name);
// A copy of the library IO element to use for the port, or null.
std::unique_ptr<CellInstance> checkSuitableIOTemplate(QuildaApi* api, const char* name, unsigned direction, unsigned role);
// The control buffer named by the IO cell's IO template (empty or one name).
StringList createControlBuffer_fromIoTemplate(QuildaApi* api, const char* name, CellInstance* io);
// The name given to the IO cell of a port, and to its core-side wire
// ("ZK_C_", "ZK_I_" or "ZK_O_").
String ioCellName(const String& portName);
String ioWireName(const String& prefix, const String& portName);
// Stores an element made by a pass in the list of its kind (LE, IP and black
// box in elements, IO cells in ioElements, macros in macros) and enters it
// into the wire table; null for other kinds.
CellInstance* storeByKind(QuildaApi* api, const CellInstance& element);
// Puts the pin on the wire of that name, creating the wire when missing.
void connectPinToWire(QuildaApi* api, CellInstance* element, CellPort* pin, const char* wireName);

// ---- Periphery ----------------------------------------------------------
// IO cells for every port, their control buffers, feed-through ports and
// output cells fed through assigns.
void createPeriphery(QuildaApi* api);
// Working modes K47 and WQ: clock loads behind chained input IO cells move
// to the first cell's output.
void rewireChainedClocks(QuildaApi* api);

// ---- Supply drivers and LUT input buffers --------------------------------
// Moves constant loads onto GND_local / VDD_local and drives them from
// GND_buf / VDD_buf, unless IO cells deliver the constant.
void createVddAndGndLuts(QuildaApi* api);
// Puts a buffer between the pin's wire and the pin; the buffer stored in
// elements, or null when the pin has no wire in the table.
CellInstance* createBufferBeforeLUT(QuildaApi* api, CellInstance* lut, CellPort* pin, const String& bufferType,
                                    const String& suffix);
// Names of the element's input pins on the wire, in pin order.
StringList getAllPortNamesWithWire(const CellInstance* element, const char* wireName);
// Whether the supply-net pin sets tie the pin to GND / VDD (1) or not (0).
int gndSupplyNetExist(QuildaApi* api, const CellInstance* element, const CellPort* pin);
int vddSupplyNetExist(QuildaApi* api, const CellInstance* element, const CellPort* pin);
// The name with the suffix inserted after its base (d[2] + _X gives d_X[2]);
// empty for an empty name.
String addSuffixToWire(QuildaApi* api, const String& name, const String& suffix);
// The name with the suffix after its base (an escaped name with a bit index
// at its end keeps the index last); when taken (by an element, or by a wire
// for wire names), the base followed by 1, 2, ... and the suffix.
String freeName(QuildaApi* api, const String& name, const char* suffix, bool wireName);

// ---- Truth-table flags and library equivalence ---------------------------
// The first library element that can stand for the element, or null.
CellInstance* findEquivalentLibraryElement(QuildaApi* api, CellInstance& element);
// Grounding flags of the unused LUT inputs for the working mode.
void checkLutGroundingFlags(int mode, CellInstance& element);
// The pass: grounding flags of every element.
void checkLutGroundingFlags(QuildaApi* api);
// The pass: elements replaced by their library equivalents.
void mapToLibrary(QuildaApi* api);
// The pass: LUT tables in the form for LE cells with inverted inputs.
void compensateLutInversion(QuildaApi* api);
// The first min(2^inputCount, length) characters of the table with one
// input inverted.
String inverse_table_inp(const String& table, unsigned inputCount, unsigned input);

// ---- Logic output of a joined logic element ------------------------------
// Gives the element a secondary output on the net and makes it the net's
// driver. False, with a warning, when no zkm_setSecondaryOutput was given:
// the caller must then give up the join.
bool activateLogicOutputInLE(QuildaApi* api, CellInstance* element, const char* net);
// Whether a logic output can be given; false with the warning above.
bool logicOutputAvailable(QuildaApi* api, CellInstance* element);
bool activateLogicOutputInLE_ZK(QuildaApi* api, CellInstance* element, const char* net);
bool activateLogicOutputInLE_NB(QuildaApi* api, CellInstance* element, const char* net);

// ---- Joining and feedbacks ------------------------------------------------
// Packs LUTs and lone flip-flops into logic elements by the join mode.
void join(QuildaApi* api);
// 1 when joining the two would exceed a global-wire limit (after the
// warning), 0 otherwise.
int checkGlobalSignalLimitBeforeJoining(QuildaApi* api, const CellInstance* dff, const CellInstance* lut);
// The free LUT for a free join of the flip-flop, or null. Every element the
// search marks (markIndex 1) is added to `marked` when given.
CellInstance* getClosestLut(QuildaApi* api, CellInstance* dff, std::vector<CellInstance*>* marked = nullptr);
// Wire-table callback of the feedback pass (userData: the mapper object).
void moveFeedbacksInside_wiresEnumFunc(const char* key, void* value, void* userData);
// The feedback pass over the whole wire table.
void moveFeedbacksInside(QuildaApi* api);

// ---- NB-family preparation ------------------------------------------------
// Working mode NB: the flip-flop's generated type, flags and next-state
// function, or the type of a matching library element.
void checkTypeOfDff_NB(QuildaApi* api, CellInstance* element);
// The pass: every flip-flop of the netlist.
void checkTypeOfDff_NB(QuildaApi* api);
// NB and NB2: the reserved global reset net taken out of the reset logic.
void checkForGlobalReset_NB(QuildaApi* api);
// NB and NB2: clock nets on logic inputs or register data pins moved onto
// clock inputs or behind clock buffers.
void checkForClockLogic_NB(QuildaApi* api);
void checkLutForClockLogic_NB(QuildaApi* api, CellInstance* element);
// True when the element at the position was replaced and must be looked at again.
bool checkLutForClockLogic_NB2(QuildaApi* api, CellInstance* element);
// NB and NB2: every register set pin gets a driver of its own.
void checkForSetIO(QuildaApi* api);
void checkLutForSetLogic(QuildaApi* api, CellInstance* element);

// ---- IO control buffers ---------------------------------------------------
// The control elements of zkm_addIoControl that serve the IO cell: reused
// from the netlist or inserted between its control pins and their nets.
StringList createControlBuffer_fromControlList(QuildaApi* api, const char* name, CellInstance* io);

// ---- Additional buffers -----------------------------------------------------
// Applies one zkm_addBuffer request to every wire of the table; the number
// of load pins moved behind a buffer (0 prints a warning).
unsigned applyBufferRequest(QuildaApi* api, const AddElementCommandData& request);
// The pass: every request, in the order given.
void applyBufferRequests(QuildaApi* api);

// IO cells sorted by name.
void sortIoElements(QuildaApi* api);

// ---- Idle input bits (netlist/IdleInputBits.h) ----------------------------
// At the end of the flow: counts their nets and checks each bus's prototype;
// a prototype that got more than its input IO cell brings the bits back.
void settleIdleInputBits(QuildaApi* api);
// The packed bits back as ports, nets and IO cells, in their places.
void materializeIdleInputs(QuildaApi* api);
// The packed bits back unless every bus's prototype is a plain input IO
// cell (writers call it: the flow may not have run, or stopped early).
void materializeIdleInputsUnlessPlain(QuildaApi* api);
// Per bus of api->idleInputs: the prototype's IO cell, null when it is not
// a plain input IO cell.
std::vector<const CellInstance*> idleInputPrototypes(QuildaApi* api);
// For a writer that lists the idle bits from their prototypes' lines: per
// bus, lines(bus, prototype IO cell, IO cell of the bus's first bit by name
// or null when no bit is packed, that bit's index) makes the writer's lines
// and says whether they can stand for the bits. True when the bits stay
// indexes; otherwise (or when a prototype is not plain) they become objects.
bool keepIdleInputsForLines(QuildaApi* api, const std::function<bool(std::size_t, const CellInstance&,
                                                                     const CellInstance*, std::int32_t)>& lines);

// Wire, connection and feedback statistics of the netlist header.
void countFeedbacks(QuildaApi* api);

// Completes the IP blocks of the loaded cell library: sub-instances become
// copies of their library elements, block ports get roles and directions.
void checkIpBlocks(QuildaApi* api);
