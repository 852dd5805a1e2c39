#pragma once

class WindowRegistry;

// Id of the run settings window's entry (its command's object name).
inline constexpr char kRunSettingsWindowId[] = "aRunSettings";

// Registers the windows of this module: the run settings.
void registerOptionsWindows(WindowRegistry& registry);
