#pragma once

class WindowRegistry;

// Registers the stand-ins of the windows still to come (Icarus Verilog,
// GHDL, OSS CVC, Floor Planner, Code analysis). A module that
// brings one of them registers its real entry under the same id, which
// replaces the stand-in, and drops the stand-in's row here.
void registerPlaceholderWindows(WindowRegistry& registry);
