/*
 * Frees the chip's corners and options but not its cell groups, which the core deletes.
 */
#include "config/KelProjectChip.h"

#include "config/ChipPvt.h"
#include "config/ToolOption.h"

KelProjectChip::~KelProjectChip()
{
    qDeleteAll(chip_pvts);
    qDeleteAll(chip_options);
}
