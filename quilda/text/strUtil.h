#pragma once

// Toolbox for zero-terminated byte strings. Every string returned here is
// newly allocated with malloc and released by the caller with free(); the
// arguments are never freed. Memory exhaustion ends the program with status 3
// (quildaOutOfMemory()); no function returns null for lack of memory.
// Positions are int; -1 means not found or no position. The whole-word flag
// (0 or 1) accepts an occurrence only when no word character (A-Z, a-z, 0-9,
// _) touches it on either side.

#include <cstddef>

typedef struct Tcl_Interp Tcl_Interp;

// Allocation and copies
char* newString(std::size_t n);
char* strCopy(const char* s);
char* strSubstringFromTo(const char* s, int from, int to);

// Searching
int strIndexOf(const char* text, const char* pattern, int start, int wholeWord);
int strLastIndexOf(const char* text, const char* pattern, int wholeWord);
int strStartsWith(const char* text, const char* pattern, int wholeWord);
int strContains(const char* text, const char* pattern, int wholeWord);
int strEndsWith(const char* s, const char* pattern, int wholeWord);
int strIndexOfAnyDilimiter(const char* s, const char* delimiters, unsigned pos);

// Comparing
int strEqualToString(const char* a, const char* b, unsigned caseSensitive);
int strLessThan(const char* a, const char* b);

// Copy and edit
char* strCopyAndReplace(const char* source, const char* replacement, const char* pattern, int wholeWord);
char* strCopyAndRemoveAll(const char* source, const char* pattern, int wholeWord);
char* strCopyAndInsert(const char* source, const char* text, int pos);
char* strCopyAndInvert(const char* s);
char* strCopyAndTrimFrom(const char* s, int n);
char* strCopyAndTrimTo(const char* s, int n);
char* strCopyAndTrimFromTo(const char* s, int from, int to);
char* strCopyAndSimplify(const char* s);

// Matching and names
int strMatchesRegExp(Tcl_Interp* interp, const char* text, const char* regexp);
char* newCorrectNameVerilog(const char* name);
char* newCorrectName(const char* name);
void correctName(char* name);
void replaceDotByUnderline(char* name);

// Character classes
int charIsLower(char c);
int charIsUpper(char c);
int charIsNumber(char c);
int charIsWord(char c);
int charIsName(char c);
int charIsSpacer(char c);
int strIsSpacer(const char* s);
int strIsNumber(const char* s);
