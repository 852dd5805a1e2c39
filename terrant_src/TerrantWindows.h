#pragma once

class WindowRegistry;

// Registers the windows of every module that brings some to Terrant's main
// window. A module with new windows adds its registration call here.
void registerTerrantWindows(WindowRegistry& registry);
