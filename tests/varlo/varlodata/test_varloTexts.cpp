// Varlo's UI texts against Terrant's, member by member, in both languages.
#include "locale/Locale.h"
#include "varlodata/VarloTexts.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList valueOf(Locale& locale, const LocaleMember& m)
{
    // A single text becomes a list of one entry, so both kinds of member can be compared in the
    // same way.
    return m.isList() ? *m.list(locale) : QStringList(*m.text(locale));
}

} // namespace

TEST(VarloTexts, ExactlyThreeMembersDifferFromTerrant)
{
    Locale terrant;
    std::unique_ptr<Locale> varlo(newVarloLocale());
    // The index is the language, 0 for English and 1 for Russian; each path maps to Terrant's
    // text, then Varlo's.
    const std::map<std::string, std::pair<QString, QString>> expected[2] = {
        {{"mainWindow.Header", {"Terrant: %1", "Varlo: %1"}},
         {"mainWindow.aboutHeader", {"About Terrant", "About Varlo"}},
         {"mainWindow.menuesAndActions.View_Interface_Console", {"Output", "Console"}}},
        {{"mainWindow.Header", {"Terrant: %1", "Varlo: %1"}},
         {"mainWindow.aboutHeader", {QString::fromUtf8("О программе Terrant"), QString::fromUtf8("О программе Varlo")}},
         {"mainWindow.menuesAndActions.View_Interface_Console",
          {QString::fromUtf8("Вывод"), QString::fromUtf8("Консоль")}}},
    };
    // The return to 0 shows that the overrides survive a switch of language and that no Russian
    // text stays behind.
    for (int lang : {0, 1, 0}) {
        terrant.setLanguage(lang);
        varlo->setLanguage(lang);
        EXPECT_EQ(varlo->currentLanguage(), lang);
        std::map<std::string, std::pair<QString, QString>> differing;
        for (const LocaleMember& m : Locale::members()) {
            const QStringList a = valueOf(terrant, m), b = valueOf(*varlo, m);
            if (a != b)
                differing[m.path] = {a.join('|'), b.join('|')};
        }
        // Comparing whole maps catches a missing override as well as a member that differs without
        // being listed.
        EXPECT_EQ(differing, expected[lang]) << "language " << lang;
    }
    // The loop ended in language 0, so the English text is expected.
    EXPECT_EQ(varlo->messages.FileNotExist1, "File doesn't exist: <br><b>%1");
}

TEST(VarloTexts, EveryOverrideNamesATextMember)
{
    for (const LocaleOverride& o : varloTextOverrides()) {
        // A misspelt path gives 0, and so does the path of a list member, because its text is not
        // set.
        int found = 0;
        for (const LocaleMember& m : Locale::members())
            found += m.text && qstrcmp(m.path, o.path) == 0;
        EXPECT_EQ(found, 1) << o.path;
    }
}
