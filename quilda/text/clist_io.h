#pragma once

// A doubly linked list of CellPort nodes. A list owns the ports linked into
// it; destroying the list destroys them. Searches walk from the head and
// return the first port that fits, or null; names compare byte for byte and
// a null name on either side never matches.

#include <cstdint>

#include "FixedPool.h"
#include <cstdio>

#include "CellPort.h"

struct clist_pchar;

typedef struct clist_io
{
    CellPort* head;
    CellPort* tail;
    std::uint32_t count;
    std::uint32_t removals = 0; // bumped by every unlink, exchange and clear (indexes follow it)

    QUILDA_FIXED_POOL_RECORD(clist_io)
} clist_io;

clist_io* create_clist_io();
void io_list_delete(clist_io** list);
clist_pchar* create_clist_pchar_io_names(const clist_io* ports);
CellPort* share_io(CellPort* port);
void print_IO_names(const clist_io* list);
void print_IO_wires(const clist_io* list);

// strmap callbacks for maps whose values are ports.
void sm_print_io(const char* key, void* value, FILE* stream);
void sm_del_io(void** value);

void io_list_push_back(clist_io* list, const CellPort* port);  // a deep copy
void io_list_push_front(clist_io* list, const CellPort* port); // a deep copy
void io_list_move_back(clist_io* list, CellPort* port);        // the port itself
void io_list_append(clist_io* target, const clist_io* source);
// Links the port itself in after `after` (at the head for null); counts as a
// move for the lists' name indexes.
void io_list_link_after(clist_io* list, CellPort* after, CellPort* port);
void io_list_rappend(clist_io* target, const clist_io* source);
CellPort* io_list_pop_front(clist_io* list);                   // caller owns the result
CellPort* io_list_pop_back(clist_io* list);
CellPort* io_list_remove_at(clist_io* list, unsigned index);
void io_list_erase(clist_io* list, CellPort* port);
void io_list_erase_first(clist_io* list);
void io_list_erase_last(clist_io* list);
void io_list_erase_at(clist_io* list, unsigned index);
void io_list_clear(clist_io* list);
void io_list_clear_list(clist_io* list); // unlinks without destroying
void io_list_swap(clist_io* list, CellPort* a, CellPort* b);
void io_list_sort_by_name(clist_io* list);
void io_list_sort_by_wire(clist_io* list);

CellPort* io_list_get_at(const clist_io* list, unsigned index);
CellPort* io_list_get_by_name(const clist_io* list, const char* name);
CellPort* io_list_get_by_name_and_cellName(const clist_io* list, const char* name, const char* cellName);
CellPort* io_list_get_by_wire(const clist_io* list, const char* wireName);
CellPort* io_list_get_by_cellName(const clist_io* list, const char* cellName);
CellPort* io_list_get_by_busName(const clist_io* list, const char* busName);
CellPort* io_list_get_by_role(const clist_io* list, unsigned role);
CellPort* io_list_get_by_direction(const clist_io* list, unsigned direction);
CellPort* io_list_get_by_role_and_direction(const clist_io* list, unsigned role, unsigned direction);
int io_list_index_of(const clist_io* list, const CellPort* port);
int io_list_index_of_name(const clist_io* list, const char* name);
int io_list_index_of_wire(const clist_io* list, const char* wireName);
int io_list_index_of_cellName(const clist_io* list, const char* cellName);
int io_list_has(const clist_io* list, const CellPort* port);
