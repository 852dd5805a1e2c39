/*
 * Declares m() and passes a/A.h on to its includers.
 */
#pragma once

#include "a/A.h"

int m();
