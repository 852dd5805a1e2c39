#pragma once

// Shared operations of Quilda's plain doubly linked lists (clist_pchar,
// clist_io): a list record {count, head, tail} over nodes {next, prev}.

#include <cstdint>

namespace clist {

// Lists with a removal counter (clist_io) count every removal and exchange.
template <typename L>
auto noteRemoval(L* list, int) -> decltype(++list->removals, void())
{
    ++list->removals;
}
template <typename L>
void noteRemoval(L*, long)
{
}

template <typename L, typename N>
void linkBack(L* list, N* node)
{
    node->next = nullptr;
    node->prev = list->tail;
    if (list->tail)
        list->tail->next = node;
    else
        list->head = node;
    list->tail = node;
    ++list->count;
}

template <typename L, typename N>
void linkFront(L* list, N* node)
{
    node->prev = nullptr;
    node->next = list->head;
    if (list->head)
        list->head->prev = node;
    else
        list->tail = node;
    list->head = node;
    ++list->count;
}

// Unlinks a node of the list; the node is left without links.
template <typename L, typename N>
void unlink(L* list, N* node)
{
    if (node->prev)
        node->prev->next = node->next;
    else
        list->head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        list->tail = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
    --list->count;
    noteRemoval(list, 0);
}

// Unlinks and returns the given end node (head or tail); null on an empty
// or missing list.
template <typename L, typename N>
N* take(L* list, N* L::*end)
{
    if (!list || !(list->*end))
        return nullptr;
    N* node = list->*end;
    unlink(list, node);
    return node;
}

// The node at a 0-based index: forward from the head in the first half,
// backward from the tail otherwise.
template <typename L>
auto at(const L* list, std::uint32_t index) -> decltype(list->head)
{
    if (!list || index >= list->count)
        return nullptr;
    if (index < list->count / 2) {
        auto node = list->head;
        for (std::uint32_t i = 0; i < index; ++i)
            node = node->next;
        return node;
    }
    auto node = list->tail;
    for (std::uint32_t i = list->count - 1; i > index; --i)
        node = node->prev;
    return node;
}

template <typename L, typename N>
int indexOf(const L* list, const N* node)
{
    if (!list || !node)
        return -1;
    int i = 0;
    for (auto n = list->head; n; n = n->next, ++i) {
        if (n == node)
            return i;
    }
    return -1;
}

// Exchanges the positions of two nodes of the list (neighbours or not).
template <typename L, typename N>
void swapNodes(L* list, N* a, N* b)
{
    if (a == b)
        return;
    noteRemoval(list, 0);
    if (b->next == a) {
        N* t = a;
        a = b;
        b = t;
    }
    N* const oldHead = list->head;
    N* const oldTail = list->tail;
    if (a->next == b) {
        N* p = a->prev;
        N* n = b->next;
        b->prev = p;
        b->next = a;
        a->prev = b;
        a->next = n;
        if (p)
            p->next = b;
        if (n)
            n->prev = a;
    } else {
        N* ap = a->prev;
        N* an = a->next;
        N* bp = b->prev;
        N* bn = b->next;
        a->prev = bp;
        a->next = bn;
        b->prev = ap;
        b->next = an;
        if (ap)
            ap->next = b;
        if (an)
            an->prev = b;
        if (bp)
            bp->next = a;
        if (bn)
            bn->prev = a;
    }
    list->head = oldHead == a ? b : (oldHead == b ? a : oldHead);
    list->tail = oldTail == a ? b : (oldTail == b ? a : oldTail);
}

// Sorts by exchanging neighbours (b, a) where less(a, b), always taking the
// first such pair from the head, until there is none: a stable sort whose
// result does not depend on `less` being transitive. After an exchange only
// the pair in front of it can have become out of order, so the walk resumes
// there instead of at the head.
template <typename L, typename Less>
void sort(L* list, Less less)
{
    auto b = list->head;
    while (b && b->next) {
        auto a = b->next;
        if (less(a, b)) {
            swapNodes(list, b, a);
            b = a->prev ? a->prev : a;
        } else {
            b = a;
        }
    }
}

} // namespace clist
