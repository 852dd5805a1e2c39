#pragma once

// The comment box that opens every file Quilda generates: the credits
// stamp, the kind of file, the statistics and the description. Each line is
// the comment prefix ("#" or "//") and a body of 59 characters; lines with
// values keep the blanks their format gives after the value.

#include <cstdint>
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
// The figures of the netlist header, counted from the mapper object's ports
// and elements as they are when the file is written.
struct NetlistCensus
{
    std::uint32_t inputs = 0, outputs = 0, inouts = 0;             // module port bits
    std::uint32_t io = 0, inputIo = 0, outputIo = 0, inoutIo = 0;  // IO cells
    std::uint32_t macros = 0, blackBoxes = 0;
    std::uint32_t ip = 0, ipLogic = 0;                              // IP blocks, their sub-instances
    std::uint32_t lutOnly = 0, regOnly = 0, lutReg = 0;             // logic elements

    std::uint32_t logic() const { return lutOnly + regOnly + lutReg + ipLogic; }
    std::uint32_t elements() const { return logic() + macros + blackBoxes + io; }
};
NetlistCensus netlistCensus(const QuildaApi& api);

// The netlist statistics: the census, and the wire, connection and feedback
// counts of the last mapping.
void netlist_stats_write_stamp(QuildaApi* api, FILE* file, const char* prefix);

// The parts of the box around the statistics: the credits, the type line
// (and the mode line when not null) down to the rule; and the description
// lines (one or two bodies, the second may be null) down to the closing
// rule and a blank line.
void write_box_head(FILE* file, const char* prefix, const char* typeBody, const char* modeLine);
void write_box_tail(FILE* file, const char* prefix, const char* description, const char* description2);
