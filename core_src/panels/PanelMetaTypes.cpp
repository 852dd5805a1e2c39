/*
 * Registers the pointer types under the names used in signal signatures; a static initializer
 * makes repeated calls harmless.
 */
#include "panels/PanelMetaTypes.h"

void registerPanelMetaTypes()
{
    static const bool done = [] {
        qRegisterMetaType<HDLFileData*>("HDLFileData*");
        qRegisterMetaType<SubDirectory*>("SubDirectory*");
        qRegisterMetaType<QList<SubDirectory*>>("QList<SubDirectory*>");
        return true;
    }();
    (void)done;
}
