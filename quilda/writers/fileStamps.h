#pragma once

// The comment box that opens every file Quilda generates: the credits
// stamp, the kind of file, the statistics and the description. Each line is
// the comment prefix ("#" or "//") and a body of 59 characters; lines with
// values keep the blanks their format gives after the value.

#include <cstdio>
#include <ctime>

class CellInstanceList;
class QuildaApi;

// The time of the stamp: SOURCE_DATE_EPOCH (seconds, read as UTC) when it
// is set to a number, else the local time now.
std::tm stampTime();

void write_credits_stamp(FILE* file, const char* prefix);
// The library statistics of the elements of the list (written by the file
// writers only when the list is not empty).
void library_stats_write_stamp(QuildaApi* api, FILE* file, const CellInstanceList& list, const char* prefix);
// The netlist statistics from the counters of the mapper object.
void netlist_stats_write_stamp(QuildaApi* api, FILE* file, const char* prefix);

// The parts of the box around the statistics: the credits, the type line
// (and the mode line when not null) down to the rule; and the description
// lines (one or two bodies, the second may be null) down to the closing
// rule and a blank line.
void write_box_head(FILE* file, const char* prefix, const char* typeBody, const char* modeLine);
void write_box_tail(FILE* file, const char* prefix, const char* description, const char* description2);
