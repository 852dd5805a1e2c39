#pragma once

#include <QList>
#include <QString>

#include "HdlParser.h"

class HdlConstruction;
class ValuebleConstruction;

// Rewrites parameter values and range bounds of one Verilog parse: the
// names of the current unit's parameters, then the names of the defines
// (and local parameters) of the folder's index, are replaced by their
// values. Only whole identifiers are replaced; the backtick of a macro use
// goes with the macro's name.
class VerilogSubstitution
{
public:
    enum Kinds { Defines, DefinesAndLocalParams };

    explicit VerilogSubstitution(const HdlParser::ModulesHash& modulesHashMap);

    // `md`'s parameters first (when `md` is given), then the index's units of
    // the admitted kinds in name order; `skip` is never used as a source.
    QString apply(const QString& text, const HdlConstruction* md, Kinds kinds,
                  const HdlConstruction* skip = nullptr);

    // To be called whenever the index changes.
    void invalidate() { valid = false; }

private:
    void refresh();

    const HdlParser::ModulesHash& hash;
    QList<ValuebleConstruction*> valued; // defines and local parameters, by name
    bool valid = false;
};
