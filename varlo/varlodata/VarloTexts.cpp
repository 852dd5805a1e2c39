/*
 * Keeps Varlo's replacement texts, as key, English and Russian, in a static table built on first
 * use and passed to every Locale made here.
 */
#include "VarloTexts.h"

#include "locale/Locale.h"

const std::vector<LocaleOverride>& varloTextOverrides()
{
    static const std::vector<LocaleOverride> texts = {
        {"mainWindow.Header", "Varlo: %1", "Varlo: %1"},
        {"mainWindow.aboutHeader", "About Varlo", "О программе Varlo"},
        {"mainWindow.menuesAndActions.View_Interface_Console", "Console", "Консоль"},
    };
    return texts;
}

Locale* newVarloLocale()
{
    return new Locale(varloTextOverrides());
}
