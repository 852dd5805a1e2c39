#include "FlagName.h"

#include <mutex>
#include <ostream>
#include <string_view>
#include <unordered_set>

namespace {

struct TextHash
{
    std::size_t operator()(const String& text) const { return std::hash<std::string_view>()(text); }
};

// Set nodes keep their addresses while the set grows, so names stay valid.
struct Pool
{
    std::mutex lock;
    std::unordered_set<String, TextHash> texts;
};

// Never destroyed: names held by static objects stay readable at exit.
Pool& pool()
{
    static Pool* const p = new Pool();
    return *p;
}

const String& emptyText()
{
    static const String* const empty = new String();
    return *empty;
}

} // namespace

FlagName::FlagName() : m_text(&emptyText()) {}

FlagName::FlagName(const String& text) : m_text(&emptyText())
{
    if (text.empty())
        return;
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    m_text = &*p.texts.insert(text).first;
}

bool FlagName::find(const String& text, FlagName& name)
{
    if (text.empty()) {
        name = FlagName();
        return true;
    }
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    auto it = p.texts.find(text);
    if (it == p.texts.end())
        return false;
    name.m_text = &*it;
    return true;
}

std::size_t FlagName::poolSize()
{
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.texts.size();
}

std::ostream& operator<<(std::ostream& out, FlagName name)
{
    return out << static_cast<const std::string&>(name.str());
}
