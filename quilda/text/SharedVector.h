#pragma once

// A vector that its copies share: copying takes a reference, and the items
// go with the last copy. Reading walks the shared items; every non-const
// access that may change an item first gives this copy items of its own
// (copy on write), so a change never reaches the other copies. The empty
// vector holds nothing. The count is not atomic: copies stay on one thread.
// A SharedVectorPool lets equal vectors made apart share one block.

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

template <typename T>
class SharedVector
{
public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    SharedVector() = default;
    SharedVector(const SharedVector& other) noexcept : m_block(other.m_block)
    {
        if (m_block)
            ++m_block->references;
    }
    SharedVector(SharedVector&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    SharedVector& operator=(const SharedVector& other) noexcept
    {
        SharedVector(other).swap(*this);
        return *this;
    }
    SharedVector& operator=(SharedVector&& other) noexcept
    {
        SharedVector(std::move(other)).swap(*this);
        return *this;
    }
    ~SharedVector() { release(); }

    bool empty() const { return size() == 0; }
    std::size_t size() const { return m_block ? m_block->items.size() : 0; }

    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }
    const T& front() const { return items().front(); }
    const T& back() const { return items().back(); }
    const T& operator[](std::size_t i) const { return items()[i]; }

    // Changing: this copy's own items first.
    iterator begin() { return edit().begin(); }
    iterator end() { return edit().end(); }
    T& front() { return edit().front(); }
    T& back() { return edit().back(); }
    T& operator[](std::size_t i) { return edit()[i]; }
    template <typename... A>
    T& emplace_back(A&&... a)
    {
        return edit().emplace_back(std::forward<A>(a)...);
    }
    void push_back(const T& item) { edit().push_back(item); }
    void push_back(T&& item) { edit().push_back(std::move(item)); }
    iterator erase(const_iterator at)
    {
        // An iterator of the shared items points into this copy's own ones
        // only after edit(); take its position first.
        const auto position = at - items().begin();
        std::vector<T>& own = edit();
        return own.erase(own.begin() + position);
    }
    void clear() { release(); }

    // The items to change, this copy's own.
    std::vector<T>& edit()
    {
        if (!m_block) {
            m_block = new Block{1, {}};
        } else if (m_block->references > 1) {
            Block* own = new Block{1, m_block->items};
            release();
            m_block = own;
        }
        return m_block->items;
    }
    const std::vector<T>& items() const { return m_block ? m_block->items : emptyItems(); }
    // Copies sharing these items (0 for the empty vector that holds nothing).
    unsigned shares() const { return m_block ? m_block->references : 0; }

    void swap(SharedVector& other) noexcept { std::swap(m_block, other.m_block); }

private:
    struct Block
    {
        unsigned references;
        std::vector<T> items;
    };

    static const std::vector<T>& emptyItems()
    {
        static const std::vector<T>* const empty = new std::vector<T>();
        return *empty;
    }
    void release() noexcept
    {
        if (m_block && --m_block->references == 0)
            delete m_block;
        m_block = nullptr;
    }

    Block* m_block = nullptr;
};

// Vectors made apart under one key share one block through the pool, as
// long as the pool lives (it keeps a copy of each vector it holds).
template <typename Key, typename T>
class SharedVectorPool
{
public:
    // The pool's vector of that key; `make` gives it when there is none yet.
    template <typename Make>
    const SharedVector<T>& share(const Key& key, Make&& make)
    {
        auto found = m_vectors.find(key);
        if (found == m_vectors.end())
            found = m_vectors.emplace(key, make()).first;
        return found->second;
    }
    // Distinct vectors kept.
    std::size_t size() const { return m_vectors.size(); }

private:
    std::map<Key, SharedVector<T>> m_vectors;
};
