/*
 * Turns Verilog text into units of a file record in two passes. The source is first normalized
 * into a text and a mask of equal length, where the mask hides string contents; the statement pass
 * finds its cuts and keywords in the mask and applies cuts and removals to both. The first pass
 * goes word by word and registers the defines, so that they are in the index before the second
 * pass substitutes values. The second pass goes statement by statement with at most one open unit,
 * which reaches the record and the index only at its closing keyword.
 */
#include "hdl/VerilogParser.h"

#include <memory>

#include <QRegularExpression>
#include <QStringList>

#include "foundation/HdlText.h"
#include "hdl/HdlConstruction.h"
#include "hdl/ParserState.h"
#include "hdl/ValuebleConstruction.h"
#include "hdl/VerilogFileData.h"
#include "hdl/VerilogPortReader.h"
#include "hdl/VerilogSubstitution.h"

namespace {

using UnitPtr = std::unique_ptr<HdlConstruction>;

// The unit points to its record but is in no list yet, so the caller owns it. Defines and local
// parameters must be made as ValuebleConstruction, because the callers cast them to that type
// without a check.
HdlConstruction* newUnit(HdlConstruction::ModuleType type, VerilogFileData* record)
{
    HdlConstruction* unit = (type == HdlConstruction::DEFINE || type == HdlConstruction::LOCAL_PARAM)
                                ? new ValuebleConstruction(type)
                                : new HdlConstruction(type);
    unit->definitionFileData = record;
    unit->descriptionFileData = record;
    return unit;
}

// Splits at blank runs; a blank run followed by a bracketed part up to the
// last "]" that is followed by blanks cuts that part out (a range before the
// name of a function).
QStringList splitWithoutRange(const QString& s)
{
    // The search starts one before the last character because a "]" counts only with white space
    // after it.
    int lastClose = -1;
    for (int i = s.size() - 2; i >= 0; --i) {
        if (s.at(i) == QLatin1Char(']') && s.at(i + 1).isSpace()) {
            lastClose = i;
            break;
        }
    }
    QStringList pieces;
    QString word;
    int i = 0;
    while (i < s.size()) {
        if (!s.at(i).isSpace()) {
            word += s.at(i++);
            continue;
        }
        if (!word.isEmpty())
            pieces << word;
        word.clear();
        while (i < s.size() && s.at(i).isSpace())
            ++i;
        // For "function [7:0] add" the bracket opens at 9 and lastClose is 13, so reading goes on
        // behind it and the pieces are "function" and "add". A bracket behind lastClose stays in
        // the pieces as ordinary text.
        if (i < s.size() && s.at(i) == QLatin1Char('[') && lastClose > i) {
            i = lastClose + 1;
            while (i < s.size() && s.at(i).isSpace())
                ++i;
        }
    }
    if (!word.isEmpty())
        pieces << word;
    return pieces;
}

enum class HeaderResult { Ok, Malformed };

// Tokens of a module header: words, "#", ",", ";", "(" and ")", the text
// inside the outermost parentheses as one token.
// Decisions are taken on `mask` (string contents hidden), characters are
// taken from `text`.
HeaderResult scanHeader(const QString& text, const QString& mask, QStringList* tokens)
{
    // The header "module m #(parameter W=8) (input a);" gives the tokens "module", "m", "#", "(",
    // "parameter W=8", ")", "(", "input a", ")" and ";". Both strings must have the same length,
    // as one index reads both.
    QString word;
    bool escapedWord = false;
    int bracketLevel = 0;
    auto flush = [&]() {
        if (!word.isEmpty())
            *tokens << word;
        word.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = mask.at(i);
        const QChar r = text.at(i);
        if (bracketLevel == 0) {
            if (c == QLatin1Char('\\')) {
                // An escaped identifier runs to the next blank, so a comma, "#" or parenthesis
                // inside it is part of the name and neither splits the word nor changes the level.
                escapedWord = true;
                word += r;
            } else if (c == QLatin1Char(' ')) {
                flush();
                escapedWord = false;
            } else if (escapedWord) {
                word += r;
            } else if (c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char(';')) {
                flush();
                *tokens << QString(c);
                escapedWord = false;
            } else if (c == QLatin1Char('(')) {
                flush();
                *tokens << QStringLiteral("(");
                bracketLevel = 1;
            } else if (c == QLatin1Char(')')) {
                // Nothing is open at this level, so the parentheses do not match, and parseFile
                // ends with the units registered so far.
                return HeaderResult::Malformed;
            } else {
                word += r;
            }
        } else {
            if (c == QLatin1Char('\\')) {
                escapedWord = true;
                word += r;
            } else if (escapedWord) {
                // The blank that ends the escaped name is kept, unlike at the outer level, so the
                // name stays separated from what follows inside the token.
                word += r;
                if (c == QLatin1Char(' '))
                    escapedWord = false;
            } else if (c == QLatin1Char('(')) {
                // Inner parentheses stay in the text, so "W=f(1)" in a parameter list is not torn
                // apart.
                word += r;
                ++bracketLevel;
            } else if (c == QLatin1Char(')')) {
                if (--bracketLevel == 0) {
                    // An empty pair "()" leaves just the "(" token, with neither a content token
                    // nor a ")".
                    if (!word.isEmpty())
                        *tokens << word << QStringLiteral(")");
                    word.clear();
                    escapedWord = false;
                } else {
                    word += r;
                }
            } else {
                word += r;
            }
        }
    }
    return HeaderResult::Ok;
}

bool hasDirection(const QString& text)
{
    return HdlText::hasKeyword(text, QStringLiteral("input")) || HdlText::hasKeyword(text, QStringLiteral("output"))
        || HdlText::hasKeyword(text, QStringLiteral("inout"));
}

} // namespace

VerilogParser::VerilogParser(const QString& filepath)
    : HdlParser(filepath)
{
}

QString VerilogParser::normalize(const QString& source, QString* mask)
{
    // Both strings grow by one character at a time and so keep equal length: `keep` writes the
    // same character to both, and string contents go to `out` as they are and to `hidden` as "_".
    // Positions found in the mask are therefore valid in the text.
    QString out;
    QString hidden;
    out.reserve(source.size());
    hidden.reserve(source.size());
    auto keep = [&](QChar c) {
        out += c;
        hidden += c;
    };
    const int n = source.size();
    int i = 0;
    while (i < n) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < n ? source.at(i + 1) : QChar();
        if (c == QLatin1Char('"')) {
            // A string literal, kept as it stands up to its end or the line
            // end; the mask hides its contents.
            keep(c);
            ++i;
            while (i < n && source.at(i) != QLatin1Char('"') && source.at(i) != QLatin1Char('\n')) {
                // A backslash takes the next character along, so an escaped quote does not end the
                // literal. Before a line end it does not, so the literal still stops there.
                if (source.at(i) == QLatin1Char('\\') && i + 1 < n && source.at(i + 1) != QLatin1Char('\n')) {
                    out += source.at(i++);
                    hidden += QLatin1Char('_');
                }
                out += source.at(i++);
                hidden += QLatin1Char('_');
            }
            if (i < n && source.at(i) == QLatin1Char('"'))
                keep(source.at(i++));
        } else if (c == QLatin1Char('\\')) {
            // An escaped identifier runs to the next white space.
            while (i < n && !source.at(i).isSpace())
                keep(source.at(i++));
        } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            // The line end is not skipped; it becomes a blank below and keeps the words on both
            // sides apart.
            while (i < n && source.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = source.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            keep(QLatin1Char(' '));
        } else if (c == QLatin1Char('(') && next == QLatin1Char('*')) {
            // An attribute instance "(* ... *)"; "(*)" is an event list.
            int j = i + 2;
            while (j < n && source.at(j) == QLatin1Char(' '))
                ++j;
            if (j < n && source.at(j) == QLatin1Char(')')) {
                // Just the "(" is consumed here; the "*" and ")" then pass through as ordinary
                // characters.
                keep(c);
                ++i;
                continue;
            }
            const int end = source.indexOf(QLatin1String("*)"), i + 2);
            i = end < 0 ? n : end + 2;
            keep(QLatin1Char(' '));
        } else {
            keep(c);
            ++i;
        }
    }
    // Line ends become blanks only now, since the loop above needs them to end line comments and
    // open strings. A tab inside a string is "_" in the mask and stays hidden there.
    for (int k = 0; k < out.size(); ++k) {
        const QChar ch = out.at(k);
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            out[k] = QLatin1Char(' ');
            if (hidden.at(k) == ch)
                hidden[k] = QLatin1Char(' ');
        }
    }
    if (mask)
        *mask = hidden;
    return out;
}

void VerilogParser::parseVerilogForDefines(QString buf, ModulesHash& modulesHashMap, VerilogFileData* data)
{
    // Every define and conditional starts with a backquote.
    if (!data || !buf.contains(QLatin1Char('`')))
        return;
    // The words drive a small state machine: the word after "`define" is the name and the next one
    // the value. With "`define SIM `define W 8" the second directive arrives where a value could
    // stand, so SIM keeps an empty value and W gets "8".
    VerilogSubstitution substitution(modulesHashMap);
    enum Region { NoRegion, ModuleRegion, FunctionRegion, PackageRegion, InterfaceRegion };
    Region region = NoRegion;
    ParserState state = PARSER_NONE;
    std::unique_ptr<ValuebleConstruction> pending; // a define not yet named
    ValuebleConstruction* defineData = nullptr;     // the define being filled

    const QStringList words = buf.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        if (region != NoRegion) {
            const char* endKeyword = region == ModuleRegion   ? "endmodule"
                                   : region == FunctionRegion ? "endfunction"
                                   : region == PackageRegion  ? "endpackage"
                                                              : "endinterface";
            // Until this keyword arrives every word is skipped, so a define written inside a
            // module, function, package or interface makes no unit.
            if (HdlText::hasKeyword(word, QLatin1String(endKeyword))) {
                region = NoRegion;
                state = PARSER_NONE;
            }
            continue;
        }
        Region opened = NoRegion;
        if (HdlText::hasKeyword(word, QStringLiteral("module")))
            opened = ModuleRegion;
        else if (HdlText::hasKeyword(word, QStringLiteral("function")))
            opened = FunctionRegion;
        else if (HdlText::hasKeyword(word, QStringLiteral("package")))
            opened = PackageRegion;
        else if (HdlText::hasKeyword(word, QStringLiteral("interface")))
            opened = InterfaceRegion;
        if (opened != NoRegion) {
            region = opened;
            state = opened == ModuleRegion ? PARSER_MODULE_START : PARSER_FUNCTION_START;
            // A define that still waits for its name is deleted when a region opens.
            pending.reset();
            defineData = nullptr;
            continue;
        }

        const bool conditional = word.contains(QLatin1String("`ifdef")) || word.contains(QLatin1String("`ifndef"));
        const bool directive = word.contains(QLatin1String("`define"));
        const bool free = state == PARSER_NONE || state == PARSER_DEFINE_VAR || state == PARSER_DEFINE_VAL;
        if (free && conditional) {
            state = PARSER_DEFINE_IFDEF;
        } else if ((free || state == PARSER_DEFINE_IFDEF_VAR) && directive) {
            pending.reset(static_cast<ValuebleConstruction*>(newUnit(HdlConstruction::DEFINE, data)));
            defineData = nullptr;
            state = PARSER_DEFINE_DEFINE;
        } else if (state == PARSER_DEFINE_VAR) {
            if (defineData) {
                defineData->value = substitution.apply(word.trimmed(), nullptr, VerilogSubstitution::Defines,
                                                       defineData);
            }
            state = PARSER_DEFINE_VAL;
        } else if (state == PARSER_DEFINE_IFDEF) {
            // The name tested by the conditional makes no unit. From here words are passed over
            // until a "`define" or a keyword that opens a region.
            state = PARSER_DEFINE_IFDEF_VAR;
        } else if (state == PARSER_DEFINE_DEFINE) {
            if (pending) {
                // The unit leaves the care of `pending` and is listed and registered by its name
                // at once; its value is filled in afterwards through defineData.
                defineData = pending.release();
                defineData->name = word.trimmed();
                data->defines.append(defineData);
                substitution.registerUnit(modulesHashMap, defineData);
            }
            state = PARSER_DEFINE_VAR;
        }
    }
}

HDLFileData* VerilogParser::parseFile(ModulesHash& modulesHashMap, HDLFileData* data)
{
    QString source;
    // On a read failure `data` and the index are left alone, and the result is a plain record
    // instead of a VerilogFileData.
    if (!readSource(&source))
        return new HDLFileData(filepath);

    // A record of another type is not reused: the result is then a new record and `data` is
    // neither filled nor deleted, so callers must go on with the returned pointer.
    VerilogFileData* record = dynamic_cast<VerilogFileData*>(data);
    if (record)
        releaseUnits(modulesHashMap, record);
    else
        record = new VerilogFileData(filepath);

    QString mask;
    const QString text = normalize(source, &mask);
    parseVerilogForDefines(text, modulesHashMap, record);

    // The define pass has run by now, so this file's defines are already in modulesHashMap.
    VerilogSubstitution substitution(modulesHashMap);
    auto registerIn = [&](HdlUnitList& list, UnitPtr& unit) {
        // Releasing the pointer also leaves `unit` null. For the open unit this means that nothing
        // is open any more, which the tests on `md` below rely on.
        HdlConstruction* u = unit.release();
        list.append(u);
        substitution.registerUnit(modulesHashMap, u);
    };

    UnitPtr md; // the open unit, dropped if never registered
    bool inSubroutine = false; // inside a function or task of the open module
    // Statements are cut at the semicolons outside string literals; keyword
    // tests look at the statement with its string contents hidden (`m`).
    int from = 0;
    while (from < text.size()) {
        // A semicolon inside a string literal is "_" in the mask and does not cut. Text after the
        // last semicolon, often a final "endmodule", forms a last statement of its own.
        int cut = mask.indexOf(QLatin1Char(';'), from);
        if (cut < 0)
            cut = text.size();
        QString s = text.mid(from, cut - from);
        QString m = mask.mid(from, cut - from);
        from = cut + 1;
        if (s.isEmpty())
            continue;
        auto removeWord = [&](const QString& keyword) {
            int pos;
            while ((pos = HdlText::findKeyword(m, keyword, 0)) >= 0) {
                // The same range leaves both strings, otherwise later positions in the mask would
                // point to the wrong text.
                m.remove(pos, keyword.size());
                s.remove(pos, keyword.size());
            }
        };

        // Closing keywords
        if (md && md->type == HdlConstruction::MODULE && HdlText::hasKeyword(m, QStringLiteral("endmodule"))) {
            // "endmodule" has no semicolon, so it stands at the front of the statement that
            // follows. In "endmodule module b(input x)" the old unit must be registered before the
            // header below replaces it, which is why closing keywords are handled first.
            registerIn(record->modules, md);
            removeWord(QStringLiteral("endmodule"));
        }
        if (md && md->type == HdlConstruction::INTERFACE && HdlText::hasKeyword(m, QStringLiteral("endinterface"))) {
            registerIn(record->modules, md);
            removeWord(QStringLiteral("endinterface"));
        } else if (md && md->type == HdlConstruction::PACKAGE && HdlText::hasKeyword(m, QStringLiteral("endpackage"))) {
            registerIn(record->modules, md);
            removeWord(QStringLiteral("endpackage"));
        } else if (md && md->type == HdlConstruction::FUNCTION
                   && HdlText::hasKeyword(m, QStringLiteral("endfunction"))) {
            registerIn(record->functions, md);
            removeWord(QStringLiteral("endfunction"));
        }

        // Module header
        const bool isModule = HdlText::hasKeyword(m, QStringLiteral("module"));
        if (isModule || HdlText::hasKeyword(m, QStringLiteral("macromodule"))) {
            const QString keyword = isModule ? QStringLiteral("module") : QStringLiteral("macromodule");
            // A unit that is still open at this point never met its closing keyword and is deleted
            // here.
            md.reset(newUnit(HdlConstruction::MODULE, record));
            inSubroutine = false;
            QStringList tokens;
            // The added semicolon makes the scanner flush the last word; without it the name in
            // "module top" would be lost.
            if (scanHeader(s + QLatin1Char(';'), m + QLatin1Char(';'), &tokens) == HeaderResult::Malformed)
                return record;
            const int k = tokens.indexOf(keyword);
            if (k == tokens.size() - 1)
                return record;
            // Text left in front of the keyword is stepped over: "`timescale 1ns/1ps module top"
            // has the keyword at index 2, so the name is token 3, "top".
            md->name = k < 0 ? tokens.value(0) : tokens.at(k + 1);
            for (int t = 1; t < tokens.size(); ++t) {
                const QString& token = tokens.at(t);
                if (token.contains(QLatin1String("parameter")))
                    VerilogPortReader::readHeaderParameters(token, md.get(), substitution);
                // The first token with a direction is taken as the port list and ends the search.
                // A header such as "module m(a, b)" has none, and its ports come from the
                // declarations in the body.
                if (hasDirection(token)) {
                    VerilogPortReader::readPorts(token + QLatin1Char(';'), md.get(), substitution,
                                                 VerilogPortReader::HeaderPortList);
                    break;
                }
            }
            continue;
        }

        // Interface, package, file-level function: named by the word
        // after the keyword
        auto openNamed = [&](HdlConstruction::ModuleType type, const QString& keyword) {
            // As with a module header, a unit left open is deleted.
            md.reset(newUnit(type, record));
            const QStringList pieces = splitWithoutRange(s);
            const int k = pieces.indexOf(keyword);
            // No word follows the keyword, so there is no name; the callers below then return the
            // record with what was registered so far.
            if (k == pieces.size() - 1)
                return false;
            md->name = k < 0 ? pieces.value(0) : pieces.at(k + 1);
            // A port or parameter list written against the name is not part
            // of it ("interface bus_if(input clk)").
            static const QRegularExpression listStart(QStringLiteral("[(#]"));
            const int list = md->name.indexOf(listStart);
            // "fifo#(parameter" becomes "fifo". A match at position 0 is left alone, since cutting
            // there would empty the name.
            if (list > 0)
                md->name.truncate(list);
            return true;
        };
        if (HdlText::hasKeyword(m, QStringLiteral("interface"))
            && !openNamed(HdlConstruction::INTERFACE, QStringLiteral("interface")))
            return record;
        if (HdlText::hasKeyword(m, QStringLiteral("package"))
            && !openNamed(HdlConstruction::PACKAGE, QStringLiteral("package")))
            return record;
        // The test on `md` keeps functions inside a module, interface or package from replacing
        // the open unit; they get no unit of their own.
        if (!md && HdlText::hasKeyword(m, QStringLiteral("function"))
            && !openNamed(HdlConstruction::FUNCTION, QStringLiteral("function")))
            return record;

        // File-level local parameters, registered one by one (a value may
        // use the ones before it).
        if (!md && HdlText::hasKeyword(m, QStringLiteral("localparam"))) {
            VerilogPortReader::readAssignments(s, QStringLiteral("localparam"), true, [&](HdlParam& param) {
                UnitPtr unit(newUnit(HdlConstruction::LOCAL_PARAM, record));
                auto* lp = static_cast<ValuebleConstruction*>(unit.get());
                lp->name = param.name;
                lp->value = substitution.apply(param.value, nullptr, VerilogSubstitution::DefinesAndLocalParams);
                // Local parameters share the modules list with the modules, so code that walks
                // that list has to look at the type of each unit.
                registerIn(record->modules, unit);
            });
        }

        // Parameter statements and port declarations; the arguments of a
        // function or task of the module are not its ports.
        if (md && md->type == HdlConstruction::MODULE && inSubroutine) {
            // The nearer of the two end keywords closes the body; endLength is the length of the
            // one chosen, 11 for "endfunction" and 7 for "endtask".
            int end = HdlText::findKeyword(m, QStringLiteral("endfunction"), 0);
            int endLength = 11;
            const int endTask = HdlText::findKeyword(m, QStringLiteral("endtask"), 0);
            if (end < 0 || (endTask >= 0 && endTask < end)) {
                end = endTask;
                endLength = 7;
            }
            // The body goes on past this statement, so all of it is skipped and an "input x" in it
            // adds no port.
            if (end < 0)
                continue;
            inSubroutine = false;
            // What follows the end keyword belongs to the module again: "endfunction input b"
            // leaves " input b", which is read as a port declaration below.
            s.remove(0, end + endLength);
            m.remove(0, end + endLength);
        }
        if (md && md->type == HdlConstruction::MODULE
            && (HdlText::hasKeyword(m, QStringLiteral("function")) || HdlText::hasKeyword(m, QStringLiteral("task")))) {
            // Imported and extern prototypes have no body.
            const bool prototype = HdlText::hasKeyword(m, QStringLiteral("import"))
                                || HdlText::hasKeyword(m, QStringLiteral("export"))
                                || HdlText::hasKeyword(m, QStringLiteral("extern"));
            // The following statements count as a body unless this is a prototype or the end
            // keyword already stands in the same statement.
            inSubroutine = !prototype && !HdlText::hasKeyword(m, QStringLiteral("endfunction"))
                        && !HdlText::hasKeyword(m, QStringLiteral("endtask"));
            // The statement itself is skipped too, so the arguments in "function f(input a)" do
            // not become ports of the module.
            continue;
        }
        // Just modules get ports and parameters in this pass; for interfaces, packages and
        // file-level functions the name is all that is read.
        if (md && md->type == HdlConstruction::MODULE) {
            if (HdlText::hasKeyword(m, QStringLiteral("parameter")))
                VerilogPortReader::readParameterStatement(s, md.get(), substitution);
            if (hasDirection(m) && !m.contains(QLatin1String("module")))
                VerilogPortReader::readPorts(s + QLatin1Char(';'), md.get(), substitution,
                                             VerilogPortReader::PortDeclaration);
        }
    }
    // A unit still open at the end of the text is deleted with `md` and appears in neither the
    // record nor the index.
    return record;
}
