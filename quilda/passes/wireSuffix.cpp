// Names made from a net name by inserting a suffix after its base name.
#include "mappingPasses.h"
#include "reader/portExpression.h"

String addSuffixToWire(QuildaApi* api, const String& name, const String& suffix)
{
    if (name.empty())
        return String();
    clist_io* bits = convertVariableToWiresVerilog(api, name, 0, 0);
    if (!bits || !bits->head || !bits->head->name) {
        io_list_delete(&bits);
        return name + suffix;
    }
    const CellPort* first = bits->head;
    String bit(first->name);
    const String base(first->isBusBit && first->busName ? first->busName : first->name);
    io_list_delete(&bits);
    if (!bit.startsWith(base))
        return bit + suffix;
    bit.insert(base.size(), suffix);
    return bit;
}
