/*
 * Picks the generator class from the template path's ending and hands ownership of the new object
 * to the caller. The comparison is case-sensitive, so a path ending in ".TCL" matches neither
 * branch and throws.
 */
#include "flow/SynthesisScriptGenerator.h"

#include "flow/ScSynthesisScriptGenerator.h"
#include "flow/TclSynthesisScriptGenerator.h"

#include <stdexcept>

std::unique_ptr<SynthesisScriptGenerator> SynthesisScriptGenerator::getGenerator(const QString& templatePath,
                                                                                 ProgramData* programData)
{
    if (templatePath.endsWith(QLatin1String(".tcl")))
        return std::make_unique<TclSynthesisScriptGenerator>(templatePath, programData);
    if (templatePath.endsWith(QLatin1String(".sc")))
        return std::make_unique<ScSynthesisScriptGenerator>(templatePath, programData);
    throw std::runtime_error("Unsupported script extension");
}
