#pragma once

// One Verilog module of the model's libraries, written from a
// representative element of its type: the function texts of a LUT or a
// library element as continuous assignments, or the inner elements of a
// joined element as instances. Flip-flops are never written as behaviour.

#include <cstdio>

class CellInstance;

// Whether a module can be written for the element: false for a pure
// register (register flag without LUT flag) and for an element with a
// next-state function (an edge mark in a function text).
bool hasCombinationalModel(const CellInstance& element);

// The module of an element without inner elements: its function texts as
// assignments; those of a LUT the mapping made (not a library element) as a
// lookup of their truth table (SelectTree.h).
void lutToVerilog_CombinationalLogic(const CellInstance& element, FILE* file);

// The module of an element with inner elements: one instance per inner
// element, parameters handed on by defparam.
void lutToVerilog_CombinedElement(const CellInstance& element, FILE* file);
