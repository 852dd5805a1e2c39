/*
 * Keeps ports in a doubly linked chain, adding to the clist templates the null checks, copying and
 * freeing that CellPort nodes need. Ports enter as copies made here or, through the move and link
 * calls, as the caller's own object; they leave either handed back unlinked or deleted. Lookups by
 * field share two helpers that walk from the head and differ only in returning the port or its
 * position. Swapping and sorting relink nodes rather than exchange contents, so pointers to ports
 * stay valid while positions change, and each exchange is counted in `removals`.
 */
#include "clist_io.h"

#include <cstdio>

#include "QuildaReport.h"
#include "clist_impl.h"
#include "clist_pchar.h"
#include "strUtil.h"

namespace {

bool same(const char* a, const char* b)
{
    return strEqualToString(a, b, 1) != 0;
}

template <typename Pred>
CellPort* firstWhere(const clist_io* list, Pred pred)
{
    if (!list)
        return nullptr;
    for (CellPort* p = list->head; p; p = p->next) {
        if (pred(p))
            return p;
    }
    return nullptr;
}

// Counterpart of firstWhere that yields the 0-based position; -1 when nothing fits or the list is
// missing.
template <typename Pred>
int indexWhere(const clist_io* list, Pred pred)
{
    if (!list)
        return -1;
    int i = 0;
    for (const CellPort* p = list->head; p; p = p->next, ++i) {
        if (pred(p))
            return i;
    }
    return -1;
}

void appendCopies(clist_io* target, const clist_io* source, bool reversed)
{
    if (!target || !source) {
        std::fputs("Error! Empty list has been occured.\n", stderr);
        return;
    }
    // With ports A, B appended to themselves n is 2. When B is reached its next is already the new
    // copy of A, so the count, not the end of the chain, stops the loop. Reversed, the list
    // becomes A, B, B, A.
    const std::uint32_t n = source->count; // the source may be the target
    const CellPort* port = reversed ? source->tail : source->head;
    for (std::uint32_t i = 0; i < n && port; ++i) {
        const CellPort* next = reversed ? port->prev : port->next;
        io_list_push_back(target, port);
        port = next;
    }
}

// `field` selects the string member to print. An empty list still prints the closing blank line, a
// missing one prints nothing.
void printEach(const clist_io* list, char* CellPort::*field)
{
    if (!list)
        return;
    for (const CellPort* p = list->head; p; p = p->next) {
        const char* s = p->*field;
        report("%s\n", s ? s : "(null)");
    }
    report("\n");
}

} // namespace

clist_io* create_clist_io()
{
    return new clist_io{nullptr, nullptr, 0, 0};
}

// Takes the address of the caller's pointer so that it can be nulled; a second call through it
// then does nothing.
void io_list_delete(clist_io** list)
{
    if (!list || !*list)
        return;
    io_list_clear(*list);
    delete *list;
    *list = nullptr;
}

// One name is added per port in list order, so index i in the result belongs to port i. The caller
// owns the new list; it is null only for a missing port list, not for an empty one.
clist_pchar* create_clist_pchar_io_names(const clist_io* ports)
{
    if (!ports)
        return nullptr;
    clist_pchar* names = create_clist_pchar();
    for (const CellPort* p = ports->head; p; p = p->next)
        pchar_list_push_back_c(names, p->name);
    return names;
}

CellPort* share_io(CellPort* port)
{
    return port;
}

void print_IO_names(const clist_io* list)
{
    printEach(list, &CellPort::name);
}

void print_IO_wires(const clist_io* list)
{
    printEach(list, &CellPort::wireName);
}

void sm_print_io(const char*, void*, FILE*)
{
}

// The port is deleted without being unlinked, so it must not be linked in a list at this point.
void sm_del_io(void** value)
{
    if (!value || !*value)
        return;
    delete static_cast<CellPort*>(*value);
    *value = nullptr; // no dangling pointer stays in the map
}

void io_list_push_back(clist_io* list, const CellPort* port)
{
    if (list && port)
        clist::linkBack(list, new CellPort(*port));
}

void io_list_push_front(clist_io* list, const CellPort* port)
{
    if (list && port)
        clist::linkFront(list, new CellPort(*port));
}

// The list takes the port over. linkBack overwrites both links without mending former neighbours,
// so the port must already be out of any other list.
void io_list_move_back(clist_io* list, CellPort* port)
{
    if (list && port)
        clist::linkBack(list, port);
}

void io_list_append(clist_io* target, const clist_io* source)
{
    appendCopies(target, source, false);
}

void io_list_rappend(clist_io* target, const clist_io* source)
{
    appendCopies(target, source, true);
}

CellPort* io_list_pop_front(clist_io* list)
{
    return clist::take(list, &clist_io::head);
}

CellPort* io_list_pop_back(clist_io* list)
{
    return clist::take(list, &clist_io::tail);
}

// clist::at gives null for a missing list or an index past the end, so unlink runs only with a
// valid pair. The caller then owns the port.
CellPort* io_list_remove_at(clist_io* list, unsigned index)
{
    CellPort* port = clist::at(list, index);
    if (port)
        clist::unlink(list, port);
    return port;
}

// The port must belong to this list: unlink does not check that, and it adjusts this list's ends
// and count.
void io_list_erase(clist_io* list, CellPort* port)
{
    if (!list || !port)
        return;
    clist::unlink(list, port);
    delete port;
}

void io_list_erase_first(clist_io* list)
{
    if (list)
        io_list_erase(list, list->head);
}

void io_list_erase_last(clist_io* list)
{
    if (list)
        io_list_erase(list, list->tail);
}

void io_list_erase_at(clist_io* list, unsigned index)
{
    io_list_erase(list, clist::at(list, index));
}

void io_list_clear(clist_io* list)
{
    if (!list)
        return;
    // The successor is read before the delete, as the link lies inside the port. Skipping unlink
    // means the whole clear adds one to `removals`, whatever the number of ports.
    for (CellPort* p = list->head; p;) {
        CellPort* next = p->next;
        delete p;
        p = next;
    }
    list->head = nullptr;
    list->tail = nullptr;
    list->count = 0;
    ++list->removals;
}

// The ports survive without links, so something else must hold them. Each unlink counts, so
// emptying three ports adds 3 to `removals`.
void io_list_clear_list(clist_io* list)
{
    if (!list)
        return;
    while (list->tail)
        clist::unlink(list, list->tail);
}

// Both ports are looked up first because swapNodes would relink nodes of another list without
// noticing. Swapping a port with itself changes nothing, not even `removals`.
void io_list_swap(clist_io* list, CellPort* a, CellPort* b)
{
    if (!list || !a || !b || list->count == 0 || !io_list_has(list, a) || !io_list_has(list, b))
        return;
    clist::swapNodes(list, a, b);
}

// Every exchange of neighbours adds one to `removals`, and a badly ordered list can need a number
// of them that grows with the square of its length.
void io_list_sort_by_name(clist_io* list)
{
    if (list)
        clist::sort(list, [](const CellPort* a, const CellPort* b) { return strLessThan(a->name, b->name) != 0; });
}

void io_list_sort_by_wire(clist_io* list)
{
    if (list)
        clist::sort(list,
                    [](const CellPort* a, const CellPort* b) { return strLessThan(a->wireName, b->wireName) != 0; });
}

CellPort* io_list_get_at(const clist_io* list, unsigned index)
{
    return clist::at(list, index);
}

CellPort* io_list_get_by_name(const clist_io* list, const char* name)
{
    return firstWhere(list, [&](const CellPort* p) { return same(p->name, name); });
}

CellPort* io_list_get_by_name_and_cellName(const clist_io* list, const char* name, const char* cellName)
{
    return firstWhere(list, [&](const CellPort* p) { return same(p->name, name) && same(p->cellName, cellName); });
}

CellPort* io_list_get_by_wire(const clist_io* list, const char* wireName)
{
    return firstWhere(list, [&](const CellPort* p) { return same(p->wireName, wireName); });
}

CellPort* io_list_get_by_cellName(const clist_io* list, const char* cellName)
{
    return firstWhere(list, [&](const CellPort* p) { return same(p->cellName, cellName); });
}

// A port not marked as a bus bit is passed over even if its busName matches.
CellPort* io_list_get_by_busName(const clist_io* list, const char* busName)
{
    return firstWhere(list, [&](const CellPort* p) { return p->isBusBit && same(p->busName, busName); });
}

CellPort* io_list_get_by_role(const clist_io* list, unsigned role)
{
    return firstWhere(list, [&](const CellPort* p) { return p->role == role; });
}

CellPort* io_list_get_by_direction(const clist_io* list, unsigned direction)
{
    return firstWhere(list, [&](const CellPort* p) { return p->direction == direction; });
}

CellPort* io_list_get_by_role_and_direction(const clist_io* list, unsigned role, unsigned direction)
{
    return firstWhere(list, [&](const CellPort* p) { return p->role == role && p->direction == direction; });
}

// Compares addresses, not contents: after io_list_push_back the caller's original is not found,
// since the list holds a copy.
int io_list_index_of(const clist_io* list, const CellPort* port)
{
    return clist::indexOf(list, port);
}

int io_list_index_of_name(const clist_io* list, const char* name)
{
    return indexWhere(list, [&](const CellPort* p) { return same(p->name, name); });
}

int io_list_index_of_wire(const clist_io* list, const char* wireName)
{
    return indexWhere(list, [&](const CellPort* p) { return same(p->wireName, wireName); });
}

int io_list_index_of_cellName(const clist_io* list, const char* cellName)
{
    return indexWhere(list, [&](const CellPort* p) { return same(p->cellName, cellName); });
}

int io_list_has(const clist_io* list, const CellPort* port)
{
    return clist::indexOf(list, port) >= 0;
}

void io_list_link_after(clist_io* list, CellPort* after, CellPort* port)
{
    if (!list || !port)
        return;
    // The successor is taken from `after` before its next link is overwritten below. Linking B
    // after A in A, C sets B's next to C, then C's prev and A's next to B. With a null `after` and
    // an empty list, both ends become the port.
    port->prev = after;
    port->next = after ? after->next : list->head;
    if (port->next)
        port->next->prev = port;
    else
        list->tail = port;
    if (after)
        after->next = port;
    else
        list->head = port;
    ++list->count;
    ++list->removals;
}
