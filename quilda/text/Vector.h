#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

// A growable contiguous array with the same single empty print() as List.
template <typename T>
class Vector : public std::vector<T>
{
public:
    using std::vector<T>::vector;
    Vector() = default;
    Vector(const Vector&) = default;
    Vector(Vector&&) = default;
    Vector(std::initializer_list<T> items) : std::vector<T>(items) {}
    Vector& operator=(const Vector&) = default;
    Vector& operator=(Vector&&) = default;

    virtual void print() const {}
};
