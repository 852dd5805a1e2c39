/*
 * Hands a project's synthesis settings to a generator procedure in the program's Tcl interpreter.
 * generate() gathers the inputs, puts the procedure's name in front of the words from
 * procedureWords() and evaluates them as one command. File lists go through tclList() first, so
 * that each list travels as a single word. The interpreter must exist before the call, and its
 * result string is used only as error text.
 */
#include "flow/TclSynthesisScriptGenerator.h"

#include "flow/SynthesisScriptInputs.h"
#include "foundation/utils.h"
#include "programdata/ProgramData.h"

#include <tcl.h>

#include <stdexcept>
#include <vector>

QString TclSynthesisScriptGenerator::tclList(const QStringList& items)
{
    // A new Tcl object has no references; the one taken here keeps the list alive until its text
    // has been copied into `result`.
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(list);
    for (const QString& item : items) {
        const QByteArray bytes = item.toUtf8();
        Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(bytes.constData(), bytes.size()));
    }
    // Tcl adds the quoting an element needs: the items "a b.v" and "c.v" become the text {a b.v}
    // c.v, which reads back as two elements. No items give an empty word.
    int length = 0;
    const char* text = Tcl_GetStringFromObj(list, &length);
    const QString result = QString::fromUtf8(text, length);
    Tcl_DecrRefCount(list);
    return result;
}

QStringList TclSynthesisScriptGenerator::procedureWords(const SynthesisScriptInputs& in,
                                                        const QStringList& additionalOptions)
{
    QStringList words;
    words << QStringLiteral("-compiler") << in.toolName;
    words << QStringLiteral("-out_script") << in.scriptPath;
    words << QStringLiteral("-v") << tclList(in.verilog);
    words << QStringLiteral("-sv") << tclList(in.systemVerilog);
    words << QStringLiteral("-vhdl") << tclList(in.vhdl);
    if (!in.vhdl.isEmpty()) {
        words << QStringLiteral("-ghdl_lib") << in.ghdlLibDir;
        // All libraries share one word. A run of library lib1 with a.vhd and b.vhd, and top module
        // cpu, adds " --work=lib1 a.vhd b.vhd -e cpu ".
        QString ghdl;
        for (const HdlLibraryRuns& library : in.libraries) {
            for (const auto& run : library.runs)
                ghdl += QStringLiteral(" --work=%1 %2").arg(run.first, run.second.join(QLatin1Char(' ')));
            if (!library.topModule.isEmpty())
                ghdl += QStringLiteral(" -e %1 ").arg(library.topModule);
        }
        words << QStringLiteral("-ghdl") << ghdl;
    }
    words << QStringLiteral("-lib") << tclList(in.pvtAllLibs);
    words << QStringLiteral("-top") << in.top;
    words << QStringLiteral("-lib_dir") << in.libraryDir;
    words << QStringLiteral("-chip_project") << in.coreName;
    if (in.hasPvt) {
        words << QStringLiteral("-pvt") << in.pvtName;
        words << QStringLiteral("-pvt_dir") << in.pvtDir;
    }
    words << QStringLiteral("-out_file") << in.outFile;
    if (in.flow == LIB)
        words << QStringLiteral("-lib_flow");
    else
        words << QStringLiteral("-lut_flow") << in.lutInpCount;
    for (const QString& option : additionalOptions)
        words << splitCallString(option, true);
    return words;
}

QString TclSynthesisScriptGenerator::generate(const QStringList& clkList, const QStringList& additionalOptions,
                                              bool useCustomSynthesisOrder)
{
    Q_UNUSED(clkList);
    Q_UNUSED(useCustomSynthesisOrder);
    const SynthesisScriptInputs inputs =
        SynthesisScriptInputs::gather(programData, SynthesisScriptInputs::TclRules, false);
    Tcl_Interp* interp = programData->getTclInterp();
    if (!interp)
        throw std::runtime_error("ERROR: no Tcl interpreter");

    const QStringList words = QStringList{inputs.genProcName} + procedureWords(inputs, additionalOptions);
    std::vector<Tcl_Obj*> objects;
    objects.reserve(words.size());
    for (const QString& word : words) {
        const QByteArray bytes = word.toUtf8();
        Tcl_Obj* object = Tcl_NewStringObj(bytes.constData(), bytes.size());
        // Tcl_EvalObjv needs its caller to hold a reference to each word during the call, and a
        // fresh object has none.
        Tcl_IncrRefCount(object);
        objects.push_back(object);
    }
    const int code = Tcl_EvalObjv(interp, int(objects.size()), objects.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj* object : objects)
        Tcl_DecrRefCount(object);
    // The result belongs to the interpreter, so releasing the words above does not touch it. It
    // has to be read before anything else is evaluated there.
    const QString result = QString::fromUtf8(Tcl_GetStringResult(interp));
    if (code != TCL_OK)
        throw std::runtime_error(QStringLiteral("ERROR: %1").arg(result).toStdString());
    return inputs.scriptPath;
}
