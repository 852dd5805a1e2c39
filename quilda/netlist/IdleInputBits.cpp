/*
 * Answers name queries on packed input bus bits and produces their cell names and lines without
 * building objects for them. orderByName has to fill byName before an IdleIoCursor is built, since
 * the cursor treats a bus with an empty byName as finished. The cursor keeps one current name per
 * bus and pick chooses the smallest, so the buses come out merged by name. IdleLine cuts a
 * prototype's line once; append then fills in the indexes, and may be called only after a cut that
 * returned true.
 */
#include "IdleInputBits.h"

#include <charconv>
#include <cstring>

#include "CellInstance.h"

std::uint32_t IdleInputBits::count() const
{
    std::uint32_t n = 0;
    for (const IdleInputBus& bus : buses)
        n += bus.packedCount;
    return n;
}

const IdleInputBus* IdleInputBits::find(std::string_view bus) const
{
    for (const IdleInputBus& b : buses) {
        if (b.bus == bus)
            return &b;
    }
    return nullptr;
}

// The order of "...[index]..." names as text: a digit sorts before ']', so
// the longer numbers of a prefix come before it.
void IdleInputBus::orderByName()
{
    byName.clear();
    byName.reserve(packedCount);
    // Held in 64 bits so that value * 10 + d below cannot overflow near the top of the index
    // range.
    const std::int64_t high = low + static_cast<std::int64_t>(packed.size()) - 1;
    // Visits the numbers that extend value before value itself. With low 0 and high 12 the order
    // is 0, 10, 11, 12, 1, 2 and on to 9; 0 has no extensions because names carry no leading
    // zeros. Numbers below low are walked too, as their extensions may lie in range.
    auto visit = [&](auto&& self, std::int64_t value) -> void {
        if (value != 0) {
            for (int d = 0; d < 10 && value * 10 + d <= high; ++d)
                self(self, value * 10 + d);
        }
        if (isPacked(value))
            byName.push_back(static_cast<std::int32_t>(value));
    };
    for (int d = 0; d < 10 && d <= high; ++d)
        visit(visit, d);
}

bool splitBitName(std::string_view name, std::string_view& bus, std::int32_t& index)
{
    if (name.size() < 4 || name.back() != ']')
        return false;
    const std::size_t open = name.rfind('[');
    if (open == std::string_view::npos || open == 0)
        return false;
    const std::string_view digits = name.substr(open + 1, name.size() - open - 2);
    // Leading zeros are refused so that bitName gives back the same text: d[03] would otherwise
    // pass as index 3 and return as d[3].
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0'))
        return false;
    // Numbers beyond 32 bits and trailing text are refused. For d[1x] index is already 1 when
    // false is returned, so it counts only on true.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (error != std::errc() || end != digits.data() + digits.size())
        return false;
    bus = name.substr(0, open);
    return true;
}

std::string bitName(std::string_view bus, std::int32_t index)
{
    std::string name(bus);
    name += '[';
    name += std::to_string(index);
    name += ']';
    return name;
}

bool IdleInputBits::holdsName(std::string_view name, std::string_view prefix) const
{
    std::string_view bus;
    std::int32_t index = 0;
    // The prefix test comes first because substr past the end of a shorter name would throw.
    if (name.substr(0, prefix.size()) != prefix || !splitBitName(name.substr(prefix.size()), bus, index))
        return false;
    const IdleInputBus* found = find(bus);
    return found && found->isPacked(index);
}

void substituteBitIndex(std::string_view text, std::int32_t from, std::int32_t to, std::string& out)
{
    char old[16];
    old[0] = '[';
    char* end = std::to_chars(old + 1, old + sizeof old - 1, from).ptr;
    *end++ = ']';
    // The last match is replaced: u[3]_d[3] from 3 to 12 gives u[3]_d[12]. text must not view out,
    // which is overwritten before the tail of text is read.
    const std::size_t at = text.rfind(std::string_view(old, static_cast<std::size_t>(end - old)));
    out.assign(text.substr(0, at == std::string_view::npos ? text.size() : at));
    if (at == std::string_view::npos)
        return;
    char index[16];
    out += '[';
    out.append(index, std::to_chars(index, index + sizeof index, to).ptr);
    out += ']';
    out.append(text.substr(at + static_cast<std::size_t>(end - old)));
}

IdleIoCursor::IdleIoCursor(const IdleInputBits& idle, std::vector<const CellInstance*> prototypes)
    : m_idle(idle), m_prototypes(std::move(prototypes)), m_positions(idle.buses.size(), 0),
      m_heads(idle.buses.size()), m_lengths(idle.buses.size(), 0), m_around(idle.buses.size())
{
    std::string marked;
    for (std::size_t b = 0; b < m_idle.buses.size(); ++b) {
        const IdleInputBus& bus = m_idle.buses[b];
        // -1 never stands in a name: it marks where the index goes.
        substituteBitIndex(m_prototypes[b]->name, bus.prototype, -1, marked);
        const std::size_t at = marked.rfind("[-1]");
        // The brackets stay with the two halves: io_d[-1]x gives io_d[ and ]x.
        m_around[b] = {marked.substr(0, at + 1), marked.substr(at + 3)};
        if (!bus.byName.empty())
            head(b);
    }
    pick();
}

void IdleIoCursor::head(std::size_t bus)
{
    // The buffer holds the text before the index for good; the index and
    // the rest are written after it.
    std::string& name = m_heads[bus];
    const std::string& before = m_around[bus].first;
    const std::string& after = m_around[bus].second;
    if (name.size() != before.size() + 16 + after.size()) {
        name.assign(before);
        name.resize(before.size() + 16 + after.size());
    }
    char* at = name.data() + before.size();
    at = std::to_chars(at, at + 16, m_idle.buses[bus].byName[m_positions[bus]]).ptr;
    std::memcpy(at, after.data(), after.size());
    // The buffer keeps its full size, so only the first m_lengths[bus] bytes are the name.
    m_lengths[bus] = static_cast<std::size_t>(at - name.data()) + after.size();
}

std::int32_t IdleIoCursor::index() const
{
    return m_idle.buses[bus()].byName[m_positions[bus()]];
}

void IdleIoCursor::pick()
{
    m_current = -1;
    for (std::size_t b = 0; b < m_idle.buses.size(); ++b) {
        if (m_positions[b] >= m_idle.buses[b].byName.size())
            continue;
        // The comparison is strict, so between equal names the lower bus number wins.
        if (m_current < 0 || std::string_view(m_heads[b].data(), m_lengths[b]) < name())
            m_current = static_cast<long>(b);
    }
}

std::size_t IdleIoCursor::boundOf(std::size_t bus, std::string_view limit)
{
    const std::vector<std::int32_t>& byName = m_idle.buses[bus].byName;
    const auto& [before, after] = m_around[bus];
    std::size_t low = m_positions[bus], high = byName.size();
    char digits[16];
    // A binary search works here because byName follows the order of the full names: the text
    // before the index is shared and ']' follows each number. The result is byName.size() when all
    // remaining names sort before limit.
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        m_probe.assign(before);
        m_probe.append(digits, std::to_chars(digits, digits + sizeof digits, byName[middle]).ptr);
        m_probe.append(after);
        if (std::string_view(m_probe) < limit)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void IdleIoCursor::moveTo(std::size_t bus, std::size_t position)
{
    m_positions[bus] = position;
    if (position < m_idle.buses[bus].byName.size())
        head(bus);
    pick();
}

void IdleIoCursor::next()
{
    const std::size_t b = bus();
    const IdleInputBus& data = m_idle.buses[b];
    if (++m_positions[b] < data.byName.size())
        head(b);
    pick();
}

void IdleLine::split(std::string_view line, std::int32_t prototype)
{
    m_text.clear();
    m_ends.clear();
    const std::string index = "[" + std::to_string(prototype) + "]";
    std::size_t from = 0; // the current piece
    // With prototype 3, the line x a[3] b[3]; is stored as x a[ then ] b[ then ]; and m_ends is 4,
    // 8, 10: one more end than there are cuts.
    for (std::size_t hit, search = 0; (hit = line.find(index, search)) != std::string_view::npos;
         search = hit + index.size()) {
        m_text.append(line.substr(from, hit + 1 - from)); // through '['
        m_ends.push_back(m_text.size());
        from = hit + index.size() - 1; // from ']'
    }
    m_text.append(line.substr(from));
    m_ends.push_back(m_text.size());
    m_text.append(slack, '\0');
}

bool IdleLine::cut(std::string_view line, std::int32_t prototype, std::size_t expected)
{
    split(line, prototype);
    if (m_ends.size() != expected + 1)
        m_ends.clear();
    return usable();
}

bool IdleLine::cut(std::string_view line, std::int32_t prototype, std::string_view sample, std::int32_t index)
{
    split(line, prototype);
    std::string made;
    append(made, index);
    // Without a cut every bit would get the same line. The sample catches a [3] that is not the
    // bit's index: for a[3]=b[3] and bit 5, a sample of a[5]=b[3] differs from the made a[5]=b[5].
    if (m_ends.size() < 2 || made != sample)
        m_ends.clear();
    return usable();
}

namespace {

// Copies n bytes in blocks of 16: up to 15 bytes more are read and written.
inline char* copyBlocks(char* to, const char* from, std::size_t n)
{
    for (std::size_t k = 0; k < n; k += 16)
        std::memcpy(to + k, from + k, 16);
    return to + n;
}

} // namespace

void IdleLine::append(std::string& out, const std::int32_t* indexes, std::size_t count) const
{
    // Each line at most the pieces and an 11-character number in each cut;
    // the buffer has room for the blocks' overrun.
    const std::size_t pieces = m_ends.size();
    // With 10 bytes of text in 3 pieces a line takes at most 10 + 11 * 2 = 32 bytes, so two lines
    // reserve 64 plus the slack.
    const std::size_t longest = m_text.size() - slack + 11 * (pieces - 1);
    const std::size_t start = out.size();
    out.resize(start + longest * count + slack);
    char* to = out.data() + start;
    char digits[16] = {};
    for (std::size_t bit = 0; bit < count; ++bit) {
        const std::size_t length =
            static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, indexes[bit]).ptr - digits);
        to = copyBlocks(to, m_text.data(), m_ends[0]);
        for (std::size_t k = 1; k < pieces; ++k) {
            // All 16 bytes are copied but only length of them count; the next piece overwrites the
            // rest.
            std::memcpy(to, digits, 16);
            to += length;
            to = copyBlocks(to, m_text.data() + m_ends[k - 1], m_ends[k] - m_ends[k - 1]);
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}
