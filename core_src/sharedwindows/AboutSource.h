#pragma once

#include <QString>

// Where a program's about box reads its data: "<stem>_eng.json" or
// "<stem>_rus.json" (by the UI language) from the configuration folder, else
// the built-in copy of that name in `builtInFolder`.
struct AboutSource {
    QString stem;
    QString builtInFolder; // e.g. ":/RC/other/"
};
