#include "resources/CoreResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static int registerBuiltinResources()
{
    Q_INIT_RESOURCE(builtin);
    return 0;
}

void initCoreResources()
{
    static const int registered = registerBuiltinResources();
    Q_UNUSED(registered);
}
