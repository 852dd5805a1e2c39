#pragma once
// Tcl's glob matching without its backtracking. Tcl's matchers try every
// split of the string for each "*" in turn, recursing for each, so a few
// runs of "*" over a long string take minutes (`string match [string
// repeat *a 30]b [string repeat a 40]`). These give the same answers as
// Tcl's matchers, character for character: "*", "?", "[...]" with ranges
// in either order (its first member ending the set at "]", a range taking
// any character after "-", an unclosed "[" matching to the pattern's end),
// "\" taking the next character as it is, case folded by Tcl's own tables
// with `nocase`, and Tcl's reading of its UTF-8 (its decoder, with its
// handling of bytes that are no UTF-8 and of characters past the Basic
// Multilingual Plane). They run the pattern as a set of positions over the
// string, once: time grows with the string's length times the positions
// alive at once (at most the pattern's length).

#include <tcl.h>

namespace tcltext {

// Tcl_StringCaseMatch: `string` and `pattern` in Tcl's UTF-8, each ending
// at its NUL.
bool globMatchUtf(const char* string, const char* pattern, bool nocase);

// TclUniCharMatch: arrays of Tcl_UniChar with their lengths.
bool globMatchUnicode(const Tcl_UniChar* string, int stringLength, const Tcl_UniChar* pattern, int patternLength,
                      bool nocase);

// Tcl's matcher of byte arrays (`string match` of a pure byte array, with
// case).
bool globMatchBytes(const unsigned char* string, int stringLength, const unsigned char* pattern, int patternLength);

// `string match ?-nocase? pattern string` of two values, as Tcl reads them
// (the string's type picks the matcher, as in Tcl).
bool globMatchObj(Tcl_Obj* string, Tcl_Obj* pattern, bool nocase);

} // namespace tcltext
