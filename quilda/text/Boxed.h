#pragma once

// A member that most objects leave empty, held behind one pointer: nothing
// is allocated until the object is changed through it. It reads like the
// value it holds (the calls below, and conversion to a const reference);
// while empty, reading and walking give a shared empty value, and get()
// makes the value to change it. Copies are deep.

#include <memory>
#include <utility>

template <typename T>
class Boxed
{
public:
    Boxed() = default;
    Boxed(const Boxed& other) : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr) {}
    Boxed(Boxed&& other) noexcept = default;
    Boxed& operator=(const Boxed& other)
    {
        if (this != &other)
            m_value = other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
        return *this;
    }
    Boxed& operator=(Boxed&& other) noexcept = default;
    Boxed& operator=(const T& value)
    {
        get() = value;
        return *this;
    }
    Boxed& operator=(T&& value)
    {
        get() = std::move(value);
        return *this;
    }

    // The value, made when missing: for changing it.
    T& get()
    {
        if (!m_value)
            m_value = std::make_unique<T>();
        return *m_value;
    }
    // Reading: the value, or the shared empty one.
    const T& get() const { return m_value ? *m_value : emptyValue(); }
    operator const T&() const { return get(); }
    bool held() const { return m_value != nullptr; }

    bool empty() const { return !m_value || m_value->empty(); }
    auto size() const { return get().size(); }
    // Walking a missing value makes nothing: its iterators are those of an
    // empty value that no one changes.
    auto begin() { return walked().begin(); }
    auto end() { return walked().end(); }
    auto begin() const { return get().begin(); }
    auto end() const { return get().end(); }
    auto rbegin() { return walked().rbegin(); }
    auto rend() { return walked().rend(); }
    auto rbegin() const { return get().rbegin(); }
    auto rend() const { return get().rend(); }
    decltype(auto) front() { return walked().front(); }
    decltype(auto) back() { return walked().back(); }
    decltype(auto) front() const { return get().front(); }
    decltype(auto) back() const { return get().back(); }
    template <typename K>
    decltype(auto) operator[](const K& key)
    {
        return walked()[key];
    }
    template <typename K>
    decltype(auto) operator[](const K& key) const
    {
        return get()[key];
    }

    // Lookups make nothing either.
    template <typename... A>
    decltype(auto) getByName(A&&... a)
    {
        return walked().getByName(std::forward<A>(a)...);
    }
    template <typename... A>
    decltype(auto) getByNameC(A&&... a) const
    {
        return get().getByNameC(std::forward<A>(a)...);
    }
    decltype(auto) getCombinational() { return walked().getCombinational(); }

    // Changing.
    template <typename... A>
    decltype(auto) push_back(A&&... a)
    {
        return get().push_back(std::forward<A>(a)...);
    }
    template <typename... A>
    decltype(auto) push_front(A&&... a)
    {
        return get().push_front(std::forward<A>(a)...);
    }
    template <typename... A>
    decltype(auto) emplace_back(A&&... a)
    {
        return get().emplace_back(std::forward<A>(a)...);
    }
    template <typename... A>
    decltype(auto) erase(A&&... a)
    {
        return get().erase(std::forward<A>(a)...);
    }
    template <typename... A>
    decltype(auto) append(A&&... a)
    {
        return get().append(std::forward<A>(a)...);
    }
    template <typename... A>
    decltype(auto) add(A&&... a)
    {
        return get().add(std::forward<A>(a)...);
    }
    void resetMap()
    {
        if (m_value)
            m_value->resetMap();
    }
    void clear()
    {
        if (m_value)
            m_value->clear();
    }

private:
    static const T& emptyValue()
    {
        static const T* const empty = new T();
        return *empty;
    }
    // The value, or an empty one to walk: nothing is ever put into it.
    T& walked()
    {
        static T* const empty = new T();
        return m_value ? *m_value : *empty;
    }

    std::unique_ptr<T> m_value;
};
