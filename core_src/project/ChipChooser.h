#pragma once

#include <QString>

// The chip-settings dialog as the project model reaches it: the UI installs
// one that shows the dialog modally; tests install a stub.
class ChipChooser
{
public:
    virtual ~ChipChooser() = default;
    // The chip chosen in the dialog, empty when it was cancelled.
    virtual QString chooseChip() = 0;
};
