#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "List.h"
#include "Variable.h"

// An ordered list of named values, found by name. Names are unique through
// add/setValueOrCreate/append. Short lists (most: the parameter
// blocks of one element) are searched in order; a long one keeps an index
// from name to element. After editing a list through the std::list
// operations, call resetMap().
template <typename T>
class VariableList : public List<Variable<T>>
{
    using Base = List<Variable<T>>;
    using Index = std::unordered_map<std::string, Variable<T>*>;
    static constexpr std::size_t indexFrom = 64;

public:
    VariableList() = default;
    VariableList(const VariableList& other) : Base(other) { resetMap(); }
    // List nodes keep their addresses when moved, and so does the index.
    VariableList(VariableList&& other) noexcept : Base(std::move(other)), m_index(std::move(other.m_index)) {}
    VariableList& operator=(const VariableList& other)
    {
        if (this != &other) {
            Base::operator=(other);
            resetMap();
        }
        return *this;
    }
    VariableList& operator=(VariableList&& other) noexcept
    {
        if (this != &other) {
            Base::operator=(std::move(other));
            m_index = std::move(other.m_index);
            other.m_index.reset();
        }
        return *this;
    }

    Variable<T>* getByName(const String& name) { return find(name); }
    const Variable<T>* getByName(const String& name) const { return find(name); }
    const Variable<T>* getByNameC(const String& name) const { return find(name); }

    // Replaces the value of the named variable, or appends a new one.
    void add(const String& name, const T& value)
    {
        if (Variable<T>* v = getByName(name)) {
            v->value = value;
            return;
        }
        this->emplace_back(name, value);
        entered(this->back());
    }
    void setValueOrCreate(const String& name, const T& value) { add(name, value); }

    // Appends copies of the other list's variables whose names are missing.
    void append(const VariableList& other)
    {
        if (&other == this)
            return;
        for (const Variable<T>& v : other) {
            if (find(v.name))
                continue;
            this->push_back(v);
            entered(this->back());
        }
    }

    // Drops every element equal to the first variable of that name.
    void removeByName(const String& name)
    {
        const Variable<T>* found = find(name);
        if (!found)
            return;
        const Variable<T> removed = *found;
        this->remove(removed);
        resetMap();
    }

    // Indexes a long list in list order; the first of a name wins.
    void resetMap()
    {
        m_index.reset();
        if (this->size() < indexFrom)
            return;
        m_index = std::make_unique<Index>();
        for (Variable<T>& v : *this)
            m_index->emplace(v.name, &v);
    }

    void clear()
    {
        Base::clear();
        m_index.reset();
    }

private:
    Variable<T>* find(const String& name) const
    {
        if (m_index) {
            auto it = m_index->find(name);
            return it == m_index->end() ? nullptr : it->second;
        }
        for (const Variable<T>& v : *this) {
            if (v.name == name)
                return const_cast<Variable<T>*>(&v);
        }
        return nullptr;
    }
    void entered(Variable<T>& v)
    {
        if (m_index)
            m_index->emplace(v.name, &v);
        else if (this->size() >= indexFrom)
            resetMap();
    }

    std::unique_ptr<Index> m_index;
};
