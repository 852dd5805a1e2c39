// Placeholder of the buffer requests until they are built: it reports that
// the operation is not available.
#include "QuildaFlow.h"

#include <cstdio>

namespace {
int notAvailable(const char* command)
{
    std::printf("Error: %s: Not available in this build.\n", command);
    return 1;
}
}

int flowAddBuffer(QuildaApi&, int, const char* const*)
{
    return notAvailable("zkm_addBuffer");
}
