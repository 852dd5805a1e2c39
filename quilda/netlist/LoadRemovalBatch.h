#pragma once

// Load removals held over a run of changes to the netlist (the join pass):
// while the batch is open on the mapper object, removals through
// disconnectLoadHeld leave holes in wires with many loads instead of moving
// their later loads each time; closing the batch compacts those wires once.
// The order of the remaining loads is the same as with removals at once.

#include <vector>

class CellInstance;
class CellPort;
class QuildaApi;
struct wire;

class LoadRemovalBatch
{
public:
    // Opens on the mapper object unless a batch is open there already.
    explicit LoadRemovalBatch(QuildaApi* api);
    ~LoadRemovalBatch();
    LoadRemovalBatch(const LoadRemovalBatch&) = delete;
    LoadRemovalBatch& operator=(const LoadRemovalBatch&) = delete;

    int disconnect(wire* w, CellInstance* element, CellPort* port);
    // Compacts every wire with holes; the batch stays open.
    void compact();
    void close();

private:
    QuildaApi* api_; // null once closed, or when another batch was open
    std::vector<wire*> holed_;
};

// The element's loads on the wire (only the port's when given) removed
// through the mapper object's open batch, else at once; 1 when one was.
int disconnectLoadHeld(QuildaApi* api, wire* w, CellInstance* element, CellPort* port);
