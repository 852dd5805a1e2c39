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

    explicit VerilogSubstitution(const HdlParser::ModulesHash& modulesHashMap);

    // `md`'s parameters first (when `md` is given), then the index's units of
    // the admitted kinds; `skip` is never used as a source.
    QString apply(const QString& text, const HdlConstruction* md, Kinds kinds,
                  const HdlConstruction* skip = nullptr) const;

    // Registers `unit` under its name in the index, as the parsers keep it
    // (every entry under the name goes first), and follows the change.
    void registerUnit(HdlParser::ModulesHash& modulesHashMap, HdlConstruction* unit);

private:
    void add(HdlConstruction* unit);
    void remove(HdlConstruction* unit);

    // Defines and local parameters of the index by name; names that are not
    // plain identifiers (function-like macros) are also listed apart.
    QMap<QString, QList<ValuebleConstruction*>> byName;
    QMap<QString, int> specialNames;
};
