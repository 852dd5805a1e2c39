#pragma once

#include <cstdint>

#include "FixedPool.h"

// One pin or port of the netlist model, and at the same time a node of a
// clist_io. Strings are owned and allocated with malloc (null allowed), or,
// where its `pooled` bit says so, the copy of a TextPool that outlives the
// port: such a text is shared by the port's copies and never freed with it.
// A new port's texts may be assigned; replace a set one through setText,
// setPooledText or takeText, which know whether to free the old one. The
// range table `arrayDims` holds `dimensionCount` pointers, each to its own
// malloc'd pair {left, right}; table and pairs are freed with the port.
class CellPort
{
public:
    // A text field of the port.
    using Text = char* CellPort::*;
    enum Direction { INPUT = 1, OUTPUT = 2, INOUT = 3 };           // 0: not set
    // 0: not set; 5 is the enable role of templates.
    enum Role { DATA = 1, CLOCK = 2, RESET = 3, SET = 4, GROUND = 6, SUPPLY = 7 };

    char* name = nullptr;
    char* busName = nullptr; // the bus of a bus bit
    unsigned direction : 3;
    unsigned pinKind : 3;    // filled by the cell-library readers; 0 elsewhere
    unsigned isBus : 1;      // stands for a whole bus; arrayDims holds its ranges
    unsigned isBusBit : 1;   // one bit of the bus named by busName
    unsigned role : 4;
    unsigned dimensionCount : 4;
    unsigned frontArray : 1; // the last range was written in front of the name
    unsigned pooled : 4;     // one bit per text (pooledBit) held in a pool, not owned
    char brackets[2] = {0, 0}; // "[]" or "<>"
    char* wireName = nullptr;
    char* cellName = nullptr; // the cell-side pin name
    std::int32_t** arrayDims = nullptr;
    CellPort* next = nullptr;
    CellPort* prev = nullptr;

    QUILDA_FIXED_POOL_RECORD(CellPort)

    CellPort();
    // Deep copy: strings, flag bits, brackets and ranges; the copy is unlinked.
    CellPort(const CellPort& other);
    CellPort& operator=(const CellPort&) = delete;
    // Frees the strings and the ranges. It does not unlink the port: erase
    // linked ports through their list.
    ~CellPort();

    void print() const;

    // The text becomes an own copy of `text` (null allowed; it may be the
    // port's own text), the old one freed unless pooled.
    void setText(Text field, const char* text);
    // The text becomes `pooledText`, a pool's copy (null allowed).
    void setPooledText(Text field, const char* pooledText);
    // The text becomes `owned` (malloc'd, given over), the old one freed
    // unless pooled.
    void takeText(Text field, char* owned);
    bool isPooled(Text field) const { return pooled & pooledBit(field); }

private:
    static unsigned pooledBit(Text field);
    void release(Text field);
};

const char* ioTypeToStr(unsigned role);
const char* ioDirectionToStr(unsigned direction);
