#pragma once

// The mapping flow of zkm_read as a table of passes. QuildaApi::read_data
// reads the netlist, then walks the table in order: a pass runs when the
// working mode is one of its modes and its settings ask for it.

#include "MappingPass.h"
#include "text/String.h"

// The passes, each defined beside its code.
extern const MappingPass findGlobalControlSignalsPass;
extern const MappingPass acceptAssignsPass;
extern const MappingPass checkTypeOfDffPass;
extern const MappingPass checkForGlobalResetPass;
extern const MappingPass checkForClockLogicPass;
extern const MappingPass checkForSetIoPass;
extern const MappingPass joinPass;
extern const MappingPass checkLutGroundingFlagsPass;
extern const MappingPass moveFeedbacksInsidePass;
extern const MappingPass mapToLibraryPass;
extern const MappingPass createPeripheryPass;
extern const MappingPass createVddAndGndLutsPass;
extern const MappingPass rewireChainedClocksPass;
extern const MappingPass applyBufferRequestsPass;
extern const MappingPass sortIoElementsPass;
extern const MappingPass countFeedbacksPass;
extern const MappingPass compensateLutInversionPass;
extern const MappingPass settleIdleInputBitsPass;

// The passes in the order they run, ended by a null.
extern const MappingPass* const mappingFlow[];

// Whether the pass is due for the object (its modes and its settings).
bool passIsDue(const MappingPass& pass, const QuildaApi& api);

// Walks the table over the object.
void runMappingFlow(QuildaApi* api);

// The working modes of a pass for its help ("all working modes", "NB, NB2").
String workingModeNames(unsigned modes);
