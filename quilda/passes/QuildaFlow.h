#pragma once

// The mapping operations behind the shell's reading commands. Each returns
// 0 on success and 1 after printing its own message.

#include "text/String.h"

class QuildaApi;

// Reads the netlist file and maps it (zkm_read).
int flowReadData(QuildaApi& api, const String& file);
// Records a buffer request (zkm_addBuffer).
int flowAddBuffer(QuildaApi& api, int argc, const char* const* argv);
