/*
 * Reads VHDL source in two stages: statements cuts the text into short statements, and parseFile
 * runs each of them through a fixed series of checks for unit ends, entities, port clauses,
 * architectures, packages and configurations. Each statement carries a mask of equal length in
 * which literals are blanked out, so positions found in the mask are valid in the text. Between
 * statements parseFile remembers one open unit, which receives ports until it is ended or claimed.
 * Units are shared through the index, so an entity and its architecture can come from different
 * files.
 */
#include "hdl/VhdlParser.h"

#include <QRegularExpression>
#include <QSet>

#include "foundation/HdlText.h"
#include "hdl/HdlConstruction.h"
#include "hdl/VhdlFileData.h"

namespace {

bool isEnd(const QString& word)
{
    return word.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0;
}

// Compares whole words, so "of" is not found in "offset"; returns -1 when the word is missing.
int indexOfWord(const QStringList& words, const QString& word)
{
    for (int i = 0; i < words.size(); ++i)
        if (words.at(i).compare(word, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Whether `text` holds the keyword `first`, white space, and then `second`
// with word boundaries around it ("\bfirst\b\s+\bsecond\b").
bool followsKeyword(const QString& text, const QString& first, const QString& second)
{
    // White space stands before `second`, so a word boundary there requires its first character to
    // be a word character; otherwise no match is possible.
    if (second.isEmpty() || !HdlText::isWordChar(second.front()))
        return false;
    const bool lastWord = HdlText::isWordChar(second.back());
    int pos = HdlText::findKeyword(text, first, 0);
    while (pos >= 0) {
        int i = pos + first.size();
        const int blanks = i;
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        if (i > blanks && text.midRef(i).startsWith(second)) {
            const int end = i + second.size();
            const bool after = end < text.size() && HdlText::isWordChar(text.at(end));
            // A boundary lies where word and non-word characters meet. Searching "end entity_x"
            // for "entity" fails because "_" continues the word, while "end entity" matches at the
            // end of the text. The comparison is case-sensitive, so the callers pass lower-case
            // text.
            if (after != lastWord)
                return true;
        }
        // An occurrence of `first` followed by something else does not settle the matter; a later
        // one may still match.
        pos = HdlText::findKeyword(text, first, pos + 1);
    }
    return false;
}

bool isVhdl(const HDLFileData* record)
{
    return record && record->type == VHDL;
}

QString stripOpen(QString word)
{
    return word.startsWith(QLatin1Char('(')) ? word.mid(1) : word;
}

QString stripClose(QString word)
{
    if (word.endsWith(QLatin1Char(')')))
        word.chop(1);
    return word;
}

// Cuts `text` at `separator` found in `mask` (same length); parts of `text`.
QStringList splitMasked(const QString& text, const QString& mask, QChar separator)
{
    QStringList parts;
    int from = 0;
    // Runs one step past the last character so that the part behind the last separator is added
    // too; empty text gives one empty part.
    for (int i = 0; i <= mask.size(); ++i) {
        if (i == mask.size() || mask.at(i) == separator) {
            parts << text.mid(from, i - from);
            from = i + 1;
        }
    }
    return parts;
}

} // namespace

VhdlParser::VhdlParser(const QString& filepath)
    : HdlParser(filepath)
{
}

// Builds text and mask side by side, then cuts both at the same positions. "entity e is port (a :
// in bit; b : out bit); end e;" gives "entity e", "port (a : in bit; b : out bit)" and "end e",
// apart from blanks at the edges. The "is" and ";" at a cut are dropped, and text behind the last
// cut forms no statement.
QList<VhdlParser::Statement> VhdlParser::statements(const QString& source)
{
    // Comments removed, literals hidden in the mask, white space collapsed.
    QString text;
    QString mask;
    text.reserve(source.size());
    mask.reserve(source.size());
    auto put = [&](QChar real, QChar shown) {
        // The mask decides what counts as a repeated blank. Blanks inside literals are shown as
        // "_" and so are kept one by one in the text.
        if (shown == QLatin1Char(' ') && mask.endsWith(QLatin1Char(' ')))
            return;
        text += real;
        mask += shown;
    };
    const int n = source.size();
    int i = 0;
    while (i < n) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('-') && i + 1 < n && source.at(i + 1) == QLatin1Char('-')) {
            // Stops in front of the line end, which then becomes a blank and keeps the words on
            // both sides of the comment apart.
            while (i < n && source.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('"')) {
            text += c;
            mask += c;
            ++i;
            // A string literal cannot cross a line in VHDL, so an unclosed quote hides at most the
            // rest of its line.
            while (i < n && source.at(i) != QLatin1Char('\n')) {
                if (source.at(i) == QLatin1Char('"')) {
                    // A doubled quote stands for one quote inside the literal and does not end it.
                    // Both characters are masked, which keeps the two texts equally long.
                    if (i + 1 < n && source.at(i + 1) == QLatin1Char('"')) {
                        text += QLatin1String("\"\"");
                        mask += QLatin1String("__");
                        i += 2;
                        continue;
                    }
                    break;
                }
                text += source.at(i++);
                mask += QLatin1Char('_');
            }
            if (i < n && source.at(i) == QLatin1Char('"')) {
                text += source.at(i);
                mask += source.at(i);
                ++i;
            }
        } else if (c == QLatin1Char('\'') && i + 2 < n && source.at(i + 2) == QLatin1Char('\'')) {
            // A character literal, unless the tick follows a name or a
            // closing bracket (an attribute or a qualified expression).
            const QChar before = text.isEmpty() ? QChar() : text.back();
            // In "character'('a')" the first tick is followed by "(" and another tick, which looks
            // like a literal. Taking it as one would hide the opening parenthesis and upset the
            // depth count below, so only the tick itself is copied.
            const bool attribute = HdlText::isIdentifierChar(before) || before == QLatin1Char(')')
                                || before == QLatin1Char(']');
            if (attribute) {
                put(c, c);
                ++i;
            } else {
                // Hides the character, so that literals such as ';' or '(' neither cut a statement
                // nor change the depth.
                text += source.midRef(i, 3);
                mask += QLatin1String("'_'");
                i += 3;
            }
        } else if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char(' ')) {
            put(QLatin1Char(' '), QLatin1Char(' '));
            ++i;
        } else {
            put(c, c);
            ++i;
        }
    }

    // Cut at ";" on parenthesis depth 0 and at the word "is".
    QList<Statement> result;
    int depth = 0;
    int start = 0;
    const int m = mask.size();
    int startDepth = 0;
    auto cut = [&](int at, int length) {
        // The depth stored with a statement is the one at its start. It can be above 0, because
        // "is" cuts inside parentheses as well.
        result.append({text.mid(start, at - start), mask.mid(start, at - start), startDepth});
        start = at + length;
        startDepth = depth;
    };
    for (int k = 0; k < m; ++k) {
        const QChar c = mask.at(k);
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(';')) {
            // A ";" inside parentheses separates ports or generics, so a whole port clause stays
            // in one statement.
            if (depth == 0)
                cut(k, 1);
        } else if (c == QLatin1Char('i') && k + 1 < m && mask.at(k + 1) == QLatin1Char('s')
                   && (k == 0 || !HdlText::isWordChar(mask.at(k - 1)))
                   && (k + 2 >= m || !HdlText::isWordChar(mask.at(k + 2)))) {
            cut(k, 2);
            // Steps over the "s" of the "is" just cut off.
            ++k;
        }
    }
    return result;
}

// Counts on from the depth at which the statement starts up to the word. In "generic (package p"
// the word "package" has depth 1. If the word is missing, the result is the depth at the end of
// the statement.
int VhdlParser::depthAtWord(const Statement& statement, const QString& word)
{
    const QString lower = statement.mask.toLower();
    int depth = statement.depth;
    int pos = HdlText::findKeyword(lower, word, 0);
    for (int k = 0; k < statement.mask.size() && k != pos; ++k) {
        if (statement.mask.at(k) == QLatin1Char('('))
            ++depth;
        else if (statement.mask.at(k) == QLatin1Char(')'))
            --depth;
    }
    return depth;
}

QStringList VhdlParser::splitStatements(const QString& source)
{
    QStringList texts;
    for (const Statement& s : statements(source))
        texts << s.text;
    return texts;
}

// Takes the text between the first "(" and the last ")" and reads it declaration by declaration.
// "a, b : in std_logic_vector(7 downto 0)" gives the names `a` and `b` and the words "in",
// "std_logic_vector", "(7", "downto", "0)"; both ports become inputs with start 0 and end 7.
void VhdlParser::readPortClause(const Statement& statement, HdlConstruction* unit)
{
    const int open = statement.mask.indexOf(QLatin1Char('('));
    const int close = statement.mask.lastIndexOf(QLatin1Char(')'));
    if (!unit || open < 0 || close <= open)
        return;
    const QString inner = statement.text.mid(open + 1, close - open - 1);
    const QString innerMask = statement.mask.mid(open + 1, close - open - 1);
    const QStringList parts = splitMasked(inner, innerMask, QLatin1Char(';'));
    const QStringList partMasks = splitMasked(innerMask, innerMask, QLatin1Char(';'));
    static const QRegularExpression nameSeparator(QStringLiteral(",\\s*"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int p = 0; p < parts.size(); ++p) {
        QString part = parts.at(p);
        // A default value (":= ...") is not part of the type.
        const int assign = partMasks.at(p).indexOf(QLatin1String(":="));
        if (assign >= 0)
            part.truncate(assign);
        // A part without a colon declares nothing that can be read as a port.
        if (!part.contains(QLatin1Char(':')))
            continue;
        const QStringList pieces = part.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (pieces.isEmpty())
            continue;
        const QStringList names = pieces.first().trimmed().split(nameSeparator, Qt::KeepEmptyParts);
        QString typeText = pieces.last().trimmed();
        // The added blank separates the type name from its range: "bit_vector(3" would otherwise
        // remain one word and match no known type.
        typeText.replace(QLatin1Char('('), QLatin1String(" ("));
        const QStringList words = typeText.split(blanks, Qt::SkipEmptyParts);

        PortType direction = NONE_PORT;
        bool isBus = false;
        QString startVector, endVector, startArr1, endArr1;
        // A single word, as in "a : bit", is a type without a mode; the port is kept with
        // NONE_PORT and no range.
        if (words.size() >= 2) {
            const QString dir = words.at(0).toLower();
            if (dir == QLatin1String("in"))
                direction = INPUT_PORT;
            else if (dir == QLatin1String("out") || dir == QLatin1String("buffer"))
                direction = OUTPUT_PORT;
            else if (dir == QLatin1String("inout"))
                direction = INOUT_PORT;
            else
                continue;

            bool hasRange = false;
            QString rangeStart, rangeEnd;
            // VHDL is case-insensitive: "DOWNTO" reads like "downto".
            auto wordAt = [&words](const char* word) {
                for (int w = 0; w < words.size(); ++w)
                    if (words.at(w).compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                        return w;
                return -1;
            };
            // Whole words are compared, so "downto" is not found here and is tried in the other
            // branch.
            int k = wordAt("to");
            if (k >= 0) {
                if (k > 0 && k + 1 < words.size()) {
                    // Right bound first, as for "downto" and Verilog ranges.
                    rangeStart = stripClose(words.at(k + 1));
                    rangeEnd = stripOpen(words.at(k - 1));
                    hasRange = true;
                }
            } else if ((k = wordAt("downto")) >= 0) {
                if (k > 0 && k + 1 < words.size()) {
                    rangeStart = stripClose(words.at(k + 1));
                    rangeEnd = stripOpen(words.at(k - 1));
                    hasRange = true;
                }
            }

            const QString typeWord = words.at(1).toLower();
            // An integer has no written range here and is shown as a bus of 32 bits, from 0 to 31.
            if (typeWord == QLatin1String("integer")) {
                startArr1 = QStringLiteral("0");
                endArr1 = QStringLiteral("31");
                isBus = true;
            } else if (typeWord == QLatin1String("bit_vector") || typeWord == QLatin1String("std_logic_vector")
                       || typeWord == QLatin1String("boolean_vector")) {
                if (hasRange) {
                    startArr1 = rangeStart;
                    endArr1 = rangeEnd;
                    isBus = true;
                }
            } else if (typeWord == QLatin1String("integer_vector")) {
                // Two dimensions: the 32 bits of an element go into the vector range and the
                // written range into the array indexes. "integer_vector(0 to 3)" gives the vector
                // 0 and 31 and the array start 3 and end 0.
                startVector = QStringLiteral("0");
                endVector = QStringLiteral("31");
                if (hasRange) {
                    startArr1 = rangeStart;
                    endArr1 = rangeEnd;
                    isBus = true;
                }
            }
        }

        // The names of one declaration share mode, type and range, but each gets a port of its
        // own.
        for (const QString& rawName : names) {
            const QString name = rawName.trimmed();
            if (name.isEmpty())
                continue;
            ModulePort port;
            port.name = name;
            port.type = direction;
            port.role = DATA_ROLE;
            port.isBus = isBus;
            port.startIndexVector = startVector;
            port.endIndexVector = endVector;
            port.startIndexArr1 = startArr1;
            port.endIndexArr1 = endArr1;
            unit->ports.append(port);
        }
    }
}

// Refills or creates the record, then walks the statements once. A new entity stays outside the
// index and the record's lists until its end or its architecture is reached, while architectures,
// packages and configurations are claimed at once. Where a needed name is missing at the end of a
// statement, the reading may stop early and keep what was found so far.
HDLFileData* VhdlParser::parseFile(ModulesHash& modulesHashMap, HDLFileData* data)
{
    QString source;
    // An unreadable file gives a plain record; `data` and the index are left as they were.
    if (!readSource(&source))
        return new HDLFileData(filepath);

    // A record of another kind has no package lists and cannot be refilled, so it is replaced by a
    // new one.
    VhdlFileData* record = data && data->type == VHDL ? dynamic_cast<VhdlFileData*>(data) : nullptr;
    if (record)
        releaseUnits(modulesHashMap, record);
    else
        record = new VhdlFileData(filepath);

    // Remembers each unit made in this run, so that finish can find those that ended up in no
    // list.
    QList<HdlConstruction*> created;
    HdlConstruction* current = nullptr;

    // VHDL names ignore case, so the index key is lower case while the unit keeps the spelling of
    // the source.
    auto key = [](const HdlConstruction* unit) { return unit->name.toLower(); };
    auto enter = [&](HdlConstruction* unit) {
        const QString k = key(unit);
        // The index can hold several units under one key; this check keeps the same unit from
        // being entered twice.
        if (!modulesHashMap.values(k).contains(unit))
            modulesHashMap.insert(k, unit);
    };
    auto listIn = [](HdlUnitList& list, HdlConstruction* unit) {
        if (!list.contains(unit))
            list.append(unit);
    };
    // The rules differ in which units of the index they accept. E wants a unit whose definition
    // lies in this very file, so an entity of the same name elsewhere is not taken over. A accepts
    // a unit with any VHDL record, and B leaves out units known through a configuration alone.
    enum Rule { E, A, B };
    auto lookup = [&](const QString& name, Rule rule) -> HdlConstruction* {
        const QList<HdlConstruction*> candidates = modulesHashMap.values(name.toLower());
        for (HdlConstruction* unit : candidates) {
            if (!unit)
                continue;
            const bool def = isVhdl(unit->definitionFileData);
            const bool desc = isVhdl(unit->descriptionFileData);
            const bool conf = isVhdl(unit->configurationFileData);
            switch (rule) {
            case E:
                if (unit->definitionFileData && unit->definitionFileData->absoluteFilePath == record->absoluteFilePath
                    && (def || desc || conf))
                    return unit;
                break;
            case A:
                if (def || desc || conf)
                    return unit;
                break;
            case B:
                if (def || desc)
                    return unit;
                break;
            }
        }
        return nullptr;
    };
    auto make = [&](HdlConstruction::ModuleType type, const QString& name) {
        auto* unit = new HdlConstruction(type);
        unit->name = name;
        created.append(unit);
        return unit;
    };
    // The unit a statement names: found by the lookup rule, else the open
    // unit, else a new one.
    auto take = [&](const QString& name, Rule rule, HdlConstruction::ModuleType type) {
        HdlConstruction* unit = lookup(name, rule);
        // An entity closed by a bare "end;" is still open and not yet in the index when its
        // architecture follows. Falling back to the open unit joins the two instead of making a
        // second unit.
        if (!unit)
            unit = current;
        return unit ? unit : make(type, name);
    };
    // The record lists the unit, the index holds it, and no unit is open.
    auto claim = [&](HdlUnitList& list, HdlConstruction* unit) {
        listIn(list, unit);
        enter(unit);
        // With no unit open, the port clauses of components declared inside an architecture are
        // not added to the unit.
        current = nullptr;
    };
    // Units made here that no list of the record took are dropped.
    auto finish = [&]() {
        QList<HdlConstruction*> orphans;
        for (HdlConstruction* unit : created)
            if (!record->modules.contains(unit) && !record->vhdlPackages.contains(unit))
                orphans.append(unit);
        // The index entries go before the units are deleted, so that no dangling pointers are left
        // in it.
        removeFromIndex(modulesHashMap, orphans);
        qDeleteAll(orphans);
        return record;
    };

    for (const Statement& st : statements(source)) {
        const QString& S = st.text;
        // The lower-case copy serves the keyword tests, while names are taken from W to keep their
        // spelling. A single blank is enough as separator because white space has been collapsed
        // already.
        const QString L = S.toLower();
        const QStringList W = S.split(QLatin1Char(' '), Qt::SkipEmptyParts);

        // End of the open unit ("end <name>" or "end entity")
        if (current && !current->name.isEmpty() && L.contains(QLatin1String("end"))
            && (followsKeyword(L, QStringLiteral("end"), current->name.toLower())
                || followsKeyword(L, QStringLiteral("end"), QStringLiteral("entity")))) {
            // Ending the unit is what puts a newly declared entity into the record and the index,
            // even if no architecture for it ever follows.
            if (current->type == HdlConstruction::MODULE)
                listIn(record->modules, current);
            else if (current->type == HdlConstruction::PACKAGE)
                listIn(record->vhdlPackages, current);
            enter(current);
            current = nullptr;
        }

        // Entity declaration. "label : entity lib.name" is an
        // instantiation and "use entity" a binding, not a declaration.
        if (L.contains(QLatin1String("entity"))) {
            const int i = indexOfWord(W, QStringLiteral("entity"));
            // The word in front tells the uses apart: "end entity" closes a unit, "u1 : entity
            // work.adder" has a colon there, and "use entity" binds one.
            const QString before = i > 0 ? W.at(i - 1) : QString();
            const bool declaration = i == 0
                || (i > 0 && !isEnd(before) && !before.endsWith(QLatin1Char(':'))
                    && before.compare(QLatin1String("use"), Qt::CaseInsensitive) != 0);
            if (declaration) {
                if (i + 1 >= W.size())
                    continue;
                const QString name = W.at(i + 1);
                HdlConstruction* unit = lookup(name, E);
                // Covers the same entity declared twice before its end, when the index does not
                // know it yet.
                if (!unit && current && current->name.compare(name, Qt::CaseInsensitive) == 0)
                    unit = current;
                if (unit)
                    unit->ports.clear(); // declared again: its ports come anew
                else
                    unit = make(HdlConstruction::MODULE, name);
                current = unit;
                // Also set on a unit that was found again, so its definition points to the record
                // being filled now.
                current->definitionFileData = record;
            }
        }

        // Port clause of the open unit
        if (current && HdlText::hasKeyword(L, QStringLiteral("port")))
            readPortClause(st, current);

        // Architecture
        if (L.contains(QLatin1String("architecture")) && L.contains(QLatin1String("of"))) {
            // The test above looks for plain substrings and is only a quick filter; the word
            // search decides.
            const int o = indexOfWord(W, QStringLiteral("of"));
            if (o >= 0) {
                if (o + 1 >= W.size())
                    return finish();
                const QString name = W.at(o + 1);
                // Rule A also finds an entity declared in another VHDL file. Only its description
                // is pointed at this record, so its definition stays with the other file.
                HdlConstruction* unit = take(name, A, HdlConstruction::MODULE);
                unit->descriptionFileData = record;
                claim(record->modules, unit);
            }
        }

        // Package declaration
        if (L.contains(QLatin1String("package"))) {
            const int i = indexOfWord(W, QStringLiteral("package"));
            // A body is left to the check that follows, which keeps the definition untouched.
            const bool body = indexOfWord(W, QStringLiteral("body")) >= 0;
            // A package inside parentheses is a generic package of a
            // generic clause, not a declaration.
            if (!body && (i == 0 || (i > 0 && !isEnd(W.at(i - 1))))
                && depthAtWord(st, QStringLiteral("package")) == 0) {
                if (i + 1 >= W.size())
                    return finish();
                const QString name = W.at(i + 1);
                HdlConstruction* unit = take(name, A, HdlConstruction::PACKAGE);
                unit->definitionFileData = record;
                // The declaration stands in as the description until a package body is read and
                // replaces it.
                unit->descriptionFileData = record;
                claim(record->vhdlPackages, unit);
            }
        }

        // Package body
        if (followsKeyword(L, QStringLiteral("package"), QStringLiteral("body"))) {
            const int b = indexOfWord(W, QStringLiteral("body"));
            const int p = indexOfWord(W, QStringLiteral("package"));
            // "end package body" also matches the keyword pair, but it closes a body and must not
            // claim a unit.
            if (b > 0 && (p == 0 || (p > 0 && !isEnd(W.at(p - 1))))) {
                if (b + 1 >= W.size())
                    return finish();
                const QString name = W.at(b + 1);
                HdlConstruction* unit = take(name, B, HdlConstruction::PACKAGE);
                // The definition stays as it is, so a package declared in one file and given its
                // body in another points to both.
                unit->descriptionFileData = record;
                claim(record->vhdlPackages, unit);
            }
        }

        // Configuration
        if (L.contains(QLatin1String("configuration"))) {
            // A configuration names its entity after "of": "configuration cfg of e" attaches the
            // record to `e`, not to `cfg`. Statements without "of", such as "end configuration",
            // are passed over.
            const int o = indexOfWord(W, QStringLiteral("of"));
            if (o < 0)
                continue;
            const int c = W.indexOf(QStringLiteral("configuration"));
            if (o + 1 >= W.size() || o + 1 < c)
                return finish();
            const QString name = W.at(o + 1);
            HdlConstruction* unit = take(name, A, HdlConstruction::MODULE);
            unit->configurationFileData = record;
            claim(record->modules, unit);
        }
    }
    // An entity still open here that was made in this run and never listed is dropped by finish.
    return finish();
}
