/*
 * Starts a port with no direction, no role and zero length.
 */
#include "hdl/ModulePort.h"

ModulePort::ModulePort()
    : type(NONE_PORT)
    , isBus(false)
    , isCompleted(true)
    , length(0)
    , role(NONE_ROLE)
{
}

ModulePort::~ModulePort() = default;
