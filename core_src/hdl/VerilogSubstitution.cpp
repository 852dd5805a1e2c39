/*
 * Replaces names in a piece of text by the values known for them. A call to apply first uses the
 * parameters of the given unit, then a name table built from the index. That table is built on the
 * first call that needs it, and from then on registerUnit must keep it in step with the index.
 */
#include "hdl/VerilogSubstitution.h"

#include <functional>
#include <queue>
#include <vector>

#include "foundation/HdlText.h"
#include "hdl/HdlConstruction.h"
#include "hdl/ValuebleConstruction.h"

namespace {
bool isValued(const HdlConstruction* unit)
{
    return unit && (unit->type == HdlConstruction::DEFINE || unit->type == HdlConstruction::LOCAL_PARAM);
}

// Every maximal run of identifier characters in `text`.
QStringList identifiers(const QString& text)
{
    QStringList found;
    HdlText::forEachIdentifier(text, [&](int start, int end) { found << text.mid(start, end - start); });
    return found;
}
}

VerilogSubstitution::VerilogSubstitution(const HdlParser::ModulesHash& modulesHashMap)
    : index(modulesHashMap)
{
}

void VerilogSubstitution::gather() const
{
    if (gathered)
        return;
    // From here on the index is not walked again, so each later change has to come through
    // registerUnit to be seen.
    gathered = true;
    for (auto it = index.cbegin(); it != index.cend(); ++it)
        add(it.value());
}

void VerilogSubstitution::add(HdlConstruction* unit) const
{
    auto* valued = isValued(unit) ? dynamic_cast<ValuebleConstruction*>(unit) : nullptr;
    if (!valued || valued->name.isEmpty())
        return;
    // Several units may share a name; they are kept in the order in which they were added.
    byName[valued->name].append(valued);
    if (!HdlText::isIdentifier(valued->name))
        ++specialNames[valued->name];
}

// Finds the entry through the unit's current name, so it has to run while the unit is alive and
// before it is renamed.
void VerilogSubstitution::remove(HdlConstruction* unit) const
{
    auto* valued = isValued(unit) ? dynamic_cast<ValuebleConstruction*>(unit) : nullptr;
    if (!valued)
        return;
    auto it = byName.find(valued->name);
    if (it == byName.end() || !it->removeOne(valued))
        return;
    if (it->isEmpty())
        byName.erase(it);
    auto special = specialNames.find(valued->name);
    if (special != specialNames.end() && --special.value() <= 0)
        specialNames.erase(special);
}

// The old units are read from the index, so they must leave the name table before the index drops
// them. The hash passed here has to be the one given to the constructor, because a later gather
// walks that one.
void VerilogSubstitution::registerUnit(HdlParser::ModulesHash& modulesHashMap, HdlConstruction* unit)
{
    // Not gathered yet: the index itself holds the change.
    if (gathered)
        for (HdlConstruction* old : modulesHashMap.values(unit->name))
            remove(old);
    modulesHashMap.remove(unit->name);
    modulesHashMap.insert(unit->name, unit);
    if (gathered)
        add(unit);
}

QString VerilogSubstitution::apply(const QString& text, const HdlConstruction* md, Kinds kinds,
                                   const HdlConstruction* skip) const
{
    QString result = text;
    if (md)
        result = md->paramIndex().substitute(result);
    // Index names begin with a letter or an underscore; text without such a
    // word (a range of numbers) needs no index.
    bool named = false;
    for (const QString& word : identifiers(result))
        if (word.at(0).isLetter() || word.at(0) == QLatin1Char('_'))
            named = true;
    if (!named)
        return result;
    gather();
    if (byName.isEmpty())
        return result;

    // Names are tried in order; only names that occur in the text can
    // change it, so the candidates are the identifiers of the text (found
    // again after every change) and the names that are no identifiers.
    std::priority_queue<QString, std::vector<QString>, std::greater<QString>> candidates;
    // After a change only names greater than the last one tried are added, so the loop moves
    // forward and ends. With local parameters A = B and B = 8, "A" becomes "B" and then "8"; with
    // B = A and A = 8, "B" stops at "A".
    auto collect = [&](const QString* after) {
        for (const QString& word : identifiers(result))
            if ((!after || word > *after) && byName.contains(word))
                candidates.push(word);
    };
    collect(nullptr);
    // The identifier scan cannot find these names in the text, so they are tried on every run that
    // gets this far.
    for (auto it = specialNames.cbegin(); it != specialNames.cend(); ++it)
        candidates.push(it.key());

    QString done;
    bool started = false;
    while (!candidates.empty()) {
        const QString name = candidates.top();
        candidates.pop();
        // The same name can be queued several times; it is tried once.
        if (started && name <= done)
            continue;
        started = true;
        done = name;
        const QString before = result;
        for (const ValuebleConstruction* unit : byName.value(name)) {
            // Leaving out `skip` keeps a unit from being expanded into its own value.
            if (unit == skip || (unit->type == HdlConstruction::LOCAL_PARAM && kinds != DefinesAndLocalParams))
                continue;
            const QChar prefix = unit->type == HdlConstruction::DEFINE ? QLatin1Char('`') : QChar();
            HdlText::replaceIdentifier(result, unit->name, unit->value, HdlText::MaxSubstitutedLength, prefix);
        }
        if (result != before)
            collect(&done);
    }
    return result;
}
