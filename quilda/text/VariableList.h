#pragma once

#include <string>
#include <unordered_map>

#include "List.h"
#include "Variable.h"

// An ordered list of named values with an index from name to element.
// Names are unique through add/setValueOrCreate/append. Copies and moves
// build an index of their own, so lookups always hit the list's own
// elements; after editing the list through the std::list operations, call
// resetMap().
template <typename T>
class VariableList : public List<Variable<T>>
{
    using Base = List<Variable<T>>;

public:
    VariableList() = default;
    VariableList(const VariableList& other) : Base(other) { resetMap(); }
    VariableList(VariableList&& other) : Base(std::move(other))
    {
        resetMap();
        other.resetMap();
    }
    VariableList& operator=(const VariableList& other)
    {
        if (this != &other) {
            Base::operator=(other);
            resetMap();
        }
        return *this;
    }
    VariableList& operator=(VariableList&& other)
    {
        if (this != &other) {
            Base::operator=(std::move(other));
            resetMap();
            other.resetMap();
        }
        return *this;
    }

    Variable<T>* getByName(const String& name)
    {
        auto it = m_index.find(name);
        return it == m_index.end() ? nullptr : it->second;
    }
    const Variable<T>* getByName(const String& name) const { return getByNameC(name); }
    const Variable<T>* getByNameC(const String& name) const
    {
        auto it = m_index.find(name);
        return it == m_index.end() ? nullptr : it->second;
    }

    // Replaces the value of the named variable, or appends a new one.
    void add(const String& name, const T& value)
    {
        if (Variable<T>* v = getByName(name)) {
            v->value = value;
            return;
        }
        this->emplace_back(name, value);
        m_index.emplace(name, &this->back());
    }
    void setValueOrCreate(const String& name, const T& value) { add(name, value); }

    // Appends copies of the other list's variables whose names are missing.
    void append(const VariableList& other)
    {
        if (&other == this)
            return;
        for (const Variable<T>& v : other) {
            if (m_index.count(v.name))
                continue;
            this->push_back(v);
            m_index.emplace(v.name, &this->back());
        }
    }

    // Drops the name from the index and every element equal to its variable.
    void removeByName(const String& name)
    {
        auto it = m_index.find(name);
        if (it == m_index.end())
            return;
        const Variable<T> removed = *it->second;
        m_index.erase(it);
        this->remove(removed);
    }

    // Indexes every element in list order; the first of a name wins.
    void resetMap()
    {
        m_index.clear();
        for (Variable<T>& v : *this)
            m_index.emplace(v.name, &v);
    }

    void clear()
    {
        Base::clear();
        m_index.clear();
    }

private:
    std::unordered_map<std::string, Variable<T>*> m_index;
};
