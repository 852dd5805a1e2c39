// Tool options: headers, keys, file filters, variants, tree groups and the
// default backup.

#include "config/OptionsGroup.h"
#include "config/OptionTreeGroup.h"
#include "config/ToolOption.h"
#include "programdata/ConfigExpressions.h"
#include "programdata/ProgramData.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Splits a block the way the constructors expect it: the header is the first entry, and
// indentation and empty lines are kept.
QStringList lines(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

TEST(ToolOption, HeaderGivesTheSignature)
{
    struct Case {
        const char* header;
        const char* signature;
        const char* withoutSignature;
    };
    // The signature is the word after the first space, without square brackets. In the tab case
    // the only space stands before the brace, so "{" is taken as the signature. The flag
    // without_signature is 0 when the word starts with "-" or "+", and 1 otherwise, including for
    // a header with no second word.
    const Case cases[] = {
        {"option -lut {", "-lut", "0"},
        {"general_option flags {", "flags", "1"},
        {"option +define {", "+define", "0"},
        {"option\t-lut {", "{", "1"},
        {"    option [-x] {", "-x", "0"},
        {"option", "", "1"},
    };
    for (const Case& c : cases) {
        ToolOption option(QStringList{QString::fromUtf8(c.header)}, nullptr);
        EXPECT_EQ(option.signature, QString::fromUtf8(c.signature)) << c.header;
        EXPECT_EQ(option.without_signature, QString::fromUtf8(c.withoutSignature)) << c.header;
    }
}

TEST(ToolOption, ReadsItsKeys)
{
    // Two values are changed while they are read. In "a=b" the text after the second equals sign
    // is kept, giving b, and the run of spaces in the short description shrinks to one. The last
    // two keys match no field and are skipped.
    ToolOption option(lines("option -x {\n"
                            "    type = int\n"
                            "    values_range = [0, 10]\n"
                            "    default_value = a=b\n"
                            "    default_state = 1\n"
                            "    strong_value = s\n"
                            "    option_group = g\n"
                            "    desc_short_eng = Use   fast mode\n"
                            "    desc_short_rus = r\n"
                            "    desc_full_eng = fe\n"
                            "    desc_full_rus = fr\n"
                            "    is_static = 1\n"
                            "    not_editable = 1\n"
                            "    off_on_empty = 1\n"
                            "    source = src\n"
                            "    quotes = 1\n"
                            "    add_to_clear_run = 1\n"
                            "    gen_script_option = 1\n"
                            "    option = ignored\n"
                            "    unknown = ignored\n"
                            "}"), nullptr);
    EXPECT_EQ(option.signature, QStringLiteral("-x"));
    EXPECT_EQ(QStringList({option.data_type, option.values_range, option.default_value, option.default_state,
                           option.strong_value, option.option_group, option.desc_short_eng, option.desc_short_rus,
                           option.desc_full_eng, option.desc_full_rus, option.is_static, option.not_editable,
                           option.off_on_empty, option.source, option.quotes, option.add_to_clear_run,
                           option.gen_script_option}),
              QStringList({"int", "[0, 10]", "b", "1", "s", "g", "Use fast mode", "r", "fe", "fr", "1", "1", "1",
                           "src", "1", "1", "1"}));
    // Reading fills in the defaults but does not apply them: the value stays empty although the
    // default is b, and the state stays 0 although default_state is 1.
    EXPECT_EQ(option.value, QString());
    EXPECT_EQ(option.state, QStringLiteral("0"));
}

TEST(ToolOption, FilterTextBecomesAPattern)
{
    // Just the first filter before ";;" counts. In "HDL files (*.v *.sv);;All (*)" the masks
    // inside the parentheses become (.*\.v) and (.*\.sv), joined with "|". Without parentheses
    // each word becomes an alternative, provided the text holds a mask; otherwise the pattern is
    // empty.
    const std::vector<std::pair<QString, QString>> cases = {
        {"HDL files (*.v *.sv);;All (*)", "(.*\\.v)|(.*\\.sv)"},
        {"All (*)", "(.*)"},
        {"Tcl (*.tcl)", "(.*\\.tcl)"},
        {"Verilog *.v", "(Verilog)|(.*\\.v)"},
        {"No masks", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolOption::filterToPattern(c.first), c.second) << c.first.toStdString();

    // The option keeps both forms: filter holds the pattern, explorer_filter the text as written.
    ToolOption option(lines("option -f {\n    filter = Tcl (*.tcl)\n}"), nullptr);
    EXPECT_EQ(option.filter, QStringLiteral("(.*\\.tcl)"));
    EXPECT_EQ(option.explorer_filter, QStringLiteral("Tcl (*.tcl)"));
}

TEST(ToolOption, KeysThatDependOnTheTypeLine)
{
    // Keys take effect in the order of their lines. With files_list already known, the filter
    // keeps its written form. In listAfter the type comes too late, and the filter has already
    // been turned into a pattern.
    ToolOption list(lines("option -f {\n    type = files_list\n    filter = Tcl (*.tcl)\n}"), nullptr);
    EXPECT_EQ(list.filter, QStringLiteral("Tcl (*.tcl)"));
    EXPECT_EQ(list.explorer_filter, QStringLiteral("Tcl (*.tcl)"));
    ToolOption listAfter(lines("option -f {\n    filter = Tcl (*.tcl)\n    type = files_list\n}"), nullptr);
    EXPECT_EQ(listAfter.filter, QStringLiteral("(.*\\.tcl)"));

    // For the same reason checkable is ignored when it stands before the files_tree line and
    // accepted when it follows it. The destination group comes after the type here and is stored.
    ToolOption tree(lines("option -t {\n    checkable = 1\n    type = files_tree\n"
                          "    opened_files_destination_group = g\n}"), nullptr);
    EXPECT_EQ(tree.checkable, QStringLiteral("0"));
    EXPECT_EQ(tree.opened_files_destination_group, QStringLiteral("g"));
    ToolOption treeAfter(lines("option -t {\n    type = files_tree\n    checkable = 1\n}"), nullptr);
    EXPECT_EQ(treeAfter.checkable, QStringLiteral("1"));
    ToolOption other(lines("option -t {\n    type = string\n    checkable = 1\n}"), nullptr);
    EXPECT_EQ(other.checkable, QStringLiteral("0"));
}

TEST(ToolOption, VariantsAreOrderedByShownName)
{
    // A quoted word stands for itself, and a pair in angle brackets gives the shown name and then
    // the value, so Big maps to -B. The empty pair is dropped and the second "b" adds nothing.
    // Upper case sorts before lower case, which puts Big ahead of a.
    ToolOption option(lines("option -v {\n    type = variant\n"
                            "    values_range = \"b\" \"a\" < \"Big\" , \"-B\" > <\"\", \"\"> \"b\"\n}"), nullptr);
    EXPECT_EQ(option.variants.keys(), QStringList({"Big", "a", "b"}));
    EXPECT_EQ(option.variants.values(), QStringList({"-B", "a", "b"}));

    // Without the variant type the same values_range is not split into variants.
    ToolOption notVariant(lines("option -v {\n    values_range = \"a\"\n}"), nullptr);
    EXPECT_TRUE(notVariant.variants.isEmpty());
}

TEST(ToolOption, TreeGroups)
{
    // A group is kept once its own closing brace is read. The first one is still open when g1
    // begins and is dropped, and the last one runs into the end of the text and is lost. The inner
    // braces do not end g1, since the keys after them are still read. The brace in "x }" is part
    // of the value because it does not stand alone on its line.
    ToolOption option(lines("option -t {\n"
                            "    type = files_tree\n"
                            "    group dropped {\n"
                            "        name = never\n"
                            "    group g1 {\n"
                            "        name = First\n"
                            "        alt_name = A\n"
                            "        inner {\n"
                            "        }\n"
                            "        filter = *.v\n"
                            "        from = f\n"
                            "        parent = p\n"
                            "        auto_selection = 1\n"
                            "        open_button = 1\n"
                            "        variants = v\n"
                            "        value = x }\n"
                            "    }\n"
                            "    group g2 {\n"
                            "        name = Second\n"
                            "    }\n"
                            "    group unclosed {\n"
                            "        name = Lost\n"), nullptr);
    // The size is asserted rather than expected, because the lines below index into the list and
    // would go out of range.
    ASSERT_EQ(option.groups.size(), 2);
    const OptionTreeGroup* g = option.groups.at(0);
    EXPECT_EQ(QStringList({g->getName(), g->getAltName(), g->getFilter(), g->getFrom(), g->getParent(),
                           g->getAuto_selection(), g->getOpen_button(), g->getVariants(), g->getValue()}),
              QStringList({"First", "A", "*.v", "f", "p", "1", "1", "v", "x }"}));
    EXPECT_EQ(option.groups.at(1)->getName(), QStringLiteral("Second"));
    // Group g2 does not mention auto_selection, so this is the value a group starts with.
    EXPECT_EQ(option.groups.at(1)->getAuto_selection(), QStringLiteral("0"));
}

TEST(ToolOption, DefaultBackupRestoresAllButScriptFlagAndVariants)
{
    ToolOption option(lines("option -v {\n    type = variant\n    values_range = \"a\"\n    default_value = a\n"
                            "    default_state = 1\n    gen_script_option = 0\n    group g {\n    }\n}"), nullptr);
    // Reading a block from text already makes the backup, so the test can change fields right
    // away.
    ASSERT_TRUE(option.defaultBackup);
    ASSERT_EQ(option.groups.size(), 1);
    // The list holds pointers, so clearing option.groups does not delete the groups. The restored
    // list must contain the very same objects, not copies.
    const QList<OptionTreeGroup*> groups = option.groups;
    option.value = QStringLiteral("changed");
    option.state = QStringLiteral("1");
    option.default_value = QStringLiteral("other");
    option.desc_full_rus = QStringLiteral("d");
    option.configDir = QStringLiteral("/c");
    option.groups.clear();
    option.gen_script_option = QStringLiteral("1");
    option.variants.insert(QStringLiteral("z"), QStringLiteral("z"));
    // The fields return to what they were when the backup was made, not to the option's defaults:
    // the value becomes empty, not a, and the state 0, not 1. The script flag keeps the new 1, and
    // the variants keep the added z beside a.
    option.applyDefaultBackup();
    EXPECT_EQ(option.value, QString());
    EXPECT_EQ(option.state, QStringLiteral("0"));
    EXPECT_EQ(option.default_value, QStringLiteral("a"));
    EXPECT_EQ(option.desc_full_rus, QString());
    EXPECT_EQ(option.configDir, QString());
    EXPECT_EQ(option.groups, groups);
    EXPECT_EQ(option.gen_script_option, QStringLiteral("1"));
    EXPECT_EQ(option.variants.size(), 2);

    // A fresh option has no backup; restoring does nothing.
    ToolOption empty;
    empty.value = QStringLiteral("v");
    empty.applyDefaultBackup();
    EXPECT_EQ(empty.value, QStringLiteral("v"));
    // The backup takes the fields as they are at the time of the call. The value v is therefore
    // what comes back after it has been cleared.
    empty.makeDefaultBackup();
    empty.value.clear();
    empty.applyDefaultBackup();
    EXPECT_EQ(empty.value, QStringLiteral("v"));
}

TEST(ToolOption, ValuesAreEvaluatedThroughTheProgramData)
{
    EXPECT_EQ(ToolOption(lines("option -x {\n    default_value = $nothing\n}"), nullptr).default_value,
              QStringLiteral("$nothing")); // no program data: kept as written
    ProgramData data(QStringLiteral("/install/bin"));
    // With the program data at hand, the reference and the quoted text are joined. The directory
    // keeps its "..", giving /install/bin/../bin/tool. The program data must outlive the reading,
    // as the option is given a pointer to its expressions.
    ToolOption option(lines("option -x {\n    default_value = $bin + '/tool'\n    source = $nothing\n}"),
                      &data.expressions());
    EXPECT_EQ(option.default_value, QStringLiteral("/install/bin/../bin/tool"));
    // A reference that resolves to nothing leaves the written text in place, so the field holds
    // $nothing and not an empty string.
    EXPECT_EQ(option.source, QStringLiteral("$nothing"));
}

TEST(OptionsGroup, ReadsNameAndTitles)
{
    // A tab after the keyword is accepted here, unlike in the header of a tool option. For "Timing
    // = T" the text after the second equals sign is taken, the Cyrillic title has to survive
    // unchanged, and the unknown key has no effect.
    OptionsGroup group(lines("options_group\tTiming {\n    shown_name = Timing = T\n    shown_name_rus = Т\n"
                             "    other = x\n}"), nullptr);
    EXPECT_EQ(group.getName(), QStringLiteral("Timing"));
    EXPECT_EQ(group.getShownName(), QStringLiteral("T"));
    EXPECT_EQ(group.getShownNameRus(), QStringLiteral("Т"));
}

}
