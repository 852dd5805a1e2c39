#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ToolOption;

// The run settings as they stand: the chosen flow, synthesis tool and
// operating corner, the run options in row order and the free-text
// additional options.
struct RunSettingsState {
    int coreFlowCount = 0;
    QString flow;                  // "LUT", "LIB" or anything else
    QString synthesisKelOption;    // kel_option of the chosen synthesis tool; empty: none
    bool pvtChosen = false;        // a corner is shown in the corner row
    QString pvtSignature;          // that corner's signature
    QList<const ToolOption*> options;
    QString additionalOptions;     // as typed
};

// The fixed head of the place-route call as the preview shows it.
struct RunCallHead {
    QString executable;    // the resolved executable; empty: not found
    QString coreScript;    // the chip's core script
    QString netlist;       // the netlist's file name; empty: no top file
    QString cellsTclFile;  // an existing cells file as stored; empty: none
};

// The argument lists of a place-route run, built from the settings alone.
// Every list is a list of separate arguments for QProcess; nothing here is
// ever joined into a command line for a shell.
namespace RunArguments {

// Arguments following the fixed head of the call; additional options are
// split at white space, a double-quoted stretch is one argument with its
// quotes kept.
QStringList toStringList(const RunSettingsState& state);
// The same in display form: every option row in display form, quotes of
// the additional options removed.
QStringList toUserStringList(const RunSettingsState& state);
// Call strings of the options meant for the synthesis-script generator.
QStringList toGenScriptStringList(const RunSettingsState& state);
// "option={signature, state, {value}}" for every option.
QStringList optionsToSaveStringList(const RunSettingsState& state);
// The one-line preview of the whole call.
QString previewText(const RunSettingsState& state, const RunCallHead& head);

// The last component of a path (after the last slash or backslash).
QString lastPathComponent(const QString& path);
// The file name of the netlist synthesis writes for the top module.
QString synthesisNetlistName(const QString& workingDirectory, const QString& topModule,
                             const QString& resultSuffix);

} // namespace RunArguments
