#pragma once

#include "sharedwindows/AboutSource.h"

// Registers the built-in resources of the core and of Terrant (the about
// data); later calls do nothing.
void initTerrantResources();

// Where Terrant's about box reads its data.
AboutSource terrantAboutSource();
