#pragma once
// Helpers shared by the tests of Quilda's netlist reader.

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "netlist/TemplateData.h"

// A command's exit status and standard output.
struct Outcome
{
    int status;
    std::string out;
    bool destroyed = false; // the reader destroyed the mapper object
};

inline Outcome runCommand(const std::string& command)
{
    Outcome run{-1, std::string()};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline TemplateData::PinData templatePin(const char* name, const char* cellName, int direction, int role = 1)
{
    TemplateData::PinData p;
    p.name = String(name);
    p.cellName = String(cellName);
    p.direction = direction;
    p.role = role;
    return p;
}
