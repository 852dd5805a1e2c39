// Buffers that zkm_addBuffer asks for on chosen driver-to-load connections:
// the recorded requests and their application to the wire table.
#include <cstdio>
#include <string>
#include <vector>

#include "netlist/CellInstance.h"
#include "QuildaFlow.h"
#include "mappingPasses.h"
#include "reader/parser.h"
#include "netlist/quilda_api.h"
#include "netlist/wire.h"

namespace {

// Name and pin of a "NAME[:PIN]" word: the text before the first ":" and
// after the last one, either possibly empty ("LUT4:", ":Q").
void splitElementWord(const String& word, String& name, String& pin)
{
    const std::string text(word.c_str());
    const std::size_t first = text.find(':');
    if (first == std::string::npos) {
        name = word;
        return;
    }
    name = String(text.substr(0, first).c_str());
    pin = String(text.substr(text.rfind(':') + 1).c_str());
}

bool pinIs(const CellPort* pin, const String& wanted)
{
    return (pin->name && wanted == pin->name) || (pin->cellName && wanted == pin->cellName);
}

bool elementIs(const CellInstance* element, const String& wanted)
{
    return element->type == wanted || element->cell == wanted;
}

// The load of the wire that is a buffer of the request's type, or null.
CellInstance* sharedBuffer(const wire* w, const String& bufferType)
{
    for (std::uint32_t i = 0; i < w->loadCount; ++i) {
        if (w->loads[i] && w->loads[i]->type == bufferType)
            return w->loads[i];
    }
    return nullptr;
}

// The first free "<wire>_BUFFERED_k" from k = next on; next moves past it.
std::string freeNumber(QuildaApi* api, const String& wireName, std::uint32_t& next, String& bufferedName)
{
    for (;; ++next) {
        const std::string number = std::to_string(next);
        bufferedName = addSuffixToWire(api, wireName, String("_BUFFERED_") + number.c_str());
        if (!findWire(api, bufferedName.c_str())) {
            ++next;
            return number;
        }
    }
}

// Buffers the matching loads of one wire; the number of loads moved.
unsigned bufferWire(QuildaApi* api, wire* w, const AddElementCommandData& request)
{
    if (!w || !w->driver || w->loadCount == 0)
        return 0;
    CellInstance* driver = w->driver;
    if (!elementIs(driver, request.driverName) || driver->type == request.bufferType)
        return 0;
    const CellPort* driving = driverPin(w);
    if (!driving)
        parserFatal(api, formatText("Error: Creating additional buffer: Driver port for wire '%s' not found.\n", w->name));
    if (!request.driverPin.empty() && !pinIs(driving, request.driverPin))
        return 0;
    const String wireName(w->name);
    unsigned moved = 0;
    std::uint32_t next = 0;
    std::uint32_t position = 0;
    while (position < w->loadCount) {
        CellInstance* load = w->loads[position];
        // A buffer of the request's type is never buffered itself: the
        // buffers this request makes load the wire too.
        if (!load || !elementIs(load, request.loadName) || load->type == request.bufferType) {
            ++position;
            continue;
        }
        CellPort* pin = loadPin(w, position);
        if (!pin)
            parserFatal(api, formatText("Error: Creating additional buffer: Load port for wire '%s' not found.\n",
                                        wireName.c_str()));
        if (!request.loadPin.empty() && !pinIs(pin, request.loadPin)) {
            ++position;
            continue;
        }
        const CellInstance* library = api->libraryCells.getByType(request.bufferType);
        if (!library)
            parserFatal(api, formatText("Error: Creating additional buffer: Element '%s' not found.\n",
                                        request.bufferType.c_str()));
        if (!library->inputs->head || !library->outputs->head)
            parserFatal(api, formatText("Error: Creating additional buffer: Element '%s' has no input or output pin.\n",
                                        request.bufferType.c_str()));
        const CellInstance* shared = request.copyBuffer ? nullptr : sharedBuffer(w, request.bufferType);
        if (shared && shared->outputs->head && shared->outputs->head->wireName) {
            const String target(shared->outputs->head->wireName);
            connectPinToWire(api, load, pin, target.c_str());
            ++moved;
            continue;
        }
        String buffered;
        const std::string number = freeNumber(api, wireName, next, buffered);
        CellInstance buffer(*library);
        buffer.name = addSuffixToWire(api, wireName, String("_BUFFER_") + number.c_str());
        w->disconnectLoad(w, load, pin);
        setPortWire(buffer.inputs->head, wireName);
        setPortWire(buffer.outputs->head, buffered);
        setPortWire(pin, buffered);
        addLutPortsToWireTable(api, load);
        storeByKind(api, buffer);
        ++moved;
    }
    return moved;
}

} // namespace

int flowAddBuffer(QuildaApi& api, int argc, const char* const* argv)
{
    AddElementCommandData request;
    if (argc > 1 && argv[1])
        splitElementWord(String(argv[1]), request.driverName, request.driverPin);
    if (argc > 2 && argv[2])
        splitElementWord(String(argv[2]), request.loadName, request.loadPin);
    for (int i = 3; i < argc; ++i) {
        const String word(argv[i]);
        if (word == "-buf" || word == "-inv") {
            request.inverted = word == "-inv" ? 1 : 0;
            if (i + 1 < argc && argv[i + 1] && argv[i + 1][0] != '-')
                request.bufferType = String(argv[++i]);
        } else if (word == "-copybuf") {
            request.copyBuffer = 1;
        }
    }
    api.addedBuffers.push_back(request);
    return 0;
}

unsigned applyBufferRequest(QuildaApi* api, const AddElementCommandData& request)
{
    if (!api || !api->wireTable)
        return 0;
    // The wires of the table before the request: the ones it makes are
    // driven by its buffers and never match.
    std::vector<String> names;
    sm_enum(
        api->wireTable,
        [](const char* key, void*, void* data) { static_cast<std::vector<String>*>(data)->emplace_back(key); },
        &names);
    unsigned moved = 0;
    for (const String& name : names)
        moved += bufferWire(api, findWire(api, name.c_str()), request);
    if (moved == 0 && !warningsHidden())
        std::printf("Warning: Creating additional buffer: No connection from '%s%s%s' to '%s%s%s' found.\n",
                    request.driverName.c_str(), request.driverPin.empty() ? "" : ":", request.driverPin.c_str(),
                    request.loadName.c_str(), request.loadPin.empty() ? "" : ":", request.loadPin.c_str());
    return moved;
}
