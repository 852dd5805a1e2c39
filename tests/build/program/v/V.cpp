/*
 * v() returns the result of m(), which calls a().
 */
#include "c/C.h"
#include "m/M.h"

int v()
{
    return m();
}
