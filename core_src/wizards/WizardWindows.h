#pragma once

class WindowRegistry;

// Ids of this module's entries (their commands' object names).
inline constexpr char kChipSettingsWindowId[] = "aChipSettings";
inline constexpr char kBlockWizardWindowId[] = "aBlockWizard";

// Registers the windows of this module: the chip dialog (also the
// session's chooser of a replacement chip) and the block wizard.
void registerWizardWindows(WindowRegistry& registry);
