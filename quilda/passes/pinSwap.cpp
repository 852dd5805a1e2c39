// Exchange of two LUT inputs of an element by their cell pin names, with
// the truth table permuted to match.
#include <cstdio>
#include <vector>

#include "netlist/CellInstance.h"
#include "JoinOperations.h"
#include "text/QuildaReport.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/tableFlags.h"

namespace {

// Position of the cell pin among the LUT template's inputs, or -1.
int templatePosition(const CellInstance& lutTemplate, const String& cellPin)
{
    int position = 0;
    for (const CellPort* p = lutTemplate.inputs->head; p; p = p->next) {
        if (p->direction == CellPort::OUTPUT)
            continue;
        if (p->cellName && cellPin == p->cellName)
            return position;
        ++position;
    }
    return -1;
}

// The table must have exactly one character for each input combination, 8 for three inputs,
// because exchange reads it at permuted indexes. The limit of 32 keeps the shift in range.
bool tableFull(const QuildaApi* api, const CellInstance& element)
{
    return api->maxLutInputs < 32 && element.table.size() == (std::size_t(1) << api->maxLutInputs);
}

// Prefers a pin that matches both names, then settles for the cell pin alone, since an earlier
// swap may have left a pin under another name. Null means that the element does not use this
// input.
CellPort* pinOf(const CellInstance& element, const CellPort* templatePin)
{
    if (CellPort* p = io_list_get_by_name_and_cellName(element.inputs, templatePin->name, templatePin->cellName))
        return p;
    return io_list_get_by_cellName(element.inputs, templatePin->cellName);
}

// The name the pin takes when it moves to the other template pin.
String newName(const CellInstance& element, const CellInstance& lutTemplate, const CellPort* pin,
               const CellPort* other)
{
    // Names must stay unique within the element. With template names A, B, C and pins A and B in
    // use, pin A cannot take B yet and gets the free C; pin B then finds A free and takes it. With
    // all three in use both pins keep their names and only the cell pins change.
    if (other->name && !io_list_get_by_name(element.inputs, other->name))
        return String(other->name);
    for (const CellPort* t = lutTemplate.inputs->head; t; t = t->next) {
        if (t->name && !io_list_get_by_name(element.inputs, t->name))
            return String(t->name);
    }
    return String(pin->name);
}

// Both positions must be below maxLutInputs and the table full; swapPinsByCellPinNames checks this
// beforehand.
void exchange(QuildaApi* api, CellInstance& element, const CellInstance& lutTemplate, int a, int b)
{
    if (element.libItem) {
        // Runs while libItem is still set and before the table is read, so that the permutation
        // starts from the compensated table.
        compensateLutInversion(api, element);
        element.libItem = 0;
    }
    const unsigned n = api->maxLutInputs;
    const std::size_t bitA = std::size_t(1) << (n - 1 - a);
    const std::size_t bitB = std::size_t(1) << (n - 1 - b);
    const String old = element.table;
    String swapped = old;
    // Each entry is read from the index with the two bits exchanged. For three inputs, a = 0 and b
    // = 2 the bits are 4 and 1: entry 4 comes from 1, entry 3 from 6, and 0 and 5 stay. The table
    // 00001111 becomes 01010101.
    for (std::size_t i = 0; i < old.size(); ++i) {
        std::size_t j = i & ~(bitA | bitB);
        if (i & bitA)
            j |= bitB;
        if (i & bitB)
            j |= bitA;
        swapped[i] = old[j];
    }
    element.table = std::move(swapped);
    updateTableFlagsFromTable(api, element);

    const CellPort* templateA = io_list_get_at(lutTemplate.inputs, static_cast<unsigned>(a));
    const CellPort* templateB = io_list_get_at(lutTemplate.inputs, static_cast<unsigned>(b));
    // Both pins are found before either moves; after the first move two pins can carry the same
    // cell pin name and the lookup could return the wrong one.
    CellPort* pinA = pinOf(element, templateA);
    CellPort* pinB = pinOf(element, templateB);
    List<std::pair<String, String>> renames;
    auto move = [&](CellPort* pin, const CellPort* other) {
        if (!pin)
            return;
        const String from(pin->name);
        const String to = newName(element, lutTemplate, pin, other);
        pin->setText(&CellPort::cellName, other->cellName);
        pin->setText(&CellPort::name, to.c_str());
        if (from != to)
            renames.emplace_back(from, to);
    };
    move(pinA, templateB);
    move(pinB, templateA);
    if (renames.empty())
        return; // the function list stays shared
    for (auto& function : element.functions)
        renameWords(function.second.edit(), renames);
}

} // namespace

// Replaces whole words in a single pass, so a new name is not renamed again: with A to B and B to
// A, "A & !B" becomes "B & !A". Applying the pairs one after the other would merge the two names.
void renameWords(String& text, const List<std::pair<String, String>>& renames)
{
    if (renames.empty())
        return;
    String result;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!String::charIsWord(text[i])) {
            result += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && String::charIsWord(text[end]))
            ++end;
        const String word = text.sub(i, end - i);
        const String* replacement = &word;
        for (const auto& rename : renames) {
            if (rename.first == word) {
                replacement = &rename.second;
                break;
            }
        }
        result += *replacement;
        i = end;
    }
    text = result;
}

// Returns true when there is nothing to exchange, a null element included. False means that a pin
// is not among the usable template inputs or that a table is not full; in both cases nothing has
// changed.
bool swapPinsByCellPinNames(QuildaApi* api, CellInstance* element, const String& cellPinA, const String& cellPinB)
{
    if (!api || !element || cellPinA == cellPinB)
        return true;
    const CellInstance lutTemplate = api->lutTemplate.toInstance(&api->texts);
    const int a = templatePosition(lutTemplate, cellPinA);
    const int b = templatePosition(lutTemplate, cellPinB);
    if (a < 0 || b < 0 || static_cast<unsigned>(a) >= api->maxLutInputs ||
        static_cast<unsigned>(b) >= api->maxLutInputs)
        return false;
    CellInstance* inner = element->components.empty() ? nullptr : element->components.getCombinational();
    // Both tables are checked first: the exchange happens on both or on none.
    for (const CellInstance* e : {static_cast<const CellInstance*>(inner), static_cast<const CellInstance*>(element)}) {
        if (e && !tableFull(api, *e)) {
            reportError("Error: Swapping pins for '%s' element: Table is not full.\n", element->name.c_str());
            return false;
        }
    }
    if (inner) {
        // Taken before the inner exchange clears the flag, so that the outer element goes through
        // the same inversion step as its component.
        element->libItem = inner->libItem;
        exchange(api, *inner, lutTemplate, a, b);
    }
    exchange(api, *element, lutTemplate, a, b);
    return true;
}
