#pragma once

#include <vector>

class Locale;
struct LocaleOverride;

// The members whose texts Varlo fills differently from Terrant.
const std::vector<LocaleOverride>& varloTextOverrides();

// A text table with Varlo's English and Russian sets; starts in English.
Locale* newVarloLocale();
