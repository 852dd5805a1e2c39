#pragma once
// Whether this process has the preload library (tests/support/NoLocksPreload.c)
// loaded: LD_PRELOAD naming a file that is missing or cannot be loaded only
// makes the loader print a warning, and the test would run with working
// locks. The tests that need the library fail when this is false.
#include <dlfcn.h>

inline bool noLocksPreloadLoaded()
{
    return ::dlsym(RTLD_DEFAULT, "terrantNoLocksPreload") != nullptr;
}
