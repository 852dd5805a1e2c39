#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class ProgramData;

// Writes the synthesis script of the open project for its synthesis tool.
// The kind of the tool's template picks the generator: ".sc" templates are
// filled line by line, ".tcl" means the tool's own Tcl procedure writes the
// script. A generator keeps no state between calls.
class SynthesisScriptGenerator
{
public:
    SynthesisScriptGenerator(const QString& script, ProgramData* programData)
        : script(script), programData(programData) {}
    virtual ~SynthesisScriptGenerator() = default;
    SynthesisScriptGenerator(const SynthesisScriptGenerator&) = default;

    // The generator for the template path's ending (".tcl" or ".sc", exact
    // case); any other ending throws std::runtime_error
    // "Unsupported script extension".
    static std::unique_ptr<SynthesisScriptGenerator> getGenerator(const QString& templatePath,
                                                                  ProgramData* programData);

    // Writes the script and returns its path. Throws std::runtime_error
    // (text for the console, naming the file and the reason) on failure.
    virtual QString generate(const QStringList& clkList, const QStringList& additionalOptions,
                             bool useCustomSynthesisOrder) = 0;

    // Verilog files made from the design's VHDL for a template that reads
    // only Verilog; read before the project's Verilog sources.
    void setTranslatedVerilog(const QStringList& files) { translatedVerilog = files; }

protected:
    // The template path as the factory received it (informational).
    QString script;
    ProgramData* programData;
    QStringList translatedVerilog;
};
