// Passes of the mapping flow that later stages build: the NB-family
// preparation, IO control buffers
// and the additional buffers of zkm_addBuffer. The flow already calls them
// in their places; for now they leave the design as it is.
#include "QuildaFlow.h"
#include "mappingPasses.h"

#include <cstdio>

void checkTypeOfDff_NB(QuildaApi*, CellInstance*) {}

void checkForGlobalReset_NB(QuildaApi*) {}

void checkForClockLogic_NB(QuildaApi*) {}

void checkForSetIO(QuildaApi*) {}

StringList createControlBuffer_fromControlList(QuildaApi*, const char*, CellInstance*)
{
    return StringList();
}

void sm_add_buf_func(const char*, void*, void*) {}

int flowAddBuffer(QuildaApi&, int, const char* const*)
{
    std::printf("Error: %s: Not available in this build.\n", "zkm_addBuffer");
    return 1;
}
