/*
 * The destructor deletes the chip's PVT entries and options, both owned.
 */
#include "KelProjectChip.h"

#include "ChipPvt.h"
#include "ToolOption.h"

KelProjectChip::~KelProjectChip()
{
    qDeleteAll(chip_pvts);
    qDeleteAll(chip_options);
}
