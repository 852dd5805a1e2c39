#pragma once

class WindowRegistry;

// Ids of the simulation module's windows.
constexpr const char* kIcarusWindowId = "aIcarus";
constexpr const char* kGhdlWindowId = "aGhdl";
constexpr const char* kCvcWindowId = "aCvc";
constexpr const char* kAnalyzerWindowId = "aAnalyzer";
constexpr const char* kPinPlannerWindowId = "aPinPlanner";

// Registers the simulator windows (OSS CVC only when its compiler is
// found), the code analysis window and the pin-planner launch window.
void registerSimulationWindows(WindowRegistry& registry);
