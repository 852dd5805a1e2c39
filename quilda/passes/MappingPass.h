#pragma once

// One pass of the mapping flow of zkm_read: its name, the working modes it
// runs in, the settings that ask for it, what it does (the help prints it)
// and its code. A pass is defined in the file of its code and named after
// the function it runs; MappingFlow.cpp lists the passes in the order they
// run.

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
    const char* name;                       // the function it runs
    unsigned modes;                         // modeBit()s, or anyWorkingMode
    bool (*askedFor)(const QuildaApi& api); // null: whenever its modes run
    void (*run)(QuildaApi* api);
    const char* help;                       // one paragraph, for zkm_help
};
