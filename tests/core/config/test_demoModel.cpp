// Loads the bundled demo installation and compares a listing of its model
// with the checked-in expectation (demo_model.expected; "$ROOT" stands for
// the demo folder).

#include "config/ChipPvt.h"
#include "config/CompilerData.h"
#include "config/ExternalToolData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "config/OptionsGroup.h"
#include "config/ProgramToolsData.h"
#include "sources/SubDirectoryData.h"
#include "config/ToolOption.h"
#include "foundation/utils.h"
#include "programdata/ConfigExpressions.h"
#include "programdata/ProgramData.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

namespace {

// Builds one line of space-separated key=value fields. The signature and type are always written;
// the others appear only when they differ from their unset value. The listing uses this for the
// options of tools, synthesis tools, cores and the general options, so a change here alters all of
// those sections of the expected text.
QString optionLine(const ToolOption* o)
{
    QStringList fields{QStringLiteral("option %1").arg(o->signature),
                       QStringLiteral("type=%1").arg(o->data_type)};
    // Null and empty strings compare equal in Qt, so either one drops the field. Where the unset
    // value is "0", as for default_state and without_signature, an empty string does differ from
    // it and is printed as "default_state=" with nothing behind it.
    auto add = [&fields](const char* name, const QString& value, const QString& unset = QString()) {
        if (value != unset)
            fields << QStringLiteral("%1=%2").arg(QLatin1String(name), value);
    };
    add("values_range", o->values_range);
    add("default_value", o->default_value);
    add("default_state", o->default_state, QStringLiteral("0"));
    add("without_signature", o->without_signature, QStringLiteral("0"));
    add("desc", o->desc_short_eng);
    add("filter", o->filter);
    add("group", o->option_group);
    QStringList variants;
    for (auto it = o->variants.cbegin(); it != o->variants.cend(); ++it)
        variants << it.key() + QStringLiteral("->") + it.value();
    // An option without variants joins to an empty string, so the field is dropped like any other
    // unset one.
    add("variants", variants.join(QLatin1Char(',')));
    return fields.join(QLatin1Char(' '));
}

// Writes the model section by section in a fixed order. The result is compared with the expected
// file character by character, so changing a label, the order of sections or even the spacing
// means changing demo_model.expected as well.
QString listing(ProgramData& data)
{
    QString out;
    // A text stream on a QString appends to it directly, so the string can be returned at the end
    // without a flush.
    QTextStream s(&out);
    s << "config files: " << data.getConfigFiles().join(QStringLiteral(", ")) << "\n";
    s << "tools:\n";
    for (const ExternalToolData* t : data.__getToolsData()) {
        s << "  " << t->name << ": showing_name=" << t->showing_name << " type=" << t->type
          << " exec=" << t->exec << " root_dir=" << t->root_dir << " call_string=" << t->callString
          << " config=" << t->configFile << "\n";
        // Tool options also show the configuration file they carry, which is appended here and not
        // in optionLine, because the other option lists are printed without it.
        for (const ToolOption* o : t->options)
            s << "    " << optionLine(o) << " config=" << o->configFile << "\n";
    }
    s << "synthesis tools:\n";
    for (const CompilerData* c : data.getCompilersData()) {
        s << "  " << c->name << ": shown_name=" << c->shown_name << " exec_path=" << c->exec_path
          << " default_path=" << c->default_path << " template=" << c->default_script_template
          << " script_option=" << c->script_option << " result_suffix=" << c->result_suffix
          << " working_dir=" << c->working_dir << " lut=" << c->has_lut_flow << " lib=" << c->has_lib_flow
          << "\n";
        for (const ToolOption* o : c->options)
            s << "    " << optionLine(o) << "\n";
    }
    s << "sub-directory kinds:\n";
    // Extension lists are joined in their stored order, so the same extensions in another order
    // count as a difference.
    for (const SubDirectoryData* d : data.getSubDirectoriesData()) {
        s << "  " << d->name << ": " << d->shown_name_eng << " / " << d->shown_name_rus << " dir=" << d->directory
          << " exts=" << d->extensions.join(QLatin1Char(',')) << " auto_exts="
          << d->auto_extensions.join(QLatin1Char(',')) << " auto_update=" << d->auto_update << "\n";
    }
    // Of the backup only the icarus path is printed; a change in its other fields does not show up
    // in the comparison.
    const ProgramToolsData* tools = data.getToolsData();
    s << "simulators: icarus=" << tools->IcarusVerilogExecPath << " vvp=" << tools->IcarusVVPExecPath
      << " ghdl=" << tools->GHDLExecPath << " backup icarus=" << data.getToolsDataBackup()->IcarusVerilogExecPath
      << "\n";
    // Held in a local so that both iterators of the loop belong to the same map. A QMap is walked
    // in key order, which keeps the variable lines sorted by name, whatever order they were
    // declared in. The values are pointers and are dereferenced unchecked, so each must be
    // non-null.
    const QMap<QString, QString*> variables = data.getOtherVariables();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        s << "variable " << it.key() << " = " << *it.value() << "\n";
    for (const auto& pair : data.getVariableRedefinitions())
        s << "redefinition " << pair.first << " = " << pair.second << "\n";
    s << "general options:\n";
    for (const ToolOption* o : data.getGeneralOptions())
        s << "  " << optionLine(o) << "\n";
    s << "option groups:\n";
    for (const OptionsGroup* g : data.getOptionsGroups())
        s << "  " << g->name << ": " << g->shown_name << " / " << g->shown_name_rus << "\n";
    s << "cores:\n";
    for (const KelProjectData* k : data.getKelProjectDataList()) {
        // Flows are turned into their names before joining, so the expected file holds the text
        // FlowToString gives and not enum numbers.
        QStringList flows;
        for (FlowType f : k->core_flows)
            flows << FlowToString(f);
        s << "  " << k->core_name << ": path=" << k->core_path << "\n"
          << "    executable=" << k->core_executable << "\n"
          << "    library_dir=" << k->core_library_dir << "\n"
          << "    le_tcl=" << k->core_le_tcl << "\n"
          << "    io_tcl=" << k->core_io_tcl << "\n"
          << "    le_liberty=" << k->core_le_liberty << "\n"
          << "    cell_defines=" << k->core_cell_defines << "\n"
          << "    flows=" << flows.join(QLatin1Char(',')) << "\n";
        for (const ToolOption* o : k->core_options)
            s << "    " << optionLine(o) << "\n";
        // Chips are nested under their core and PVT entries under their chip. Only the indentation
        // shows in the text which record a line belongs to.
        for (const KelProjectChip* c : k->core_chips) {
            s << "    chip " << c->chip_name << ": project=" << c->chip_project << " family=" << c->chip_family
              << " manufacturer=" << c->chip_manufacturer << " le=" << c->chip_param_le << " io="
              << c->chip_param_io << " inputs=" << c->chip_num_of_inputs << " le_types="
              << c->chip_le_types.join(QLatin1Char(',')) << " io_types=" << c->chip_io_types.join(QLatin1Char(','))
              << "\n"
              << "      core_script=" << c->chip_core_script << "\n"
              << "      index=" << c->chip_index << "\n"
              << "      place=" << c->chip_place << "\n"
              << "      ext=" << c->chip_ext << "\n";
            for (const ChipPvt* p : c->chip_pvts)
                s << "      pvt " << p->signature << ": name=" << p->name << " voltage=" << p->voltage
                  << " temperature=" << p->temperature << " dir=" << p->dir << "\n";
        }
    }
    s << "references:\n";
    // These go through the expression evaluator instead of the getters used above. They cover a
    // bare name, a number after a dot, a record name in parentheses and an option nested in a
    // record. A new entry adds one line to the expected file at the same position.
    const QStringList references = {
        QStringLiteral("$tool(gtkwave).root_dir"),
        QStringLiteral("$tool(gtkwave).exec"),
        QStringLiteral("$tool(gtkwave).option(--rcfile).type"),
        QStringLiteral("$tool"),
        QStringLiteral("$tool.1"),
        QStringLiteral("$compiler"),
        QStringLiteral("$compiler(yosys).exec_path"),
        QStringLiteral("$compiler(yosys).tesmor_option"),
        QStringLiteral("$config.general_option(-top).value"),
        QStringLiteral("$config.general_option(-top).state"),
        QStringLiteral("$general_option"),
        QStringLiteral("$kel_project"),
        QStringLiteral("$kel_project(K1).flows"),
        QStringLiteral("$kel_project(K1).option(-seed).default_value"),
        QStringLiteral("$TOP_LIB"),
        QStringLiteral("$root"),
        QStringLiteral("$bin"),
        QStringLiteral("$config_dir"),
        QStringLiteral("$config.kelproject_datafile"),
        QStringLiteral("$icarus_exec"),
        QStringLiteral("$subdir"),
        QStringLiteral("$subdir(constraints).extensions"),
    };
    for (const QString& r : references)
        s << "  " << r << " = " << data.expressions().getValue(r) << "\n";
    return out;
}

TEST(DemoInstallation, ModelMatchesExpectation)
{
    // The same string serves to locate the demo and, later, as the text replaced by $ROOT, so it
    // has to be spelled as the paths appear in the model.
    const QString root = sourcePath("/demo");
    ProgramData data(root + QStringLiteral("/bin"));
    RecordingReporter reports;
    // Set before reading, so that problems found while the configuration loads are collected.
    data.setReporter(&reports);
    data.readConfiguration(root + QStringLiteral("/configs/config.ini"));
    // A reported problem fails the test but does not end it, so the listing is still compared and
    // can show what the problem did to the model.
    EXPECT_TRUE(reports.problems.isEmpty()) << reports.texts().join(QLatin1Char('\n')).toStdString();

    // Replaces every occurrence, including those inside evaluated references, which makes the text
    // independent of where the sources are checked out.
    const QString actual = listing(data).replace(root, QStringLiteral("$ROOT"));
    QFile expectedFile(testDataPath("/demo_model.expected"));
    // Ends the test here if the expectation cannot be opened; in that case no demo_model.actual is
    // written either.
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString expected = QString::fromUtf8(expectedFile.readAll());
    // On a mismatch the full listing is saved in the current working directory, ready to be diffed
    // against the expectation. If that file cannot be opened the step is skipped, and the
    // comparison below still fails the test.
    if (actual != expected) {
        QFile out(QStringLiteral("demo_model.actual"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Text))
            out.write(actual.toUtf8());
    }
    EXPECT_EQ(expected.toStdString(), actual.toStdString());
}

}
