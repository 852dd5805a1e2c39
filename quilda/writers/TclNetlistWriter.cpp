// The Tcl netlist (zkm_genZkFiles): the mapped design as a Tcl script of
// port lists and zk_inst / zk_ip / zk_io commands.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <functional>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <tcl.h>

#include "netlist/CellInstance.h"
#include "text/QuildaReport.h"
#include "QuildaWriters.h"
#include "SafeOutputFile.h"
#include "TclWords.h"
#include "netlist/VerilogValue.h"
#include "fileStamps.h"
#include "text/clist_pchar.h"
#include "netlist/quilda_api.h"
#include "passes/mappingPasses.h"
#include "text/strmap.h"

namespace {

String tclName(const char* name)
{
    return newCorrectNameTcl(String(name));
}

// The names nets are written under. A name that must change to stay legal
// ("\\$n ", "\\a[0] ") and then equals another net's name gets a suffix
// ("n_1"), with a warning: two nets never share one written name. Names
// that need no change keep theirs; the others are settled in sorted order.
class NetNames
{
public:
    // Only the nets written under a suffixed name are kept. While the names
    // are settled, the sorted views of all nets and a hash per changed net
    // live; a legal form is rebuilt where two hashes meet.
    explicit NetNames(const QuildaApi* api)
    {
        // The names of the wire table and of the ports that have no wire.
        const auto forEachNet = [api](const auto& visit) {
            if (api && api->wireTable) {
                sm_enum(
                    api->wireTable,
                    [](const char* key, void*, void* data) {
                        if (key)
                            (*static_cast<decltype(&visit)>(data))(std::string_view(key));
                    },
                    const_cast<void*>(static_cast<const void*>(&visit)));
            }
            for (const CellPort* p = api ? api->modulePorts->head : nullptr; p; p = p->next) {
                if (p->name && !(api->wireTable && sm_exists(api->wireTable, p->name)))
                    visit(std::string_view(p->name));
            }
        };
        // Idle input bits have plain names (port bits and their "ZK_I_" nets)
        // that are not in the lists: a changed name may meet one of them.
        const IdleInputBits* idle = api && !api->idleInputs.empty() ? &api->idleInputs : nullptr;
        const auto idleName = [idle](std::string_view name) {
            return idle && (idle->holdsName(name, "") || idle->holdsName(name, "ZK_I_"));
        };
        // Hashes of the written forms first: only where two meet are the
        // names themselves gathered and sorted.
        bool meetsIdle = false;
        std::vector<std::size_t> hashes;
        if (api && api->wireTable)
            hashes.reserve(sm_get_count(api->wireTable) + api->modulePorts->count);
        {
            std::string form;
            forEachNet([&](std::string_view net) {
                const bool changes = changesName(net);
                const std::string_view written = changes ? std::string_view(legalOf(net, form)) : net;
                meetsIdle = meetsIdle || (changes && idleName(written));
                hashes.push_back(std::hash<std::string_view>()(written));
            });
        }
        if (!meetsIdle && !mayMeet(std::move(hashes)))
            return; // every net keeps its legal form
        std::vector<std::string_view> nets;
        forEachNet([&nets](std::string_view net) { nets.push_back(net); });
        std::sort(nets.begin(), nets.end());
        nets.erase(std::unique(nets.begin(), nets.end()), nets.end());

        // The changed nets in sorted order (positions in `nets`), and
        // (hash of the legal form, changed index) sorted by hash.
        std::vector<std::uint32_t> changed;
        std::string legal;
        for (std::size_t i = 0; i < nets.size(); ++i) {
            if (changesName(nets[i]))
                changed.push_back(static_cast<std::uint32_t>(i));
        }
        std::vector<std::pair<std::size_t, std::uint32_t>> byHash;
        byHash.reserve(changed.size());
        for (std::uint32_t c = 0; c < changed.size(); ++c)
            byHash.emplace_back(std::hash<std::string_view>()(legalOf(nets[changed[c]], legal)), c);
        std::sort(byHash.begin(), byHash.end());
        std::vector<bool> settledAsLegal(changed.size(), false);
        std::unordered_set<std::string> suffixed;

        // Names taken: the nets written as they are, and the names settled.
        std::string other;
        const auto taken = [&](std::string_view name) {
            if (std::binary_search(nets.begin(), nets.end(), name) && !changesName(name))
                return true;
            if (idleName(name))
                return true;
            const auto hash = std::make_pair(std::hash<std::string_view>()(name), std::uint32_t(0));
            for (auto it = std::lower_bound(byHash.begin(), byHash.end(), hash);
                 it != byHash.end() && it->first == hash.first; ++it) {
                if (settledAsLegal[it->second] && legalOf(nets[changed[it->second]], other) == name)
                    return true;
            }
            return !suffixed.empty() && suffixed.count(std::string(name)) > 0;
        };
        for (std::uint32_t c = 0; c < changed.size(); ++c) {
            const std::string_view net = nets[changed[c]];
            legalOf(net, legal);
            if (!taken(legal)) {
                settledAsLegal[c] = true;
                continue;
            }
            std::string written;
            for (unsigned n = 1;; ++n) {
                written = legal + "_" + std::to_string(n);
                if (!taken(written))
                    break;
            }
            reportWarning("Warning: Writing netlist: net '%s' is written as '%s' ('%s' names another net).\n",
                          std::string(net).c_str(), written.c_str(), legal.c_str());
            m_written.emplace(net, written);
            suffixed.insert(std::move(written));
        }
    }

    // Appends the name net is written under.
    void append(const char* net, std::string& out) const
    {
        if (!net)
            return;
        if (!m_written.empty()) {
            const auto it = m_written.find(net);
            if (it != m_written.end()) {
                out += it->second;
                return;
            }
        }
        appendLegal(net, out);
    }

    String operator()(const char* net) const
    {
        if (!net)
            return String();
        if (!m_written.empty()) {
            const auto it = m_written.find(net);
            if (it != m_written.end())
                return String(it->second);
        }
        return tclName(net);
    }

private:
    // Whether tclName() changes the name: an escaped name, or one that
    // starts with '$'.
    static bool changesName(std::string_view net) { return !net.empty() && (net[0] == '\\' || net[0] == '$'); }
    // Whether two nets may be written under one legal form: two equal
    // hashes of the forms (taken over). Without, no name needs settling.
    static bool mayMeet(std::vector<std::size_t> hashes)
    {
        // Equal hashes share their top bits: the hashes are dealt by those
        // into small buckets, each sorted where it lies in the cache.
        unsigned bits = 0;
        while (bits < 16 && (std::size_t(256) << bits) < hashes.size())
            ++bits;
        const unsigned shift = 8 * sizeof(std::size_t) - bits;
        const auto bucketOf = [&](std::size_t hash) { return bits ? hash >> shift : 0; };
        std::vector<std::uint32_t> starts((std::size_t(1) << bits) + 1, 0);
        for (std::size_t hash : hashes)
            ++starts[bucketOf(hash) + 1];
        for (std::size_t i = 1; i < starts.size(); ++i)
            starts[i] += starts[i - 1];
        std::vector<std::size_t> dealt(hashes.size());
        std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
        for (std::size_t hash : hashes)
            dealt[next[bucketOf(hash)]++] = hash;
        std::vector<std::size_t>().swap(hashes);
        for (std::size_t b = 0; b + 1 < starts.size(); ++b) {
            const auto first = dealt.begin() + starts[b], last = dealt.begin() + starts[b + 1];
            std::sort(first, last);
            if (std::adjacent_find(first, last) != last)
                return true;
        }
        return false;
    }

public:
    // Appends tclName(net).
    static void appendLegal(std::string_view net, std::string& out)
    {
        if (net.empty() || net[0] != '\\') {
            out.append(net.substr(!net.empty() && net[0] == '$' ? 1 : 0));
            return;
        }
        // Blanks go; so does a '$' that comes first.
        bool first = true;
        for (char c : net.substr(1)) {
            if (c == ' ')
                continue;
            if (!(first && c == '$'))
                out += c;
            first = false;
        }
    }

    // tclName(net), built in the buffer.
    static const std::string& legalOf(std::string_view net, std::string& out)
    {
        out.clear();
        appendLegal(net, out);
        return out;
    }

private:
    std::unordered_map<std::string, std::string> m_written; // nets written under a suffixed name
};

// Appends the pin's "name=net" list item; `item` is a work buffer.
void appendPinItem(String& out, String& item, const CellPort* pin, const char* unconnected, const NetNames& nets)
{
    item.clear();
    NetNames::appendLegal(pin->name ? pin->name : "", item);
    item += '=';
    nets.append(pin->wireName ? pin->wireName : unconnected, item);
    appendTclListItem(out, item);
}

// One parameter "name=value "; empty for an empty string value.
String parameterItem(const Variable<String>& parameter, UnknownBits unknown)
{
    const String name = tclName(parameter.name.c_str());
    VerilogValue value;
    value.text = parameter.value;
    value.unknown = unknown;
    try {
        value.parse();
    } catch (const std::exception&) {
        value.kind = VerilogValue::Other;
    }
    String text;
    switch (value.kind) {
    case VerilogValue::Quoted:
        text = parameter.value.sub(1, parameter.value.size() - 2);
        if (text.empty())
            return String();
        break;
    case VerilogValue::Integer:
        // Decimal while the value fits in 63 bits; wider literals as written.
        text = value.bits.empty() || value.toBits().size() < 64 ? String(value.value.integer) : parameter.value;
        break;
    default:
        text = parameter.value;
    }
    return tclListItem(name + "=" + text) + " ";
}

class TclNetlistWriter
{
public:
    TclNetlistWriter(QuildaApi* api, SafeOutputFile& out) : m_api(api), m_out(out), m_file(out.stream()), m_nets(api) {}

    void write()
    {
        materializeIdleInputsUnlessPlain(m_api);
        write_box_head(m_file, "#", "##    Type          Tcl netlist", nullptr);
        netlist_stats_write_stamp(m_api, m_file, "#");
        write_box_tail(m_file, "#", "##        Tcl netlist.", nullptr);
        writePortLists();
        writeIoSections();
        netlist_write_Macro();
        netlist_write_LUTs();
        netlist_write_IPs();
    }

private:
    QuildaApi* m_api;
    SafeOutputFile& m_out;
    FILE* m_file;
    String m_ioCommand; // found on the first IO line
    NetNames m_nets;
    String m_pins, m_item; // work buffers of elementLine and netlist_write_ioData
    String m_line;
    std::string m_name;
    std::string m_idleName;

    struct IdleCut
    {
        bool built = false;
        IdleLine line; // not usable: made field by field
    };

    static void progress(const char* text)
    {
        reportDebug("%s", text);
    }

    bool countsAsClock(const CellPort* port) const
    {
        return port->role == CellPort::CLOCK || (port->role == CellPort::SET && m_api->setsAsClocks) ||
               (port->role == CellPort::RESET && m_api->resetsAsClocks);
    }

    // The list item of each idle bus's bits: "bus[index] " made from a cut
    // line where the bus name needs no quoting, else field by field.
    std::vector<IdleCut> m_idleItems;

    void appendIdleItems(String& items, std::size_t bus, const std::int32_t* indexes, std::size_t count)
    {
        const IdleInputBus& data = m_api->idleInputs.buses[bus];
        if (m_idleItems.size() <= bus)
            m_idleItems.resize(bus + 1);
        IdleCut& cut = m_idleItems[bus];
        if (!cut.built) {
            cut.built = true;
            const std::string sample = bitName(data.bus, data.prototype);
            if (tclListItem(String(sample)) == sample)
                cut.line.cut(sample + " ", data.prototype, 1);
        }
        if (cut.line.usable()) {
            cut.line.append(items, indexes, count);
            return;
        }
        for (std::size_t k = 0; k < count; ++k) {
            m_idleName = bitName(data.bus, indexes[k]);
            appendTclListItem(items, m_idleName);
            items += ' ';
        }
    }

    // The port lists, in the order they are written.
    struct PortList
    {
        const char* progressText;
        const char* section;
        const char* variable;
    };
    static constexpr PortList portLists[] = {
        {"Writing netlist inputs list ---> ", "#INPUT LIST", "zk_input"},
        {"Writing netlist outputs list ---> ", "#OUTPUT LIST", "zk_output"},
        {"Writing netlist inouts list ---> ", "#INOUTS LIST", "zk_inout"},
        {"Writing netlist clocks list ---> ", "#CLOCK LIST", "zk_clock"},
        {"Writing netlist out clocks list ---> ", "#CLOCK OUT LIST", "zk_clock_out"},
    };
    static constexpr std::size_t portListCount = sizeof portLists / sizeof portLists[0];

    // Whether the port is in list `list` (a port can be in two: an input
    // set counted as a clock).
    bool inPortList(std::size_t list, const CellPort* p) const
    {
        switch (list) {
        case 0:
            return p->direction == CellPort::INPUT && p->role != CellPort::CLOCK;
        case 1:
            return p->direction == CellPort::OUTPUT && p->role != CellPort::CLOCK;
        case 2:
            return p->direction == CellPort::INOUT;
        case 3:
            return p->direction == CellPort::INPUT && countsAsClock(p);
        default:
            return p->direction == CellPort::OUTPUT && countsAsClock(p);
        }
    }

    // All lists are gathered in one walk over the ports, then written.
    void writePortLists()
    {
        std::vector<String> items(portListCount, String(" "));
        forEachPortOrIdleRun(m_api->idleInputs, m_api->modulePorts->head,
                             [&](const CellPort* port, long bus, const std::int32_t* indexes, std::size_t count) {
            for (std::size_t list = 0; list < portListCount; ++list) {
                if (!inPortList(list, port))
                    continue;
                if (bus < 0)
                    items[list] += tclListItem(m_nets(port->name)) + " ";
                else // idle bits: plain names that no other net's written form takes
                    appendIdleItems(items[list], static_cast<std::size_t>(bus), indexes, count);
            }
        });
        String line;
        for (std::size_t list = 0; list < portListCount; ++list) {
            progress(portLists[list].progressText);
            if (items[list].size() > 1) {
                line.assign("\n").append(portLists[list].section).append("\nset ");
                line.append(portLists[list].variable).append(" ");
                appendTclBraced(line, items[list]);
                line += '\n';
                std::fwrite(line.data(), 1, line.size(), m_file);
            }
            String().swap(items[list]);
            progress("[OK]\n");
        }
    }

    // zk_inst, or in IO-procedure mode 1 zk_io, which the interpreter must
    // know; without it the run ends and no netlist file is left.
    const String& ioCommand()
    {
        if (!m_ioCommand.empty())
            return m_ioCommand;
        if (m_api->ioProcMode != 1) {
            m_ioCommand = "zk_inst";
            return m_ioCommand;
        }
        Tcl_Interp* interp = m_api->interp;
        if (interp && Tcl_Eval(interp, "info procs zk_io") == TCL_OK &&
            String(Tcl_GetStringResult(interp)).contains(String("zk_io"))) {
            m_ioCommand = "zk_io";
            return m_ioCommand;
        }
        m_out.discard();
        fatalError(m_api, "Error: 'zk_io' procedure not found.\n");
    }

    // An idle input bit written as its bus's prototype IO cell with the index changed.
    struct IdleBit
    {
        std::int32_t prototype;
        std::int32_t index;
    };

    void appendIoPin(String& pins, const CellPort* pin, const IdleBit* idle)
    {
        if (!idle || !pin->wireName) {
            appendPinItem(pins, m_item, pin, "", m_nets);
            return;
        }
        NetNames::legalOf(pin->name ? pin->name : "", m_item);
        m_item += '=';
        substituteBitIndex(pin->wireName, idle->prototype, idle->index, m_idleName);
        m_item += m_idleName;
        appendTclListItem(pins, m_item);
    }

    void netlist_write_ioData(const CellInstance& io, unsigned direction, unsigned role, const IdleBit* idle = nullptr)
    {
        ioLine(io, direction, role, idle);
        std::fwrite(m_line.data(), 1, m_line.size(), m_file);
    }

    // The line of an IO cell, in m_line.
    void ioLine(const CellInstance& io, unsigned direction, unsigned role, const IdleBit* idle)
    {
        String& pins = m_pins;
        pins.clear();
        for (const CellPort* pin = io.inputs->head; pin; pin = pin->next) {
            appendIoPin(pins, pin, idle);
            pins += ' ';
        }
        for (const CellPort* pin = io.outputs->head; pin; pin = pin->next) {
            if (pin != io.outputs->head)
                pins += ' ';
            appendIoPin(pins, pin, idle);
        }
        const char* flags = "{inout_io=1}";
        if (role == CellPort::CLOCK && direction == CellPort::INPUT)
            flags = "{clk_inp_io=1}";
        else if (role == CellPort::CLOCK && direction == CellPort::OUTPUT)
            flags = "{clk_out_io=1}";
        else if (role != CellPort::CLOCK && direction == CellPort::INPUT)
            flags = "{inp_io=1}";
        else if (role != CellPort::CLOCK && direction == CellPort::OUTPUT)
            flags = "{out_io=1}";
        String& line = m_line;
        line.assign(ioCommand());
        line += ' ';
        if (idle) {
            substituteBitIndex(io.name, idle->prototype, idle->index, m_idleName);
            appendTclBraced(line, NetNames::legalOf(m_idleName, m_name));
        } else {
            appendTclBraced(line, NetNames::legalOf(io.name, m_name));
        }
        line += ' ';
        appendTclWord(line, io.type);
        line += ' ';
        appendTclBraced(line, pins);
        line += ' ';
        line += flags;
        line += '\n';
    }

    // The line of an idle bit: its prototype's line cut around the
    // prototype's "[index]" (in the cell name and the nets), the bit's index
    // put in the cuts. Where the cuts are not exactly those, the bit's line
    // is made field by field.
    std::vector<IdleCut> m_idleLines;

    // The lines of a run of one bus's idle bits.
    void writeIdleIoData(std::size_t bus, const CellInstance& prototype, unsigned role, std::int32_t prototypeIndex,
                         const std::int32_t* indexes, std::size_t count)
    {
        if (m_idleLines.size() <= bus)
            m_idleLines.resize(bus + 1);
        IdleCut& cut = m_idleLines[bus];
        if (!cut.built) {
            cut.built = true;
            const std::string index = "[" + std::to_string(prototypeIndex) + "]";
            std::size_t expected = 1;
            for (const clist_io* pins : {prototype.inputs, prototype.outputs}) {
                for (const CellPort* pin = pins->head; pin; pin = pin->next)
                    expected += pin->wireName && std::strstr(pin->wireName, index.c_str()) ? 1 : 0;
            }
            const IdleBit own{prototypeIndex, prototypeIndex};
            ioLine(prototype, prototype.direction, role, &own);
            cut.line.cut(m_line, prototypeIndex, expected);
        }
        if (!cut.line.usable()) {
            flushIdle();
            for (std::size_t k = 0; k < count; ++k) {
                const IdleBit bit{prototypeIndex, indexes[k]};
                netlist_write_ioData(prototype, prototype.direction, role, &bit);
            }
            return;
        }
        cut.line.append(m_idleOut, indexes, count);
        if (m_idleOut.size() >= (1u << 18))
            flushIdle();
    }

    // Idle bits' lines are gathered and written in blocks.
    std::string m_idleOut;
    void flushIdle()
    {
        std::fwrite(m_idleOut.data(), 1, m_idleOut.size(), m_file);
        m_idleOut.clear();
    }

    template <typename Take>
    void ioSection(const char* progressText, const char* section, Take take, bool clocks)
    {
        progress(progressText);
        bool headed = false;
        // Idle input bits go where their names sort among the IO cells.
        const std::vector<const CellInstance*> prototypes = idleInputPrototypes(m_api);
        IdleIoCursor idle(m_api->idleInputs, prototypes);
        const auto writeIdleBefore = [&](const CellInstance* io) {
            const std::string_view name = io ? std::string_view(io->name) : std::string_view();
            idle.takeRunsBefore(io ? &name : nullptr,
                                [&](std::size_t bus, const std::int32_t* indexes, std::size_t count) {
                const CellInstance& prototype = *prototypes[bus];
                if (!take(prototype))
                    return;
                if (!headed)
                    std::fprintf(m_file, "\n%s\n", section);
                headed = true;
                writeIdleIoData(bus, prototype, clocks ? unsigned(prototype.role) : unsigned(CellPort::DATA),
                                m_api->idleInputs.buses[bus].prototype, indexes, count);
            });
            flushIdle();
        };
        for (const CellInstance& io : m_api->ioElements) {
            writeIdleBefore(&io);
            if (!take(io))
                continue;
            if (!headed)
                std::fprintf(m_file, "\n%s\n", section);
            headed = true;
            if (clocks)
                netlist_write_ioData(io, io.direction, io.role);
            else
                netlist_write_ioData(io, io.direction, CellPort::DATA);
        }
        writeIdleBefore(nullptr);
        progress("[OK]\n");
    }

    void writeIoSections()
    {
        auto notClock = [](const CellInstance& io, unsigned direction) {
            return io.direction == direction && io.role != CellPort::CLOCK;
        };
        ioSection("Writing netlist input IOs list ---> ", "#INPUT IOs",
                  [&](const CellInstance& io) { return notClock(io, CellPort::INPUT); }, false);
        ioSection("Writing netlist output IOs list ---> ", "#OUTPUT IOs",
                  [&](const CellInstance& io) { return notClock(io, CellPort::OUTPUT); }, false);
        ioSection("Writing netlist inout IOs list ---> ", "#INOUT IOs",
                  [&](const CellInstance& io) { return notClock(io, CellPort::INOUT); }, false);
        ioSection("Writing netlist clock IOs list ---> ", "#CLOCK IOs",
                  [&](const CellInstance& io) { return io.role == CellPort::CLOCK; }, true);
    }

    void elementLine(const char* command, const CellInstance& e)
    {
        String& pins = m_pins;
        pins.assign(" ");
        for (const CellPort* pin = e.inputs->tail; pin; pin = pin->prev) {
            appendPinItem(pins, m_item, pin, "GND", m_nets);
            pins += ' ';
        }
        for (const CellPort* pin = e.outputs->tail; pin; pin = pin->prev) {
            appendPinItem(pins, m_item, pin, "XXX", m_nets);
            pins += ' ';
        }
        String& line = m_line;
        line.assign(command);
        line += ' ';
        appendTclBraced(line, NetNames::legalOf(e.name.c_str(), m_name));
        line += ' ';
        appendTclWord(line, e.type);
        line += ' ';
        appendTclBraced(line, pins);
        if (!e.pins.empty()) {
            String parameters(" ");
            for (const Variable<String>& parameter : e.pins)
                parameters += parameterItem(parameter, m_api->unknownBits);
            line += ' ';
            appendTclBraced(line, parameters);
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), m_file);
    }

    template <typename Take>
    void elementSection(const CellInstanceList& list, const char* section, const char* command, Take take)
    {
        bool headed = false;
        for (const CellInstance& e : list) {
            reportDebug("\tLUT: %s ---> ", e.name.c_str());
            if (!take(e))
                continue;
            if (!headed)
                std::fprintf(m_file, "\n%s\n", section);
            headed = true;
            elementLine(command, e);
            progress("[OK]\n");
        }
    }

    void netlist_write_Macro()
    {
        progress("Writing netlist LUTs...\n");
        elementSection(m_api->macros, "#MACROs", "zk_inst",
                       [](const CellInstance& e) { return e.kind == CellInstance::MACRO; });
        progress("Writing netlist LUTs is successful.\n");
    }

    void netlist_write_LUTs()
    {
        progress("Writing netlist LUTs...\n");
        elementSection(m_api->elements, "#LUTs", "zk_inst", [](const CellInstance& e) {
            return e.kind == CellInstance::LE || e.kind == CellInstance::BLACK_BOX;
        });
        progress("Writing netlist LUTs is successful.\n");
    }

    void netlist_write_IPs()
    {
        progress("Writing netlist IPs...\n");
        elementSection(m_api->elements, "#IPs", "zk_ip",
                       [](const CellInstance& e) { return e.kind == CellInstance::IP; });
        progress("Writing netlist IPs is successful.\n");
    }
};

} // namespace

int QuildaApi::make_netlist(const String& file)
{
    debugLine("TCL netlist generating...");
    const int result = SafeOutputFile::writeFile(file, "File name is empty!",
                                                 [this](SafeOutputFile& out) { TclNetlistWriter(this, out).write(); });
    if (result != SafeOutputFile::Written)
        return result;
    reportDebug("Info:: TCL netlist generating is successful: %s\n", file.c_str());
    return 0;
}

int flowMakeNetlist(QuildaApi& api, const String& file)
{
    return api.make_netlist(file);
}

void writeTclNetlist(QuildaApi& api, SafeOutputFile& out)
{
    TclNetlistWriter(&api, out).write();
}

int flowMakeZkFiles(QuildaApi& api, const String& libraryFile, const String& netlistFile)
{
    if (libraryFile.empty()) {
        reportError("Error: File name is empty!\n");
        return 1;
    }
    if (netlistFile.empty()) {
        reportError("File name is empty!\n");
        return 2;
    }
    SafeOutputFile library(libraryFile);
    if (library.stream())
        writeTclLibrary(api, library);
    if (!library.complete()) {
        library.reportFailure();
        return 1;
    }
    SafeOutputFile netlist(netlistFile);
    if (netlist.stream())
        writeTclNetlist(api, netlist);
    std::size_t failed = 0;
    switch (SafeOutputFile::commitAll({&library, &netlist}, &failed)) {
    case SafeOutputFile::Written:
        return 0;
    case SafeOutputFile::NotSynced:
        return 4;
    case SafeOutputFile::Failed:
        break;
    }
    return failed == 0 ? 1 : library.inPlace() ? 3 : 2;
}
