/*
 * disconnectLoadHeld routes a removal to the batch registered on the QuildaApi object, which lists
 * holed wires until compact or close; with none registered, the removal runs at once.
 */
#include "LoadRemovalBatch.h"

#include "quilda_api.h"
#include "wire.h"

LoadRemovalBatch::LoadRemovalBatch(QuildaApi* api) : api_(api && !api->loadRemovals ? api : nullptr)
{
    if (api_)
        api_->loadRemovals = this;
}

LoadRemovalBatch::~LoadRemovalBatch()
{
    close();
}

int LoadRemovalBatch::disconnect(wire* w, CellInstance* element, CellPort* port)
{
    if (!w)
        return 0;
    // Read before the hold can make a hole, so a wire enters holed_ only with its first one.
    const bool clean = loadHoles_wire(w) == 0;
    const int held = holdLoadRemoval_wire(w, element, port);
    if (held < 0)
        return w->disconnectLoad(w, element, port);
    if (held > 0 && clean)
        holed_.push_back(w);
    return held;
}

void LoadRemovalBatch::compact()
{
    for (wire* w : holed_)
        compactLoads_wire(w);
    holed_.clear();
}

void LoadRemovalBatch::close()
{
    compact();
    // A batch that found another one open has a null api_ and leaves that registration alone.
    if (api_ && api_->loadRemovals == this)
        api_->loadRemovals = nullptr;
    api_ = nullptr;
}

int disconnectLoadHeld(QuildaApi* api, wire* w, CellInstance* element, CellPort* port)
{
    if (!w)
        return 0;
    if (api && api->loadRemovals)
        return api->loadRemovals->disconnect(w, element, port);
    return w->disconnectLoad(w, element, port);
}
