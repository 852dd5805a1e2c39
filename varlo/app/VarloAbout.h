#pragma once

#include "sharedwindows/AboutSource.h"

// Where Varlo's about box reads its data; registers the built-in copies
// on first use.
AboutSource varloAboutSource();
