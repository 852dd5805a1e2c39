#include "VarloAbout.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static int registerVarloResources()
{
    Q_INIT_RESOURCE(varlo);
    return 0;
}

AboutSource varloAboutSource()
{
    static const int registered = registerVarloResources();
    Q_UNUSED(registered)
    return {QStringLiteral("varlo_about"), QStringLiteral(":/RC/varlo/")};
}
