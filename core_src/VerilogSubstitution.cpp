/*
 * Replaces names in a Verilog expression by their values, working on a copy of the text. The
 * unit's own parameters are applied first, then the cached defines and local parameters. The cache
 * holds plain pointers taken from the referenced index; apply rebuilds it after invalidate, so a
 * missed invalidate leaves stale pointers in use.
 */
#include "VerilogSubstitution.h"

#include <algorithm>

#include "HdlConstruction.h"
#include "HdlText.h"
#include "ValuebleConstruction.h"

VerilogSubstitution::VerilogSubstitution(const HdlParser::ModulesHash& modulesHashMap)
    : hash(modulesHashMap)
{
}

void VerilogSubstitution::refresh()
{
    valued.clear();
    for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
        HdlConstruction* unit = it.value();
        if (!unit || (unit->type != HdlConstruction::DEFINE && unit->type != HdlConstruction::LOCAL_PARAM))
            continue;
        if (auto* v = dynamic_cast<ValuebleConstruction*>(unit))
            valued.append(v);
    }
    // Order matters because each replacement works on the result of the previous one. With A
    // defined as `B and B as 8, "`A" becomes "`B" and then "8"; a value that brings in a name
    // sorted earlier is not expanded again.
    std::stable_sort(valued.begin(), valued.end(),
                     [](const ValuebleConstruction* a, const ValuebleConstruction* b) { return a->name < b->name; });
    valid = true;
}

QString VerilogSubstitution::apply(const QString& text, const HdlConstruction* md, Kinds kinds,
                                   const HdlConstruction* skip)
{
    QString result = text;
    if (md) {
        for (const HdlParam& param : md->params)
            HdlText::replaceIdentifier(result, param.name, param.value, HdlText::MaxSubstitutedLength);
    }
    if (!valid)
        refresh();
    for (const ValuebleConstruction* unit : qAsConst(valued)) {
        if (unit == skip)
            continue;
        if (unit->type == HdlConstruction::LOCAL_PARAM && kinds != DefinesAndLocalParams)
            continue;
        const QChar prefix = unit->type == HdlConstruction::DEFINE ? QLatin1Char('`') : QChar();
        HdlText::replaceIdentifier(result, unit->name, unit->value, HdlText::MaxSubstitutedLength, prefix);
    }
    return result;
}
