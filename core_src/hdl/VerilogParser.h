#pragma once

#include <QString>

#include "hdl/HdlParser.h"

class VerilogFileData;

// Reads a Verilog file into its VerilogFileData record: modules (also
// macromodules), interfaces, packages, file-level functions and local
// parameters, and the file's defines. A statement scanner, not a grammar:
// preprocessor conditionals are not evaluated, includes not followed,
// expressions not computed and instantiations not read.
class VerilogParser : public HdlParser
{
public:
    explicit VerilogParser(const QString& filepath);

    // A VerilogFileData `data` is refilled in place (its old units, defines
    // and functions are released first); anything else gets a new record.
    HDLFileData* parseFile(ModulesHash& modulesHashMap, HDLFileData* data) override;

    // Collects the macro definitions of `buf` (normalised text) outside
    // modules, functions, packages and interfaces into `data`'s defines and
    // the index; each value is the one word after the name, with the
    // index's defines substituted.
    void parseVerilogForDefines(QString buf, ModulesHash& modulesHashMap, VerilogFileData* data);

    // Comments and attribute instances removed (not inside string literals),
    // tabs and line ends made blanks. `mask` receives the same text with the
    // contents of string literals replaced by "_".
    static QString normalize(const QString& source, QString* mask = nullptr);
};
