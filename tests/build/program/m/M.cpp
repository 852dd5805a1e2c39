/*
 * m() returns the value of a() unchanged.
 */
#include "M.h"

int m()
{
    return a();
}
