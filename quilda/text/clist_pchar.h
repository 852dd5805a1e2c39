#pragma once

// A plain doubly linked list of owned zero-terminated strings. Nodes and
// strings are allocated with malloc; a list owns the nodes linked into it.

#include <cstdint>

class StringList;
typedef struct Tcl_Interp Tcl_Interp;

typedef struct pchar
{
    char* str; // the node's own copy; may be null
    struct pchar* next;
    struct pchar* prev;
} pchar;

typedef struct clist_pchar
{
    std::uint32_t count;
    pchar* head;
    pchar* tail;
} clist_pchar;

clist_pchar* create_clist_pchar();
void pchar_list_delete(clist_pchar** list);

pchar* create_pchar();
pchar* create_pchar_cpy(const char* text);
pchar* copy_pchar(const pchar* node);
pchar* share_pchar(pchar* node);
void delete_pchar(pchar** node);

void pchar_list_push_back_c(clist_pchar* list, const char* text);
void pchar_list_push_front_c(clist_pchar* list, const char* text);
void pchar_list_push_back(clist_pchar* list, const pchar* node);
void pchar_list_push_front(clist_pchar* list, const pchar* node);
void pchar_list_move_back(clist_pchar* list, pchar* node);
pchar* pchar_list_pop_front(clist_pchar* list);
pchar* pchar_list_pop_back(clist_pchar* list);
void pchar_list_append(clist_pchar* target, const clist_pchar* source);
void pchar_list_rappend(clist_pchar* target, const clist_pchar* source);
void pchar_list_erase(clist_pchar* list, pchar* node);
void pchar_list_erase_at(clist_pchar* list, unsigned index);
void pchar_list_erase_first(clist_pchar* list);
void pchar_list_erase_last(clist_pchar* list);
void pchar_list_erase_str(clist_pchar* list, const char* text);
int pchar_list_contains(const clist_pchar* list, const char* text);
pchar* pchar_list_find(const clist_pchar* list, const char* text);
pchar* pchar_list_get_at(const clist_pchar* list, unsigned index);
void pchar_list_sort(clist_pchar* list);
void pchar_list_remove_duplicates(clist_pchar* list);
void pchar_list_print(const clist_pchar* list);

// The strings of nodes first..last (0-based, both included; a `last` at or
// beyond the end means the last node) joined by `separator`; null when
// first >= count or first > last.
char* joinToString(const clist_pchar* list, const char* separator, unsigned first, unsigned last);
// 1 when the text contains one of the list's strings (strIndexOf from 0 with
// `flag` as its whole-word flag).
int strContainsAny(const char* text, const clist_pchar* list, int flag);
// Appends a copy of `key` to the clist_pchar `list`; an sm_enum callback.
void sm_add_pchar(const char* key, void* value, void* list);
// 1 when the whole text matches one of the Tcl regular expressions.
int strMatchesOneOfRegExps(Tcl_Interp* interp, const char* text, const StringList& patterns);
