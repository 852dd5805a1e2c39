#pragma once

class WindowRegistry;

// Id of the SDC editor window's entry (its command's object name).
inline constexpr char kSdcEditorWindowId[] = "aSdc";

// Registers the windows of this module: the SDC editor window in the Tools
// menu and tool bar.
void registerSdcEditorWindows(WindowRegistry& registry);
