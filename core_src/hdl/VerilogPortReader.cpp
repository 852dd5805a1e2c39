/*
 * Works in two passes: the text is first cut into pieces, then a walk over the pieces collects one
 * parameter or port at a time and stores it when a separator ends it. Parameters go through
 * splitPieces and the state machine of readAssignments, which hands each finished one to a
 * callback; ports go through scanPieces and the loop of readPorts. Values and bounds pass through
 * the substitution before they are stored. The readers keep no state of their own between calls.
 */
#include "hdl/VerilogPortReader.h"

#include <QRegularExpression>

#include "hdl/HdlConstruction.h"
#include "hdl/ParserState.h"
#include "hdl/VerilogSubstitution.h"

namespace {
// Type words missing here do no harm before a parameter name: in "int W = 4" the word "int" is
// taken as the name first and then replaced by "W".
bool isParamTypeWord(const QString& piece)
{
    return piece == QLatin1String("integer") || piece == QLatin1String("signed") || piece == QLatin1String("real")
        || piece == QLatin1String("realtime");
}

// Words that may stand between a direction and a packed range or name.
bool isPortTypeWord(const QString& piece)
{
    static const QStringList words{"signed", "unsigned", "logic", "bit", "var", "tri", "tri0", "tri1",
                                   "triand", "trior", "trireg", "wand", "wor", "uwire", "supply0", "supply1"};
    return words.contains(piece);
}

// An escaped identifier is stored without its leading backslash, so "\bus+1" becomes the port name
// "bus+1".
QString withoutBackslashes(QString name)
{
    return name.remove(QLatin1Char('\\'));
}
}

// The result goes negative when closers outnumber openers: "8)" gives -1, "{A" gives 1. Bracket
// kinds are not matched against each other, and brackets inside string literals count too.
int VerilogPortReader::nesting(const QString& text)
{
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}'))
            --depth;
    }
    return depth;
}

namespace {
// Copies the string literal that starts at `i` into `word` and moves `i`
// behind it.
void takeString(const QString& text, int& i, QString& word)
{
    // The opening quote is copied before the loop; otherwise the loop would take it for the
    // closing one and stop at once.
    word += text.at(i++);
    while (i < text.size() && text.at(i) != QLatin1Char('"')) {
        // A backslash takes the next character along, so an escaped quote does not end the
        // literal.
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size())
            word += text.at(i++);
        word += text.at(i++);
    }
    // A literal that is never closed runs to the end of the text, where there is no quote left to
    // copy.
    if (i < text.size())
        word += text.at(i++);
}
}

// A string literal joins the word it touches, so blanks and separators inside the quotes never cut
// it. Blanks vanish, separators stay as pieces and empty words are not listed: "W = 8," with the
// separators ",=" gives "W", "=", "8", ",".
QStringList VerilogPortReader::splitPieces(const QString& text, const QString& separators)
{
    QStringList pieces;
    QString word;
    for (int i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            takeString(text, i, word);
            continue;
        }
        ++i;
        if (c == QLatin1Char(' ')) {
            if (!word.isEmpty())
                pieces << word;
            word.clear();
        } else if (separators.contains(c)) {
            if (!word.isEmpty())
                pieces << word;
            word.clear();
            pieces << QString(c);
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        pieces << word;
    return pieces;
}

// A word is listed when a blank or a separator ends it. There is no flush after the loop, so a
// word at the very end is lost unless something follows it; callers therefore end the text with
// ";".
QStringList VerilogPortReader::scanPieces(const QString& text, bool equalsIsPiece, bool blankEndsWordInBrackets,
                                          bool* inBusOut)
{
    QStringList pieces;
    QString word;
    bool escapedWord = false;
    bool inBus = false;
    auto flush = [&]() {
        if (!word.isEmpty())
            pieces << word;
        word.clear();
    };
    for (int i = 0; i < text.size();) {
        const QChar c = text.at(i);
        // Within an escaped name a quote is an ordinary character and must not start a literal.
        if (c == QLatin1Char('"') && !escapedWord) {
            takeString(text, i, word);
            continue;
        }
        ++i;
        // From the backslash up to the next blank everything belongs to the name, including
        // commas, brackets and "=".
        if (c == QLatin1Char('\\')) {
            escapedWord = true;
            word += c;
        } else if (c == QLatin1Char(' ')) {
            escapedWord = false;
            // With blanks dropped inside brackets, "[ 7 : 0 ]" still yields its range as the
            // single piece "7:0".
            if (!inBus || blankEndsWordInBrackets)
                flush();
        } else if (escapedWord) {
            word += c;
        } else if (c == QLatin1Char(',') || c == QLatin1Char(';') || (equalsIsPiece && c == QLatin1Char('='))) {
            flush();
            pieces << QString(c);
            escapedWord = false;
        } else if (c == QLatin1Char('[')) {
            if (!inBus) {
                flush();
                pieces << QStringLiteral("[");
                inBus = true;
                escapedWord = false;
            }
        } else if (c == QLatin1Char(']')) {
            if (inBus && !word.isEmpty()) {
                pieces << word << QStringLiteral("]");
                word.clear();
            }
            inBus = false;
        } else {
            word += c;
        }
    }
    if (inBusOut)
        *inBusOut = inBus;
    return pieces;
}

// Walks the pieces as a state machine. For "parameter [7:0] W = 8, D = {A, B}" the range "7:0" is
// stored, "W" becomes the name and "8" the value; the comma reports W. "D" then starts a fresh
// parameter without the keyword, and its value grows to "{A,B}" before the final ";" reports it.
void VerilogPortReader::readAssignments(const QString& text, const QString& keyword, bool keywordFirst,
                                        const std::function<void(HdlParam&)>& done)
{
    // The added ";" closes the last parameter, which would otherwise never reach `done` when the
    // text has no separator at its end.
    const QStringList pieces = splitPieces(text + QLatin1Char(';'), QStringLiteral(",;=[]"));
    ParserState state = keywordFirst ? PARSER_NONE : PARSER_PARAM_NEXT;
    HdlParam param;
    for (const QString& piece : pieces) {
        if (state == PARSER_NONE) {
            if (piece == keyword) {
                param = HdlParam();
                state = PARSER_PARAM_START;
            }
            continue;
        }
        if (state == PARSER_PARAM_NEXT) {
            // A fresh record keeps the range of one parameter from leaking into the next. A
            // repeated keyword is consumed here; any other piece already belongs to the new
            // parameter and goes on into the switch.
            param = HdlParam();
            state = PARSER_PARAM_START;
            if (piece == keyword)
                continue;
        }
        switch (state) {
        case PARSER_PARAM_START:
        case PARSER_PARAM_TYPE:
        case PARSER_PARAM_NAME:
        case PARSER_BUS_END:
            // Type words and ranges may stand before the name: the last
            // word before "=" names the parameter.
            if (piece == QLatin1String("["))
                state = PARSER_BUS_START;
            else if (piece == QLatin1String("="))
                state = param.name.isEmpty() ? state : PARSER_PARAM_ASSIGN;
            else if (isParamTypeWord(piece))
                state = PARSER_PARAM_TYPE;
            else if (piece != QLatin1String(",") && piece != QLatin1String(";")) {
                param.name = piece.trimmed();
                state = PARSER_PARAM_NAME;
            }
            break;
        case PARSER_BUS_START:
            if (piece == QLatin1String("]"))
                state = PARSER_BUS_END;
            else
                param.busRange = piece;
            break;
        case PARSER_PARAM_ASSIGN:
            param.value = piece.trimmed();
            state = PARSER_PARAM_VALUE;
            break;
        case PARSER_PARAM_VALUE:
            // A comma inside brackets belongs to the value: "{A" has nesting 1, so the comma is
            // appended. The test is <= 0 because a value may carry a surplus closer, as "8)" does,
            // and must still end.
            if ((piece == QLatin1String(",") || piece == QLatin1String(";")) && nesting(param.value) <= 0) {
                done(param);
                state = PARSER_PARAM_NEXT;
            } else {
                // Pieces are joined without the blanks that separated them, so "A + B" is stored
                // as "A+B".
                param.value += piece;
            }
            break;
        default:
            break;
        }
    }
}

void VerilogPortReader::readHeaderParameters(const QString& token, HdlConstruction* md,
                                             VerilogSubstitution& substitution)
{
    if (!md)
        return;
    readAssignments(token, QStringLiteral("parameter"), false, [&](HdlParam& param) {
        param.busRange.clear(); // kept for body parameters only
        // The value is resolved before the parameter is appended, so it can use the module's
        // earlier parameters but not itself: with "W = 8, D = W", D is stored as "8".
        param.value = substitution.apply(param.value, md, VerilogSubstitution::DefinesAndLocalParams);
        md->params.append(param);
    });
}

void VerilogPortReader::readParameterStatement(const QString& statement, HdlConstruction* md,
                                               VerilogSubstitution& substitution)
{
    if (!md)
        return;
    readAssignments(statement, QStringLiteral("parameter"), false, [&](HdlParam& param) {
        param.value = substitution.apply(param.value, md, VerilogSubstitution::DefinesAndLocalParams);
        md->params.append(param);
    });
}

// Keeps one port under construction and stores it at each "," or ";". For "input [7:0] a, b;" the
// range is read while the port has no name, so it becomes the vector range, with start 0 and end
// 7. The comma stores `a` and prepares the next port with the same type and range, which `b` then
// completes.
void VerilogPortReader::readPorts(const QString& text, HdlConstruction* md, VerilogSubstitution& substitution,
                                  PortOrigin origin)
{
    if (!md)
        return;
    bool inBus = false;
    const QStringList pieces = scanPieces(text, false, false, &inBus);
    const VerilogSubstitution::Kinds kinds =
        origin == HeaderPortList ? VerilogSubstitution::DefinesAndLocalParams : VerilogSubstitution::Defines;

    PortType type = NONE_PORT;
    ModulePort port;
    bool isArray = false;
    QString arrayStartIndex;
    QString arrayEndIndex;
    QString range;

    auto applyRange = [&]() {
        const QStringList parts = range.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        // Only a pair of bounds counts as a range; a single number such as "[4]" leaves the port
        // unchanged.
        if (parts.size() != 2)
            return;
        const QString left = substitution.apply(parts.at(0), md, kinds);
        const QString right = substitution.apply(parts.at(1), md, kinds);
        port.isBus = true;
        // The position of a range decides its meaning: before the name it is the vector range and
        // is remembered for the following names, after the name it is the first and then the
        // second array dimension. The left bound goes into the end index and the right one into
        // the start index, so "mem [0:3]" gives start 3 and end 0.
        if (port.name.isEmpty()) {
            port.startIndexVector = right;
            port.endIndexVector = left;
            arrayStartIndex = right;
            arrayEndIndex = left;
            isArray = true;
        } else if (port.endIndexArr1.isEmpty()) {
            port.startIndexArr1 = right;
            port.endIndexArr1 = left;
        } else {
            port.startIndexArr2 = right;
            port.endIndexArr2 = left;
        }
    };

    bool skipping = false; // inside a default value ("= ...")
    for (int i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces.at(i);
        const bool separator = piece == QLatin1String(";") || piece == QLatin1String(",");
        if (skipping && !separator)
            continue;
        skipping = false;
        if (!inBus && piece.startsWith(QLatin1Char('`'))) {
            // Macro uses and preprocessor directives never name a port; a
            // conditional's macro name goes with it.
            // A macro called with arguments takes them along.
            static const QStringList withName{"`ifdef", "`ifndef", "`elsif", "`undef"};
            if (withName.contains(piece))
                ++i;
            // The cut at commas also splits macro arguments: "`M(a, b)" arrives as "`M(a", "," and
            // "b)". Pieces are consumed until the parentheses balance, or `b` would be read as a
            // port.
            int open = piece.count(QLatin1Char('(')) - piece.count(QLatin1Char(')'));
            while (open > 0 && i + 1 < pieces.size()) {
                const QString& argument = pieces.at(++i);
                open += argument.count(QLatin1Char('(')) - argument.count(QLatin1Char(')'));
            }
            continue;
        }
        if (!inBus && piece.contains(QLatin1Char('='))) {
            // A default value: the name may stand right before "=".
            const QString name = piece.left(piece.indexOf(QLatin1Char('=')));
            // In "a = 1" the "=" is a piece of its own and the name has already been stored; in
            // "a=1" the name is the part in front of it.
            if (!name.isEmpty()) {
                port.name = withoutBackslashes(name);
                port.type = type;
                port.role = DATA_ROLE;
            }
            skipping = true;
            continue;
        }
        if (piece == QLatin1String("input") || piece == QLatin1String("output") || piece == QLatin1String("inout")) {
            type = piece == QLatin1String("input") ? INPUT_PORT
                 : piece == QLatin1String("output") ? OUTPUT_PORT
                                                     : INOUT_PORT;
            port.isBus = false;
            // A direction starts a new declaration: an earlier range is not
            // carried into it.
            isArray = false;
            arrayStartIndex.clear();
            arrayEndIndex.clear();
            // After a comma the new port has already inherited the previous range. In "input [7:0]
            // a, output b" this clears 7 and 0 again, so `b` does not become a bus.
            if (port.name.isEmpty()) {
                port.startIndexVector.clear();
                port.endIndexVector.clear();
                port.startIndexArr1.clear();
                port.endIndexArr1.clear();
                port.startIndexArr2.clear();
                port.endIndexArr2.clear();
            }
        } else if (piece == QLatin1String("reg") || piece == QLatin1String("wire")) {
            // ignored
        } else if (!inBus && isPortTypeWord(piece) && i + 1 < pieces.size() && pieces.at(i + 1) != QLatin1String(",")
                   && pieces.at(i + 1) != QLatin1String(";")) {
            // A type word before the range or the name, not the name itself.
        } else if (piece == QLatin1String(";") || piece == QLatin1String(",")) {
            // A port without a name, as after a doubled comma or in an empty list, is not stored.
            if (!port.name.isEmpty())
                md->ports.append(port);
            port = ModulePort();
            port.isBus = isArray;
            if (isArray) {
                port.startIndexVector = arrayStartIndex;
                port.endIndexVector = arrayEndIndex;
            }
            port.type = type;
            port.role = DATA_ROLE;
        } else if (piece == QLatin1String("[")) {
            inBus = true;
        } else if (!inBus) {
            // A later word replaces an earlier one, so in "input my_type a" the name ends up as
            // "a".
            port.name = withoutBackslashes(piece);
            port.type = type;
            port.role = DATA_ROLE;
        } else if (piece != QLatin1String("]")) {
            range = piece;
        } else {
            // The range is applied at the closing bracket, while the port still shows whether its
            // name has been read; that decides which index fields are filled.
            applyRange();
            range.clear();
            inBus = false;
        }
    }
}
