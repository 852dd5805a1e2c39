#pragma once

// Option words of the generator commands zkm_genZkFiles and zkm_genVerilog.
// Words shorter than two characters or without a leading "-" are skipped; an
// option that takes a value takes the next word unless it begins with "-"; a
// short form longer than two characters carries its value attached ("-lx").
// Unknown options draw a warning. Files not given get their default names.

#include "text/String.h"
#include "text/StringList.h"

class QuildaApi;

struct ZkFilesOptions
{
    String library;
    String netlist;
};

// "--library"/"-l", "--netlist"/"-n" and "--clk"/"-c"; every clock value is
// handed to api.add_clock_input at once.
ZkFilesOptions parseGenZkFilesOptions(QuildaApi& api, int argc, const char* const* argv);

struct VerilogOptions
{
    String library;          // source library (mode bit 2)
    String generatedLibrary; // generated library (mode bit 4)
    String netlist;          // netlist (mode bit 1)
    String testbench;        // testbench (mode bit 8)
    int mode = 7;
    StringList verilogLibraries;
};

// "--lib_library"/"-l", "--gen_library"/"-g", "--netlist"/"-n",
// "--testbench"/"-t", "--mode"/"-m" and "--vlib"/"-v" (the following words up
// to the next option).
VerilogOptions parseGenVerilogOptions(const QuildaApi& api, int argc, const char* const* argv);
