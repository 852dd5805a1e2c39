#pragma once

#include "programdata/ProgramStartup.h"

// Terrant's start-up of the program data: the shared steps, with the
// project model installed as the open project's kind.
class TerrantStartup : public ProgramStartup
{
protected:
    void initProject(ProgramData* data) override;
};
