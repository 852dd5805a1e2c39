#include "FlagList.h"

namespace {

// Lists this long are searched through their index.
constexpr std::size_t indexFrom = 64;

} // namespace

FlagList::FlagList(const FlagList& other) : m_items(other.m_items)
{
    resetIndex();
}

FlagList& FlagList::operator=(const FlagList& other)
{
    if (this != &other) {
        m_items = other.m_items;
        resetIndex();
    }
    return *this;
}

std::ptrdiff_t FlagList::position(FlagName name) const
{
    if (m_index) {
        auto it = m_index->find(name.id());
        return it == m_index->end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
    }
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].name == name)
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

Flag* FlagList::getByName(FlagName name)
{
    const std::ptrdiff_t at = position(name);
    return at < 0 ? nullptr : &m_items[static_cast<std::size_t>(at)];
}

const Flag* FlagList::getByName(FlagName name) const
{
    const std::ptrdiff_t at = position(name);
    return at < 0 ? nullptr : &m_items[static_cast<std::size_t>(at)];
}

Flag* FlagList::getByName(const String& name)
{
    FlagName interned;
    return FlagName::find(name, interned) ? getByName(interned) : nullptr;
}

const Flag* FlagList::getByName(const String& name) const
{
    FlagName interned;
    return FlagName::find(name, interned) ? getByName(interned) : nullptr;
}

void FlagList::add(FlagName name, bool value)
{
    if (Flag* flag = getByName(name)) {
        flag->value = value;
        return;
    }
    // Small steps at first: most lists stay short, and a LUT's stops at 16.
    if (m_items.size() == m_items.capacity())
        m_items.reserve(m_items.size() < 4 ? 4 : m_items.size() * 2);
    m_items.emplace_back(name, value);
    if (m_index)
        m_index->emplace(name.id(), static_cast<std::uint32_t>(m_items.size() - 1));
    else if (m_items.size() >= indexFrom)
        resetIndex();
}

void FlagList::append(const FlagList& other)
{
    if (&other == this)
        return;
    for (const Flag& flag : other) {
        if (!getByName(flag.name))
            add(flag.name, flag.value);
    }
}

void FlagList::removeByName(const String& name)
{
    FlagName interned;
    if (!FlagName::find(name, interned))
        return;
    const std::ptrdiff_t at = position(interned);
    if (at < 0)
        return;
    m_items.erase(m_items.begin() + at);
    resetIndex();
}

void FlagList::clear()
{
    m_items.clear();
    m_index.reset();
}

void FlagList::resetIndex()
{
    m_index.reset();
    if (m_items.size() < indexFrom)
        return;
    m_index = std::make_unique<Index>();
    m_index->reserve(m_items.size());
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_index->emplace(m_items[i].name.id(), static_cast<std::uint32_t>(i));
}
