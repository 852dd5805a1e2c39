#pragma once

// A combinational function text as a lookup of its truth table: nested
// "?:" over its inputs with constant leaves, the form a multiplexer tree
// has in Verilog. A select that is x or z merges both branches bit by bit,
// so the output is known whenever the known inputs decide it and x only
// where they leave it open (a sum of products gives x as soon as one of
// its products reads an x input, even one the function does not depend
// on).

#include <functional>
#include <vector>

#include "text/String.h"

// The tree of `expression` (names, "0", "1", "!", "~", "&", "^", "|" and
// parentheses, as the function texts of LUTs and cell libraries are
// written), its names written through `reference`. The selects follow
// `order` (names not in it come after, in the order they appear), the
// first one outermost; a select the function does not depend on below it
// is left out. Empty when the text is no such expression, or names more
// inputs than a LUT table may have.
String selectTree(const String& expression, const std::vector<String>& order,
                  const std::function<String(const String&)>& reference);
