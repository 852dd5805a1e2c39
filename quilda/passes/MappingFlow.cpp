/*
 * Holds the ordered, null-ended table of mapping passes and runs those that are due.
 * runMappingFlow() asks passIsDue() right before each pass, so a decision sees the mapper object
 * as the earlier passes left it. workingModeNames() turns a pass's mode bits into text.
 */
#include "MappingFlow.h"

#include "netlist/WorkingMode.h"
#include "netlist/quilda_api.h"

const MappingPass* const mappingFlow[] = {
    &findGlobalControlSignalsPass,
    &acceptAssignsPass,
    &checkTypeOfDffPass,
    &checkForGlobalResetPass,
    &checkForClockLogicPass,
    &checkForSetIoPass,
    &joinPass,
    &checkLutGroundingFlagsPass,
    &moveFeedbacksInsidePass,
    &mapToLibraryPass,
    &createPeripheryPass,
    &createVddAndGndLutsPass,
    &rewireChainedClocksPass,
    &applyBufferRequestsPass,
    &sortIoElementsPass,
    &countFeedbacksPass,
    &compensateLutInversionPass,
    &settleIdleInputBitsPass,
    nullptr,
};

bool passIsDue(const MappingPass& pass, const QuildaApi& api)
{
    // The range test guards the shift in modeBit(), which is undefined for a negative count or one
    // of 32 and more.
    const bool modeMatches = pass.modes == anyWorkingMode ||
                             (api.workingMode >= 0 && api.workingMode < 32 && (pass.modes & modeBit(api.workingMode)));
    return modeMatches && (!pass.askedFor || pass.askedFor(api));
}

void runMappingFlow(QuildaApi* api)
{
    for (const MappingPass* const* pass = mappingFlow; *pass; ++pass) {
        if (passIsDue(**pass, *api))
            (*pass)->run(api);
    }
}

String workingModeNames(unsigned modes)
{
    if (modes == anyWorkingMode)
        return String("all working modes");
    // Indexed by the mode's own value, so the order must match the working mode constants.
    static const char* const names[] = {"SKETCH", "ZK", "NB", "NF", "NJ5", "NB2", "K47", "WQ"};
    String text;
    for (int mode = SKETCH; mode <= WQ; ++mode) {
        if (!(modes & modeBit(mode)))
            continue;
        if (!text.empty())
            text += ", ";
        text += names[mode];
    }
    return text;
}
