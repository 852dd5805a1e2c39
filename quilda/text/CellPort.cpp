/*
 * Copies, changes, frees and prints ports whose four texts are each either malloc'd or borrowed
 * from a pool. The `pooled` mask tells which, and copying, replacing and destroying consult it
 * before a text is duplicated or freed. The setters share release(), which leaves the field null
 * and its bit clear, so that they only have to store the new pointer. The range table is outside
 * this scheme: a copy gets its own, and the destructor frees it by dimensionCount.
 */
#include "CellPort.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "QuildaAlloc.h"
#include "QuildaExit.h"
#include "QuildaReport.h"
#include "strUtil.h"

namespace {
// A copy of one text of `other` for a copy of the port: the pool's copy is
// shared.
char* copyText(const CellPort& other, CellPort::Text field)
{
    return other.isPooled(field) ? other.*field : strCopy(other.*field);
}
}

CellPort::CellPort()
    : direction(0), pinKind(0), isBus(0), isBusBit(0), role(0), dimensionCount(0), frontArray(0), pooled(0)
{
}

// Ownership follows `other.pooled`: owned texts are duplicated, pooled pointers are taken over
// together with the mask, so that both ports agree on what to free.
CellPort::CellPort(const CellPort& other)
    : name(copyText(other, &CellPort::name)),
      busName(copyText(other, &CellPort::busName)),
      direction(other.direction),
      pinKind(other.pinKind),
      isBus(other.isBus),
      isBusBit(other.isBusBit),
      role(other.role),
      dimensionCount(other.dimensionCount),
      frontArray(other.frontArray),
      pooled(other.pooled),
      wireName(copyText(other, &CellPort::wireName)),
      cellName(copyText(other, &CellPort::cellName))
{
    brackets[0] = other.brackets[0];
    brackets[1] = other.brackets[1];
    // With a count of 0 the copy keeps a null table, which its destructor then skips.
    if (dimensionCount >= 1 && other.arrayDims) {
        arrayDims = static_cast<std::int32_t**>(quildaAlloc(sizeof(std::int32_t*) * dimensionCount));
        for (unsigned i = 0; i < dimensionCount; ++i) {
            arrayDims[i] = static_cast<std::int32_t*>(quildaAlloc(sizeof(std::int32_t) * 2));
            arrayDims[i][0] = other.arrayDims[i][0];
            arrayDims[i][1] = other.arrayDims[i][1];
        }
    }
}

// The bits 1, 2, 4 and 8 fill the four-bit mask: with name and wireName pooled it is 5, and
// releasing name leaves 4. A fifth text would need a wider field.
unsigned CellPort::pooledBit(Text field)
{
    if (field == &CellPort::name)
        return 1;
    if (field == &CellPort::busName)
        return 2;
    if (field == &CellPort::wireName)
        return 4;
    return 8;
}

void CellPort::release(Text field)
{
    // The bit has to be read before it is cleared below. A null text needs no test, since free
    // ignores null.
    if (!isPooled(field))
        std::free(this->*field);
    this->*field = nullptr;
    pooled &= ~pooledBit(field);
}

void CellPort::setText(Text field, const char* text)
{
    char* copy = strCopy(text); // the text may be this one
    release(field);
    this->*field = copy;
}

void CellPort::setPooledText(Text field, const char* pooledText)
{
    release(field);
    this->*field = const_cast<char*>(pooledText);
    // Null sets no bit, so a missing text counts as owned.
    if (pooledText)
        pooled |= pooledBit(field);
}

void CellPort::takeText(Text field, char* owned)
{
    // Handing back the present pointer changes nothing; going on would free the very text about to
    // be stored.
    if (owned == this->*field)
        return;
    release(field);
    this->*field = owned;
}

CellPort::~CellPort()
{
    for (Text field : {&CellPort::name, &CellPort::busName, &CellPort::wireName, &CellPort::cellName}) {
        if (!isPooled(field))
            std::free(this->*field);
    }
    if (arrayDims) {
        // The count is the only record of how many pairs the table holds, so with 0 there is no
        // way to reach them for freeing.
        if (dimensionCount == 0)
            quildaExit(1, "Error: Array dimensions size is 0 and can't be removed in a right way.\n");
        for (unsigned i = 0; i < dimensionCount; ++i)
            std::free(arrayDims[i]);
        std::free(arrayDims);
    }
}

namespace {
// Matches the fallback of the two name functions below by content, so their "UNKNOWN" and this one
// must stay spelled alike.
const char* orError(const char* text)
{
    return std::string_view(text) == "UNKNOWN" ? "ERROR" : text;
}
const char* orNull(const char* s)
{
    return s ? s : "(null)";
}
}

void CellPort::print() const
{
    static const char rule[] = "************************************************************";
    report("\nIO data printing:\n%s\n", rule);
    report("\tName     : %s\n", orNull(name));
    report("\tDirection: %s\n", orError(ioDirectionToStr(direction)));
    report("\tType     : %s\n", orError(ioTypeToStr(role)));
    report("\tisBus    : %d\n", static_cast<int>(isBus));
    report("\tWire     : %s\n", orNull(wireName));
    report("\tLEwire   : %s\n", orNull(cellName));
    report("\nFront arr: %d\n", static_cast<int>(frontArray));
    report("\tDimension: %d\n", static_cast<int>(dimensionCount));
    // A count without a table prints no ranges. A first pair {7, 0} shows as "Array 0: [7:0]".
    for (unsigned i = 0; arrayDims && i < dimensionCount; ++i)
        report("\t\tArray %d: [%d:%d]\n", static_cast<int>(i), arrayDims[i][0], arrayDims[i][1]);
    report("%s\n", rule);
}

// Roles without a case, GROUND and SUPPLY among them, come out as "UNKNOWN", which print() shows
// as "ERROR".
const char* ioTypeToStr(unsigned role)
{
    switch (role) {
    case CellPort::DATA: return "DATA";
    case CellPort::CLOCK: return "CLOCK";
    case CellPort::RESET: return "RESET";
    case CellPort::SET: return "SET";
    default: return "UNKNOWN";
    }
}

const char* ioDirectionToStr(unsigned direction)
{
    switch (direction) {
    case CellPort::INPUT: return "INPUT";
    case CellPort::OUTPUT: return "OUTPUT";
    case CellPort::INOUT: return "INOUT";
    default: return "UNKNOWN";
    }
}
