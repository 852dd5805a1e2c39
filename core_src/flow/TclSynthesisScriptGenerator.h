#pragma once

#include "flow/SynthesisScriptGenerator.h"

struct SynthesisScriptInputs;

// For a ".tcl" template: calls the tool's generator procedure (the tool's
// gen_proc_name) in the program's Tcl interpreter with option words that
// describe the project; the procedure writes the script. The call is made
// of words, never of script text: values reach the procedure unchanged and
// are never evaluated.
class TclSynthesisScriptGenerator : public SynthesisScriptGenerator
{
public:
    using SynthesisScriptGenerator::SynthesisScriptGenerator;

    // The script path; throws std::runtime_error "ERROR: <result>" when the
    // procedure fails or does not exist.
    QString generate(const QStringList& clkList, const QStringList& additionalOptions,
                     bool useCustomSynthesisOrder) override;

    // The procedure's argument words, in order. List values are one word
    // each (a proper Tcl list); each additional option is split into words
    // at blanks, a double-quoted stretch staying one word.
    static QStringList procedureWords(const SynthesisScriptInputs& inputs, const QStringList& additionalOptions);
    // `items` as one Tcl list word.
    static QString tclList(const QStringList& items);
};
