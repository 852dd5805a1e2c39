#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "hdl/HdlParser.h"

class HdlConstruction;
class ValuebleConstruction;

// Rewrites parameter values and range bounds of one Verilog parse: the
// names of the current unit's parameters, then the names of the defines
// (and local parameters) of the folder's index, are replaced by their
// values. Only whole identifiers are replaced; the backtick of a macro use
// goes with the macro's name. Index units are tried in name order.
class VerilogSubstitution
{
public:
    enum Kinds { Defines, DefinesAndLocalParams };

    // `modulesHashMap` outlives the object; its defines and local
    // parameters are gathered on the first substitution that may use them.
    explicit VerilogSubstitution(const HdlParser::ModulesHash& modulesHashMap);

    // `md`'s parameters first (when `md` is given), then the index's units of
    // the admitted kinds; `skip` is never used as a source.
    QString apply(const QString& text, const HdlConstruction* md, Kinds kinds,
                  const HdlConstruction* skip = nullptr) const;

    // Registers `unit` under its name in the index, as the parsers keep it
    // (every entry under the name goes first), and follows the change.
    void registerUnit(HdlParser::ModulesHash& modulesHashMap, HdlConstruction* unit);

private:
    void add(HdlConstruction* unit) const;
    void remove(HdlConstruction* unit) const;
    // Walks the whole index: a file that never needs it stays linear in a
    // folder of thousands of files.
    void gather() const;

    // Defines and local parameters of the index by name; names that are not
    // plain identifiers (function-like macros) are also listed apart.
    const HdlParser::ModulesHash& index;
    mutable bool gathered = false;
    mutable QMap<QString, QList<ValuebleConstruction*>> byName;
    mutable QMap<QString, int> specialNames;
};
