#pragma once

#include <initializer_list>
#include <list>
#include <set>
#include <utility>

// A doubly linked list (element addresses stay valid while other elements
// come and go) that is also a polymorphic object with one virtual operation,
// print(), whose body does nothing. The destructor is not virtual.
template <typename T>
class List : public std::list<T>
{
public:
    using std::list<T>::list;
    List() = default;
    List(const List&) = default;
    List(List&&) = default;
    List(const std::list<T>& other) : std::list<T>(other) {}
    List(std::list<T>&& other) : std::list<T>(std::move(other)) {}
    List(std::initializer_list<T> items) : std::list<T>(items) {}
    List& operator=(const List&) = default;
    List& operator=(List&&) = default;

    virtual void print() const {}

    // Replaces the content by its distinct values in ascending order.
    void removeDuplicates()
    {
        std::set<T> distinct(this->begin(), this->end());
        this->assign(distinct.begin(), distinct.end());
    }
};
