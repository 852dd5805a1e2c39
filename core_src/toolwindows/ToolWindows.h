#pragma once

class WindowRegistry;

// Id of the settings window's entry (its command's object name).
inline constexpr char kSettingsWindowId[] = "aAllSettings";

// Registers the windows of this module: the settings window and one window
// per external tool of the configuration.
void registerToolWindows(WindowRegistry& registry);
