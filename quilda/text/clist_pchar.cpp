/*
 * Keeps strings in malloc-allocated nodes and leaves the linking to the clist templates, adding
 * null checks, string copying and freeing. Text is copied on its way in, except that a moved node
 * is linked as it is; popped nodes go back to the caller, erased ones are freed with their string.
 * The record has no removal counter, so the templates' counting step does nothing here. On top of
 * the list sit searches, duplicate removal, joining into one string, and matching a text against
 * several strings or patterns.
 */
#include "clist_pchar.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "QuildaAlloc.h"
#include "QuildaReport.h"
#include "StringList.h"
#include "clist_impl.h"
#include "strUtil.h"

namespace {

bool sameString(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

// Does not touch the neighbours, so a linked node has to be unlinked first unless the whole list
// is going away. A null string is fine for free.
void freeNode(pchar* node)
{
    std::free(node->str);
    std::free(node);
}

void appendCopies(clist_pchar* target, const clist_pchar* source, bool reversed)
{
    if (!target || !source) {
        std::fputs("Error! Can't append one list to another.\n", stderr);
        return;
    }
    // Fixing the count first lets a list be appended to itself: with two nodes exactly two copies
    // are added, although the chain grows during the walk.
    const std::uint32_t n = source->count; // the source may be the target
    pchar* node = reversed ? source->tail : source->head;
    for (std::uint32_t i = 0; i < n && node; ++i) {
        pchar* next = reversed ? node->prev : node->next;
        pchar_list_push_back_c(target, node->str);
        node = next;
    }
}

} // namespace

// No constructor runs on this memory, so every field is set by hand; a field added to clist_pchar
// needs its initial value here as well.
clist_pchar* create_clist_pchar()
{
    auto* list = static_cast<clist_pchar*>(quildaAlloc(sizeof(clist_pchar)));
    list->count = 0;
    list->head = nullptr;
    list->tail = nullptr;
    return list;
}

void pchar_list_delete(clist_pchar** list)
{
    if (!list || !*list)
        return;
    for (pchar* node = (*list)->head; node;) {
        pchar* next = node->next;
        freeNode(node);
        node = next;
    }
    std::free(*list);
    *list = nullptr;
}

pchar* create_pchar()
{
    auto* node = static_cast<pchar*>(quildaAlloc(sizeof(pchar)));
    node->str = nullptr;
    node->next = nullptr;
    node->prev = nullptr;
    return node;
}

pchar* create_pchar_cpy(const char* text)
{
    pchar* node = create_pchar();
    node->str = strCopy(text);
    return node;
}

// The copy has its own string and no links, so it belongs to no list until it is moved into one.
pchar* copy_pchar(const pchar* node)
{
    return node ? create_pchar_cpy(node->str) : nullptr;
}

pchar* share_pchar(pchar* node)
{
    return node;
}

void delete_pchar(pchar** node)
{
    if (!node || !*node)
        return;
    freeNode(*node);
    *node = nullptr;
}

void pchar_list_push_back_c(clist_pchar* list, const char* text)
{
    if (list)
        clist::linkBack(list, create_pchar_cpy(text));
}

void pchar_list_push_front_c(clist_pchar* list, const char* text)
{
    if (list)
        clist::linkFront(list, create_pchar_cpy(text));
}

// Only the string is taken over, as a copy; the given node keeps its links and its owner.
void pchar_list_push_back(clist_pchar* list, const pchar* node)
{
    if (list && node)
        pchar_list_push_back_c(list, node->str);
}

void pchar_list_push_front(clist_pchar* list, const pchar* node)
{
    if (list && node)
        pchar_list_push_front_c(list, node->str);
}

// The node itself becomes the list's property. It must not be linked elsewhere, because its old
// links are overwritten without mending the neighbours.
void pchar_list_move_back(clist_pchar* list, pchar* node)
{
    if (list && node)
        clist::linkBack(list, node);
}

// The caller owns the unlinked node and can release it with delete_pchar.
pchar* pchar_list_pop_front(clist_pchar* list)
{
    return clist::take(list, &clist_pchar::head);
}

pchar* pchar_list_pop_back(clist_pchar* list)
{
    return clist::take(list, &clist_pchar::tail);
}

void pchar_list_append(clist_pchar* target, const clist_pchar* source)
{
    appendCopies(target, source, false);
}

void pchar_list_rappend(clist_pchar* target, const clist_pchar* source)
{
    appendCopies(target, source, true);
}

void pchar_list_erase(clist_pchar* list, pchar* node)
{
    if (!list || !node)
        return;
    clist::unlink(list, node);
    freeNode(node);
}

void pchar_list_erase_at(clist_pchar* list, unsigned index)
{
    pchar_list_erase(list, clist::at(list, index));
}

void pchar_list_erase_first(clist_pchar* list)
{
    if (list)
        pchar_list_erase(list, list->head);
}

void pchar_list_erase_last(clist_pchar* list)
{
    if (list)
        pchar_list_erase(list, list->tail);
}

// Erases every match, not just the first. `text` is compared until the end of the walk, so it must
// not be the string of a node in this list.
void pchar_list_erase_str(clist_pchar* list, const char* text)
{
    if (!list || !text)
        return;
    for (pchar* node = list->head; node;) {
        pchar* next = node->next;
        if (sameString(node->str, text))
            pchar_list_erase(list, node);
        node = next;
    }
}

int pchar_list_contains(const clist_pchar* list, const char* text)
{
    return pchar_list_find(list, text) != nullptr;
}

pchar* pchar_list_find(const clist_pchar* list, const char* text)
{
    if (!list || !text)
        return nullptr;
    for (pchar* node = list->head; node; node = node->next) {
        if (sameString(node->str, text))
            return node;
    }
    return nullptr;
}

pchar* pchar_list_get_at(const clist_pchar* list, unsigned index)
{
    return clist::at(list, index);
}

void pchar_list_sort(clist_pchar* list)
{
    if (list)
        clist::sort(list, [](const pchar* a, const pchar* b) { return strLessThan(a->str, b->str) != 0; });
}

void pchar_list_remove_duplicates(clist_pchar* list)
{
    if (!list)
        return;
    // Keeps the first of equal strings; a null string equals nothing.
    std::unordered_set<std::string_view> seen;
    // The set holds views into the nodes' own strings, not copies. That works because a node is
    // erased only when its string was already in the set, so each view belongs to a node that
    // stays. The list a, b, a becomes a, b.
    for (pchar* node = list->head; node;) {
        pchar* next = node->next;
        if (node->str && !seen.insert(std::string_view(node->str)).second)
            pchar_list_erase(list, node);
        node = next;
    }
}

// Strings a and b print as "LIST: |a|b|"; an empty list prints "LIST: |".
void pchar_list_print(const clist_pchar* list)
{
    if (!list)
        return;
    report("LIST: ");
    for (const pchar* node = list->head; node; node = node->next)
        report("|%s", node->str ? node->str : "(null)");
    report("|\n");
}

char* joinToString(const clist_pchar* list, const char* separator, unsigned first, unsigned last)
{
    if (!list || first >= list->count || first > last)
        return nullptr;
    // The check above guarantees at least one node, so count - 1 cannot wrap around.
    if (last >= list->count)
        last = list->count - 1;
    const std::size_t sepLen = separator ? std::strlen(separator) : 0;
    // The first pass measures and the second copies, so both must count the same bytes. Joining a,
    // bc, d from 1 to 9 with "," cuts `last` to 2 and measures 2 + 1 for bc and its separator plus
    // 1 for d, giving "bc,d". A null string adds no text but keeps its separator.
    std::size_t total = 0;
    const pchar* begin = clist::at(list, first);
    const pchar* node = begin;
    for (unsigned i = first; i <= last && node; ++i, node = node->next)
        total += (node->str ? std::strlen(node->str) : 0) + (i < last ? sepLen : 0);
    char* out = newString(total);
    std::size_t to = 0;
    node = begin;
    for (unsigned i = first; i <= last && node; ++i, node = node->next) {
        if (node->str) {
            const std::size_t n = std::strlen(node->str);
            std::memcpy(out + to, node->str, n);
            to += n;
        }
        if (i < last && sepLen) {
            std::memcpy(out + to, separator, sepLen);
            to += sepLen;
        }
    }
    // `to` equals `total` here, so newString has to provide one byte beyond the length it is
    // given.
    out[to] = '\0';
    return out;
}

int strContainsAny(const char* text, const clist_pchar* list, int flag)
{
    if (!text || !list)
        return 0;
    // Null strings are skipped, and the first hit ends the search.
    for (const pchar* node = list->head; node; node = node->next) {
        if (node->str && strIndexOf(text, node->str, 0, flag) >= 0)
            return 1;
    }
    return 0;
}

// The map's value is ignored; names arrive in the order the enumeration delivers them.
void sm_add_pchar(const char* key, void* /*value*/, void* list)
{
    if (key && list)
        pchar_list_push_back_c(static_cast<clist_pchar*>(list), key);
}

int strMatchesOneOfRegExps(Tcl_Interp* interp, const char* text, const StringList& patterns)
{
    if (!interp || !text || patterns.empty())
        return 0;
    // Only a result of 1 counts as a match; with any other result the next pattern is tried.
    for (const String& p : patterns) {
        if (strMatchesRegExp(interp, text, p.c_str()) == 1)
            return 1;
    }
    return 0;
}
