/*
 * Turns the run settings into argument lists, save entries and a preview line. The run, display
 * and preview forms share the same start from head(), then add the options in row order and the
 * additional options last, so a change in head() shows in all three. How a single option is
 * written is left to ToolOptionCall.
 */
#include "config/RunArguments.h"

#include <algorithm>

#include "config/ToolOption.h"
#include "config/ToolOptionCall.h"
#include "foundation/utils.h"

namespace RunArguments {

namespace {

// Flow switch, synthesis tool option and corner: the start of both lists.
QStringList head(const RunSettingsState& state)
{
    QStringList args;
    // A core with one flow needs no switch, and a flow other than LUT or LIB adds none.
    if (state.coreFlowCount > 1) {
        if (state.flow == QLatin1String("LUT"))
            args << QStringLiteral("-lut");
        else if (state.flow == QLatin1String("LIB"))
            args << QStringLiteral("-lib");
    }
    if (!state.synthesisKelOption.isEmpty())
        args << state.synthesisKelOption;
    if (state.pvtChosen)
        args << state.pvtSignature;
    return args;
}

} // namespace

QStringList toStringList(const RunSettingsState& state)
{
    QStringList args = head(state);
    for (const ToolOption* option : state.options) {
        // Only "1" keeps an option out of the run, while the generator list below leaves out only
        // "0". An option with another value, such as "2", therefore appears in both lists.
        if (option->gen_script_option != QLatin1String("1"))
            args << ToolOptionCall::callString(*option);
    }
    if (!state.additionalOptions.isEmpty())
        args << splitCallString(state.additionalOptions, false);
    return args;
}

QStringList toUserStringList(const RunSettingsState& state)
{
    QStringList args = head(state);
    // Unlike the run list, this one does not look at gen_script_option, so generator options are
    // shown too.
    for (const ToolOption* option : state.options)
        args << ToolOptionCall::userCallString(*option);
    if (!state.additionalOptions.isEmpty())
        args << splitCallString(state.additionalOptions, true);
    return args;
}

QStringList toGenScriptStringList(const RunSettingsState& state)
{
    QStringList args;
    for (const ToolOption* option : state.options) {
        if (option->gen_script_option != QLatin1String("0"))
            args << ToolOptionCall::callString(*option);
    }
    return args;
}

QStringList optionsToSaveStringList(const RunSettingsState& state)
{
    QStringList entries;
    for (const ToolOption* option : state.options) {
        // An option with signature -seed, state 1 and value 5 gives option={-seed, 1, {5}}.
        // Options that are switched off are saved as well, with their state.
        const QStringList save = ToolOptionCall::saveString(*option);
        if (!save.isEmpty())
            entries << QStringLiteral("option={%1}").arg(save.join(QStringLiteral(", ")));
    }
    return entries;
}

QString previewText(const RunSettingsState& state, const RunCallHead& callHead)
{
    // Missing parts are replaced by placeholders in angle brackets, so the line can be shown
    // before the settings are complete.
    QString line = callHead.executable.isEmpty() ? QStringLiteral("<exec file not found> ")
                                                 : lastPathComponent(callHead.executable) + QLatin1Char(' ');
    line += lastPathComponent(callHead.coreScript) + QStringLiteral(" -i ")
            + (callHead.netlist.isEmpty() ? QStringLiteral("<top_file>") : callHead.netlist);
    if (!callHead.cellsTclFile.isEmpty())
        line += QStringLiteral(" -ulib ") + callHead.cellsTclFile;
    for (const QString& arg : head(state))
        line += QLatin1Char(' ') + arg;
    for (const ToolOption* option : state.options) {
        const QStringList shown = ToolOptionCall::userCallString(*option);
        if (!shown.isEmpty())
            line += QLatin1Char(' ') + shown.join(QLatin1Char(' '));
    }
    // Appended as typed, without the splitting done for the argument lists.
    if (!state.additionalOptions.isEmpty())
        line += QLatin1Char(' ') + state.additionalOptions;
    return line;
}

QString lastPathComponent(const QString& path)
{
    // With no separator both searches give -1, so the cut starts at 0 and the whole text is
    // returned. A path ending in a separator gives an empty text.
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString synthesisNetlistName(const QString& workingDirectory, const QString& topModule,
                             const QString& resultSuffix)
{
    // The directory is cut off again: /work, top and syn give top.syn.v.
    return lastPathComponent(QStringLiteral("%1/%2.%3.v").arg(workingDirectory, topModule, resultSuffix));
}

} // namespace RunArguments
