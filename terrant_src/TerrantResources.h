#pragma once

// Registers the built-in resources of the core and of Terrant (the about
// data); later calls do nothing.
void initTerrantResources();
