/*
 * Defines the process-wide mapper switches and changes log_mode by bit mask.
 */
#include "QuildaSwitches.h"

int g_workingMode = SKETCH;
int log_mode = 0;

void setLogModeBit(int bit, bool on)
{
    if (on)
        log_mode |= bit;
    else
        log_mode &= ~bit;
}
