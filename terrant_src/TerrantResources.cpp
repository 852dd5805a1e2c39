/*
 * Registers the built-in resources and tells where the about data lies.
 */
#include "TerrantResources.h"

#include "resources/CoreResources.h"

#include <QtGlobal>

// A global function, since Q_INIT_RESOURCE does not work inside a namespace.
static void initTerrantQrc()
{
    Q_INIT_RESOURCE(terrant);
}

void initTerrantResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    initCoreResources();
    initTerrantQrc();
}

AboutSource terrantAboutSource()
{
    return {QStringLiteral("about"), QStringLiteral(":/RC/other/")};
}
