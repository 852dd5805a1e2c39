/*
 * Deletes the adopted module records together with the circuit holding them.
 */
#include "hdlnetlist/HdlCircuit.h"

#include "hdlnetlist/NetlistModule.h"

HdlCircuit::~HdlCircuit()
{
    qDeleteAll(records);
}

NetlistModule* HdlCircuit::adopt(NetlistModule* module)
{
    records << module;
    return module;
}
