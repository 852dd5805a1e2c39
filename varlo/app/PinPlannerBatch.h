#pragma once

#include "foundation/FatalExit.h"

#include <QString>

class Placement_GUI;

// A pin-planner run without a user ("-batch <folder>"): after the command
// line's loads the ports are placed automatically and the inout and macro
// files written into the folder as "<circuit>.inout.tcl" and
// "<circuit>.macro.tcl"; then the program ends.
class PinPlannerBatch
{
public:
    // From here on no dialog waits for a user: every box is written to the
    // error output as plain text and answered with its first button, file
    // dialogs are cancelled. An error or warning box (a settings file that
    // could not be synced, say) fails the run; the files are written all
    // the same.
    PinPlannerBatch();
    ~PinPlannerBatch();

    // 0 when every port of the circuit is on a cell, both files were
    // written and no box told of a problem; else 1, also when both files
    // were written but a warning box was shown (an input put right after a
    // save of it stopped, a folder that could not be synced), which a last
    // line then says. The reasons, and the console's errors and warnings,
    // go to the error output. What the loads' repairs of stopped saves did
    // is told whatever follows them (a load that fails, a fatal exit).
    int run(Placement_GUI& window, const QString& folder);

private:
    int placeAndExport(Placement_GUI& window, const QString& folder);

    int problemBoxes = 0;
    FatalExitHandler previousFatalExit;
};
