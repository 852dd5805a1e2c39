#pragma once

#include "locale/Locale.h"
#include "programdata/ProgramData.h"

// The UI texts of `data`, English when there are none.
inline const Locale& localeOf(const ProgramData* data)
{
    if (data && data->getLocale())
        return *data->getLocale();
    static const Locale english;
    return english;
}
