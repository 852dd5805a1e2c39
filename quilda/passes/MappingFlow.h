#pragma once

// The mapping flow of zkm_read as a table of named passes. QuildaApi::read_data
// reads the netlist, then walks the table in order: a row runs when the
// working mode is one of its modes and its settings ask for it. A pass not
// built yet keeps its place (its function, when it has one, leaves the
// design as it is); when it is due, the walk prints one warning naming the
// pass and the setting that asked for it.

#include "text/String.h"

class QuildaApi;

// Every working mode, including none set yet.
constexpr unsigned anyWorkingMode = ~0u;

// The bit of a working mode in MappingPass::modes.
constexpr unsigned modeBit(int mode)
{
    return 1u << mode;
}

struct MappingPass
{
    const char* name;
    unsigned modes;                          // modeBit()s, or anyWorkingMode
    bool (*askedFor)(const QuildaApi& api);  // null: always
    void (*run)(QuildaApi* api);             // null: done inside another pass
    bool built;
    String (*setting)(const QuildaApi& api); // what asks for a pass not built (the warning); null: no warning
};

// The passes after the netlist is read, in the order they run; ended by a
// row with a null name.
extern const MappingPass mappingFlow[];

// Whether the row is due for the object (its mode and its settings).
bool passIsDue(const MappingPass& pass, const QuildaApi& api);

// Walks the table over the object.
void runMappingFlow(QuildaApi* api);
