#pragma once

// A member that most objects leave empty, held behind one pointer: nothing
// is allocated until the object is changed through it. It reads like the
// value it holds (the calls below, and conversion to a reference); while
// empty, reading gives one shared empty value. Copies are deep.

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

    // The value, made when missing.
    T& get()
    {
        if (!m_value)
            m_value = std::make_unique<T>();
        return *m_value;
    }
    const T& get() const { return m_value ? *m_value : emptyValue(); }
    operator T&() { return get(); }
    operator const T&() const { return get(); }
    bool held() const { return m_value != nullptr; }

    // Reading.
    bool empty() const { return !m_value || m_value->empty(); }
    auto size() const { return get().size(); }
    auto begin() { return get().begin(); }
    auto end() { return get().end(); }
    auto begin() const { return get().begin(); }
    auto end() const { return get().end(); }
    auto rbegin() { return get().rbegin(); }
    auto rend() { return get().rend(); }
    auto rbegin() const { return get().rbegin(); }
    auto rend() const { return get().rend(); }
    decltype(auto) front() { return get().front(); }
    decltype(auto) back() { return get().back(); }
    decltype(auto) front() const { return get().front(); }
    decltype(auto) back() const { return get().back(); }
    template <typename K>
    decltype(auto) operator[](const K& key)
    {
        return get()[key];
    }
    template <typename K>
    decltype(auto) operator[](const K& key) const
    {
        return get()[key];
    }

    // Every other call goes to the value: x.call(&T::member, args...) is not
    // needed; the forwarding members below cover the lists held so.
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

    std::unique_ptr<T> m_value;
};
