// Grounding flags: the flags by which the working modes mark the LUT inputs
// an element leaves unused.
#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "text/QuildaReport.h"
#include "netlist/WorkingMode.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"

namespace {

// Walks two parallel arrays: pins[i] is the cell pin looked up among the inputs and flags[i] the
// flag written for it, so both need at least `count` entries. With unusedValue true, an element
// that has A and C but no B gets c_A_g = false, c_B_g = true and c_C_g = false; with unusedValue
// false each value is reversed.
void setGrounding(CellInstance& element, const char* const* pins, const char* const* flags, int count,
                  bool unusedValue, bool onlyUnused)
{
    for (int i = 0; i < count; ++i) {
        // Used means that an input with this cell pin name exists; the net on it is not looked at.
        const bool used = io_list_get_by_cellName(element.inputs, pins[i]) != nullptr;
        // With onlyUnused, the flag of a used pin keeps the value it had, or stays absent.
        if (onlyUnused && used)
            continue;
        element.flags.setValueOrCreate(String(flags[i]), used ? !unusedValue : unusedValue);
    }
}

} // namespace

void checkLutGroundingFlags(int mode, CellInstance& element)
{
    static const char* const data[] = {"data1", "data2", "data3", "data4"};
    static const char* const abc[] = {"A", "B", "C"};
    static const char* const abcFlags[] = {"c_A_g", "c_B_g", "c_C_g"};
    switch (mode) {
    case ZK:
        // In the data modes one array serves twice, since each flag bears the name of its pin.
        setGrounding(element, data, data, 4, true, false);
        break;
    case NJ5:
        setGrounding(element, data, data, 4, true, true);
        break;
    case NB:
        if (element.kind != CellInstance::BLACK_BOX)
            setGrounding(element, abc, abcFlags, 3, true, false);
        break;
    case NB2:
        if (element.kind != CellInstance::BLACK_BOX)
            setGrounding(element, abc, abcFlags, 3, false, false);
        break;
    case WQ:
        // Without a data1 input nothing is written, so an earlier c_lutin1 stays.
        if (io_list_get_by_cellName(element.inputs, "data1"))
            element.flags.setValueOrCreate(String("c_lutin1"), true);
        break;
    default:
        break;
    }
}

void checkLutGroundingFlags(QuildaApi* api)
{
    // The element index follows the joins and renames before it.
    api->elements.resetMap();
    debugLine("Grounding flags check...");
    for (CellInstance& element : api->elements)
        checkLutGroundingFlags(api->modeFamily, element);
    debugLine("Grounding flags check is successful.");
}

const MappingPass checkLutGroundingFlagsPass = {
    "checkLutGroundingFlags", anyWorkingMode, nullptr, checkLutGroundingFlags,
    "Sets the flags by which the working mode marks the LUT inputs each element uses or leaves unused: data1 to "
    "data4 in ZK and NJ5, c_A_g to c_C_g in NB and NB2, c_lutin1 in WQ."};
