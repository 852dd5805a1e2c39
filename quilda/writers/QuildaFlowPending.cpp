// Placeholders of the Verilog and dot writers until they are built: each
// reports that the operation is not available.
#include "QuildaWriters.h"

#include <cstdio>

namespace {
int notAvailable(const char* command)
{
    std::printf("Error: %s: Not available in this build.\n", command);
    return 1;
}
}

int flowGenVerilog(QuildaApi&, const String&, const String&, const String&, const String&, const StringList&)
{
    return notAvailable("zkm_genVerilog");
}

int flowGenDot(QuildaApi&, const String&)
{
    return notAvailable("zkm_genDot");
}
